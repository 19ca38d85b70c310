#pragma once
// TFormDataSource, a form's ear on a data source of its data module.
#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>

#include "platform/data/DataSource.h"
#include "platform/data/Dataset.h"

class QWidget;

// Relays a data source's state changes, data changes and update-data requests to a form while
// linked; the data source's own handlers (the data module's) keep working whatever the number of
// listening forms.
class TFormDataSource : public QObject {
  Q_OBJECT
 public:
  explicit TFormDataSource(QObject* owner = nullptr);
  ~TFormDataSource() override;

  void SetDataSource(DataSource* source);
  DataSource* GetDataSource() const { return source_; }
  Dataset* DataSet() const { return source_ ? source_->DataSet() : nullptr; }
  bool Linked() const { return linked_; }
  Q_INVOKABLE void SetLinked(bool value);

  std::function<void(DataSource&)> OnStateChange;
  std::function<void(DataSource&, Field*)> OnDataChange;
  std::function<void(DataSource&)> OnUpdateData;

  // 0 when nothing was asked; otherwise the answer to "<caption>: Save changes ?" (Yes posts,
  // No cancels); Cancel abandons the close silently (EAbort).
  int ConfirmSaveChanges(QWidget* form);

 private:
  void connectSource();
  QPointer<DataSource> source_;
  bool linked_ = false;
  QList<QMetaObject::Connection> conns_;
};
