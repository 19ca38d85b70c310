#pragma once
// TfrmBioClockS, "Load BioClock Data (Student)" (form name "frmBioClockS"): loads the student gate
// clocks at the five addresses shown (the settings' student clocks) into the attendance register
// through TStuClockLoader. Without a clock driver on the workstation "&Start" says so and loads
// nothing.
#include <QList>
#include <memory>

#include "framework/kvFrm.h"

class QLabel;
class QLineEdit;
class QPushButton;
class TdmMain;
class TStuClockLoader;

class TfrmBioClockS : public Tfrm {
  Q_OBJECT
 public:
  explicit TfrmBioClockS(TdmMain& main, QWidget* owner = nullptr);
  ~TfrmBioClockS() override;

  QList<QLineEdit*> edtBCIPAddr;  // edtBCIPAddr1 .. edtBCIPAddr5
  QLabel* lblTchID = nullptr;
  QPushButton* btnStart = nullptr;
  QPushButton* btnClose = nullptr;

  void btnStartClick();

 private:
  // Shows what the load says: unknown numbers and unreachable clocks as errors, the rest as information.
  static void Tell(const QString& m);
  TdmMain& main_;
  std::unique_ptr<TStuClockLoader> loader_;
};
