#pragma once
// The users and groups dialog "Setup User" (Setup > User Account): users with their password,
// supervisor flag and group (and the service login's row, which a supervisor creates here), groups, and the per-window rights of either, granted from the list
// of the main menu's grantable windows.
#include <QDialog>
#include <QList>

#include "MenuRights.h"
#include "kdUserDm.h"

class QTabWidget;
class QListWidget;
class QLineEdit;
class QCheckBox;
class QComboBox;
class QPushButton;
class TRightsPanel;

class TfrmUser : public QDialog {
  Q_OBJECT
 public:
  TfrmUser(DbConnection& db, const QList<TFormRights>& grantable, QWidget* parent = nullptr);

  QTabWidget* pgc = nullptr;
  // Users page
  QListWidget* lstUsers = nullptr;
  QLineEdit* edtCode = nullptr;
  QLineEdit* edtName = nullptr;
  QLineEdit* edtPasswd = nullptr;
  QLineEdit* edtConfirm = nullptr;
  QCheckBox* chkSupervisor = nullptr;
  QCheckBox* chkService = nullptr;  // the row of the service login (":" + its code)
  QComboBox* cboGroup = nullptr;
  QPushButton* btnGrpDefault = nullptr;
  // Groups page
  QListWidget* lstGroups = nullptr;
  QLineEdit* edtGrpCode = nullptr;
  QLineEdit* edtDescription = nullptr;
  // Navigator
  QPushButton* btnInsert = nullptr;
  QPushButton* btnEdit = nullptr;
  QPushButton* btnDelete = nullptr;
  QPushButton* btnPost = nullptr;
  QPushButton* btnCancelEdit = nullptr;
  QPushButton* btnRefresh = nullptr;
  QPushButton* btnFirst = nullptr;
  QPushButton* btnPrior = nullptr;
  QPushButton* btnNext = nullptr;
  QPushButton* btnLast = nullptr;
  QPushButton* sBtnSearch = nullptr;  // "Find record (F5)"
  QPushButton* sBtnClose = nullptr;
  TRightsPanel* Rights = nullptr;

  bool Editing() const { return editing_; }
  bool UsersPage() const;
  void Insert();
  void Edit();
  bool Post();  // false when refused (the message has been shown)
  void Cancel();
  void Delete();
  void ApplyGroup();  // "Group Default" and choosing a group
  // The record moves of the open page (while browsing), Refresh (the stored rows again, the
  // current one kept) and Search (a lookup over the page's rows; the chosen one becomes current).
  void First();
  void Prior();
  void Next();
  void Last();
  void Refresh();
  void Search();
  // The current user or group code of the open page ("" when none).
  QString CurrentCode() const;
  void SetSession(const TSessionInfo& session) { dm_.Session = session; }

 protected:
  void closeEvent(QCloseEvent* e) override;
  void reject() override;

 private:
  void reload(const QString& selectUser = {}, const QString& selectGroup = {});
  void showCurrent();
  void setEditMode();
  QSet<QString> grantableNames() const;
  QListWidget* pageList() const;
  void moveTo(int row);

  TdmUser dm_;
  QList<TFormRights> grantable_;
  bool editing_ = false, inserting_ = false, groupApplied_ = false, loading_ = false;
};

// Setup > User Account: supervisors and the service user only.
void ShowUserSetup(DbConnection& db, const QWidget* mainMenu);
