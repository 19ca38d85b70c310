#pragma once
// The data navigator: buttons that move through a data source's dataset and insert, delete,
// edit, post, cancel and refresh its rows. Every press, by mouse or by key (BtnClick), runs
// BeforeAction first (which may stop it with the silent abort), then the rights check of the
// dataset's rights provider (the system's "You have no rights to ... record !" messages), the
// "Delete Record ?" question when ConfirmDelete is on, the action, and OnClick. The dataset layer
// checks the rights again on its own insert, edit and delete paths, so no other path (a grid
// key, code) gets round them.
#include <QList>
#include <QPointer>
#include <QToolButton>
#include <QWidget>
#include <functional>

#include "platform/data/DataSource.h"
#include "platform/data/Dataset.h"

namespace qv::widgets {

enum class NavBtn { nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbEdit, nbPost, nbCancel, nbRefresh };
inline constexpr int NavBtnCount = 10;

class DBNavigator : public QWidget {
  Q_OBJECT
 public:
  explicit DBNavigator(QWidget* parent = nullptr);
  void SetDataSource(DataSource* source);
  DataSource* GetDataSource() const { return source_; }
  Dataset* DataSet() const { return source_ ? source_->DataSet() : nullptr; }

  void SetVisibleButtons(const QList<NavBtn>& buttons);
  bool IsButtonVisible(NavBtn b) const;
  QToolButton* Button(NavBtn b) const { return buttons_[int(b)]; }
  void SetHint(NavBtn b, const QString& hint);

  bool ConfirmDelete = true;
  // Runs before every action; throw EAbort (Abort()) to stop it.
  std::function<void(NavBtn)> BeforeAction;
  // Runs after an action that went through.
  std::function<void(NavBtn)> OnClick;

  // The button's click: the checks, the action and the events; false when it did not happen
  // (a refusal or error has been shown, the silent abort shows nothing).
  bool BtnClick(NavBtn b);
  static QString ButtonName(NavBtn b);

 Q_SIGNALS:
  void Clicked(NavBtn b);
  void DataSourceChanged();

 private:
  void updateButtons();
  QPointer<DataSource> source_;
  QToolButton* buttons_[NavBtnCount];
  QList<QMetaObject::Connection> conns_;
};

}  // namespace qv::widgets
