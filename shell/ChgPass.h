#pragma once
// The "Change Password" dialog of the logged-in user.
#include <QDialog>

#include "kdUserDm.h"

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

  // Leaving "Old Password": a wrong one says "Invalid Password !"; a right one opens the others.
  void edtOldPasswordExit();
  void btnSaveClick();

 private:
  TdmUser dm_;
};

void ShowChangePassword(DbConnection& db);
