#pragma once
// TfrmUpdAddr, "Update Parent Address Process" (form name "frmUpdAddr", Tools > Update Parent
// Data): a note and the runs of its TdmUpdAddr. "&Start" fills the parents' empty addresses from
// their children; "Verify Data" (clean card and telephone numbers) and "Student Addr" (split the
// students' free-text addresses) are shown to the service user only. Each run asks first, shows
// its progress, reports completion and closes the window; a failed run shows its error and the
// window stays.
#include "framework/kvFrm.h"

class QPlainTextEdit;
class QPushButton;
class TdmMain;
class TdmUpdAddr;

class TfrmUpdAddr : public Tfrm {
  Q_OBJECT
 public:
  explicit TfrmUpdAddr(TdmMain& main, QWidget* owner = nullptr);
  ~TfrmUpdAddr() override;

  TdmUpdAddr* DataModule() const { return dm_; }

  QPlainTextEdit* Memo1;
  QPushButton* btnStart;
  QPushButton* btnClose;
  QPushButton* btnVerify;
  QPushButton* btnStuAddr;

 public Q_SLOTS:
  void btnStartClick();
  void btnVerifyClick();
  void btnStuAddrClick();

 private:
  // Asks, runs with the hourglass and the progress window, reports and closes.
  void Run(const QString& question, const QString& caption, const QString& done, void (TdmUpdAddr::*run)());

  TdmMain& main_;
  TdmUpdAddr* dm_;
};
