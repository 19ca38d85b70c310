#pragma once
// The "Change Password" dialog of the logged-in user, and the same dialog at a login with the
// first supervisor's initial password, where a new password must be set before the program goes
// on (RequireNewPassword).
#include <QDialog>
#include <functional>

#include "kdUserDm.h"

class QLabel;
class QLineEdit;
class QPushButton;
class DbConnection;

class TfrmChgPass : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmChgPass(DbConnection& db, QWidget* parent = nullptr);
  QLineEdit* edtOldPassword = nullptr;
  QLineEdit* edtNewPassword = nullptr;
  QLineEdit* edtConfirmPassword = nullptr;
  QPushButton* btnSave = nullptr;
  QPushButton* btnCancel = nullptr;
  QLabel* lblRequired = nullptr;  // shown when a new password is required

  // The dialog for a user who has just logged in with the initial password current: it is taken
  // as the old password, and the new one must differ from it.
  void SetRequired(const QString& userCode, const QString& current);
  bool Required() const { return !requiredUser_.isEmpty(); }

  // Leaving "Old Password": a wrong one says "Invalid Password !"; a right one opens the others.
  void edtOldPasswordExit();
  void btnSaveClick();

 private:
  QString userCode() const;
  TdmUser dm_;
  QString requiredUser_;
};

void ShowChangePassword(DbConnection& db);
// What Save says about an empty box: the old password, or the new one (also at the first login,
// where the old one is given).
QString OldPasswordNeededMessage();
QString NewPasswordNeededMessage();

// At a login with the initial password: the Change Password dialog for that user, which must save
// a new password. True when it did; false when it was cancelled (the login then ends).
bool RequireNewPassword(DbConnection& db, const QString& userCode, const QString& current);
// Tests drive the dialog instead of a person: the hook gets the dialog in place of its showing
// (it fills the edits and clicks) and the dialog's result counts. Empty: the real showing.
void SetChangePasswordHook(std::function<void(TfrmChgPass&)> hook);
