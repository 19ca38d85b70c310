#pragma once
// TfrmTransf, "Transfer Class Process" (form name "frmTransf", Tools > Transfer Class Process):
// the student (a current student without a quit date), the class to transfer to and the date
// (today at first); Start asks, transfers through its TdmTransf, reports the outcome and closes
// after a transfer without error.
#include "framework/kvFrm.h"

class QPlainTextEdit;
class QPushButton;
class TdmMain;
class TdmTransf;
class TLookupCombo;
class TLookupComboDlg;
namespace qv::widgets {
class DateEdit;
}

class TfrmTransf : public Tfrm {
  Q_OBJECT
 public:
  explicit TfrmTransf(TdmMain& main, QWidget* owner = nullptr);
  ~TfrmTransf() override;

  TdmTransf* DataModule() const { return dm_; }

  TLookupComboDlg* cboStu;
  TLookupCombo* cboClass;
  qv::widgets::DateEdit* dtpTrans;
  QPlainTextEdit* Memo1;
  QPushButton* btnStart;
  QPushButton* btnClose;

 public Q_SLOTS:
  void btnStartClick();

 private:
  TdmMain& main_;
  TdmTransf* dm_;
};
