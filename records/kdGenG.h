#pragma once
// TfrmGenGrp, "Sport Group Process" (form name "frmGenGrp", Tools > Sport Group Process): Start
// asks, deals the standard-1 students to the sport groups through its TdmGenGrp behind the
// progress window, reports the outcome and closes after a run without error.
#include "framework/kvFrm.h"

class QPlainTextEdit;
class QPushButton;
class TdmMain;
class TdmGenGrp;

class TfrmGenGrp : public Tfrm {
  Q_OBJECT
 public:
  explicit TfrmGenGrp(TdmMain& main, QWidget* owner = nullptr);
  ~TfrmGenGrp() override;

  TdmGenGrp* DataModule() const { return dm_; }

  QPlainTextEdit* Memo1;
  QPushButton* btnStart;
  QPushButton* btnClose;

 public Q_SLOTS:
  void btnStartClick();

 private:
  TdmGenGrp* dm_;
};
