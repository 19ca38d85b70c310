#pragma once
// The link between a data-aware control and one field of a data source's dataset: it reloads
// the control when the row or the field changes, writes the control's pending text back when
// the dataset asks (before a post) or when the control is left, puts the dataset into edit when
// the user starts typing (through Dataset::Edit, so the per-form rights and events apply; on an
// empty dataset the first keystroke begins the new row and the focus stays in the control typed
// into) and takes the focus when the dataset asks for the field's control.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

#include "platform/data/DataSource.h"
#include "platform/data/Dataset.h"

class QWidget;

namespace qv::widgets {

// Runs an action of a control and reports what it throws: the silent abort says nothing, a
// refused right is an information box, any other error an error box. False when it threw.
bool Guarded(const std::function<void()>& action);
// Reports the exception being handled (inside a catch block) as Guarded does.
void ReportCurrentException();

class FieldLink : public QObject {
  Q_OBJECT
 public:
  explicit FieldLink(QWidget* control);

  void SetDataSource(DataSource* source);
  DataSource* GetDataSource() const { return source_; }
  void SetDataField(const QString& name);
  QString DataField() const { return fieldName_; }

  Dataset* DataSet() const { return source_ ? source_->DataSet() : nullptr; }
  // The bound field, or none (no source, closed dataset, unknown name).
  Field* GetField() const;
  bool Active() const { return DataSet() && DataSet()->Active(); }
  bool Editing() const { return DataSet() && DataSet()->IsEditing(); }
  // Whether the user may change the value: an open, writable dataset and a writable data field.
  bool CanModify() const;
  // Puts the dataset into edit (inserting a row into an empty one); false, with the reason shown,
  // when it is refused (rights, read-only ...).
  bool Edit();
  // Writes the control's pending value (OnUpdateData) now; false with the error shown.
  bool Commit();
  // A control's value is about to change by the user: the dataset goes into edit; when it may
  // not, the control shows the field's value again and the answer is false.
  bool BeginChange() {
    if (Editing() || Edit()) return true;
    if (OnDataChange) OnDataChange();
    return false;
  }
  // Leaving a control writes its changed value to the field; a refused value keeps the focus.
  void CommitOnFocusOut(QWidget* control, Qt::FocusReason reason) {
    if (Modified && reason != Qt::PopupFocusReason && !Commit()) control->setFocus();
  }

  bool Modified = false;
  // Reload the control from the field (also with no field: clear it).
  std::function<void()> OnDataChange;
  // Write the control's value into the field; may throw to refuse it.
  std::function<void()> OnUpdateData;
  // Whether the control still shows what it loaded from the field: then a commit writes nothing
  // and starts no edit (an unticked box over an empty flag leaves it empty). Unset: never.
  std::function<bool()> Unchanged;
  // The dataset's state changed (read-only look, etc.).
  std::function<void()> OnStateChange;

 private:
  void bind();
  void reload();
  QWidget* control_;
  QPointer<DataSource> source_;
  QString fieldName_;
  QMetaObject::Connection focusConn_;
  QList<QMetaObject::Connection> conns_;
  bool writing_ = false;
};

// Every data-aware control offers its link (AttachFormDataSources, key handling).
class DataAware {
 public:
  virtual ~DataAware() = default;
  virtual FieldLink& Link() = 0;
  DataSource* GetDataSource() { return Link().GetDataSource(); }
  void SetDataSource(DataSource* s) { Link().SetDataSource(s); }
  QString DataField() { return Link().DataField(); }
  void SetDataField(const QString& f) { Link().SetDataField(f); }
  Field* GetField() { return Link().GetField(); }
};

}  // namespace qv::widgets
