#pragma once
// TfrmBioClock, "Load BioClock Data (Teacher)" (form name "frmBioClock"): loads the staff clock at
// the address shown (the settings' BioClock IP, else Teacher (TFT)) into the teacher sign-in log
// through TTchClockLoader. Without a clock driver on the workstation "&Start" says so and loads
// nothing.
#include <memory>

#include "framework/kvFrm.h"

class QLabel;
class QLineEdit;
class QPushButton;
class TdmMain;
class TTchClockLoader;

class TfrmBioClock : public Tfrm {
  Q_OBJECT
 public:
  explicit TfrmBioClock(TdmMain& main, QWidget* owner = nullptr);
  ~TfrmBioClock() override;

  QLineEdit* edtBCIPAddr = nullptr;
  QLabel* lblTchID = nullptr;
  QPushButton* btnStart = nullptr;
  QPushButton* btnClose = nullptr;

  void btnStartClick();

 private:
  TdmMain& main_;
  std::unique_ptr<TTchClockLoader> loader_;
};
