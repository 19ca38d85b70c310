#pragma once
// TfrmHCAdv, "Head Count Advance Process" (form name "frmHCAdv", Tools > Head Count Process): the
// standard (0 for all) and the test year; Start asks, refuses a run that would lose sheets, then
// rebuilds the sheets through TdmHCAdv behind the progress window, reports the outcome and closes
// after a run without error.
#include <memory>

#include "framework/kvFrm.h"

class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class TdmMain;
class TdmHCAdv;

class TfrmHCAdv : public Tfrm {
  Q_OBJECT
 public:
  explicit TfrmHCAdv(TdmMain& main, QWidget* owner = nullptr);
  ~TfrmHCAdv() override;

  TdmHCAdv& DataModule() const { return *dm_; }

  QPlainTextEdit* Memo1;
  QSpinBox* spnStd;
  QSpinBox* spnYear;
  QPushButton* btnStart;
  QPushButton* btnClose;

 public Q_SLOTS:
  void btnStartClick();

 private:
  std::unique_ptr<TdmHCAdv> dm_;
};
