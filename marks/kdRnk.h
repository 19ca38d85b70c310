#pragma once
// TfrmRank, "Process Student Ranking" (form name "frmRank", Tools > Ranking Process): the test
// year (the year of the work date at first) and the standard (0 for all) to rank; Start asks,
// runs the ranking of its own TdmRank behind the progress window and reports completion (naming
// the standards left out for want of result settings); Edit opens "Edit Student Ranking" on the
// same data module, enabled for a supervisor, the service user or a user with the window's edit
// right (bit 1).
#include "framework/kvFrm.h"

class QPushButton;
class QSpinBox;
class QPlainTextEdit;
class TdmMain;
class TdmRank;

class TfrmRank : public Tfrm {
  Q_OBJECT
 public:
  explicit TfrmRank(TdmMain& main, QWidget* owner = nullptr);
  ~TfrmRank() override;

  TdmRank* DataModule() const { return dm_; }
  TdmMain& Main() const { return main_; }

  QSpinBox* spnYear;
  QSpinBox* spnStd;
  QPlainTextEdit* Memo1;
  QPushButton* btnStart;
  QPushButton* btnEdit;
  QPushButton* btnClose;

 public Q_SLOTS:
  void btnStartClick();
  void btnEditClick();

 private:
  TdmMain& main_;
  TdmRank* dm_;
};
