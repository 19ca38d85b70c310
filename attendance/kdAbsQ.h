#pragma once
// TfrmAbsentQ, "Quick Attendance" (form name "frmAbsentQ"): the attendance window of a
// workstation started with "-A". It opens straight into a new register with the work date, the
// class typed (a class CLASS lacks: "Code <code> Not Found !"), the grid and marks of the
// attendance window; it takes one register and closes once it is saved or cancelled. Stored
// registers are neither browsed, edited nor deleted here. Taking a register needs the add right
// of the attendance window's rights row ("frmAbsent", bit 0) and the class's own check, as in the
// attendance window: a user without the add right is told so and the window closes.
#include "attendance/kdAbs.h"

class TfrmAbsentQ : public TfrmAbsent {
  Q_OBJECT
 public:
  explicit TfrmAbsentQ(TdmMain& main, QWidget* owner = nullptr);
  TfrmAbsentQ(TdmMain& main, const TAbsentConfig& config, std::unique_ptr<TAbsentRemote> remote,
              QWidget* owner = nullptr);
  ~TfrmAbsentQ() override;

  // The registry's maker (as TfrmAbsent::Open).
  static QWidget* Open(TdmMain& main, QWidget* owner);

 protected:
  void showEvent(QShowEvent* e) override;
  void DBNavigator1Click(qv::widgets::NavBtn b) override;

 private:
  bool started_ = false;
};
