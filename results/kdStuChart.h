#pragma once
// TbarClassStu, the chart window "Bar Chart - Class vs Student" (form name "barClassStu"): the current students of each class of a range by gender, by race and in total, one page each.
#include "results/ChartFrm.h"

class QComboBox;
class QSpinBox;
class TCodeRange;

class TbarClassStu : public TfrmChart {
  Q_OBJECT
 public:
  explicit TbarClassStu(TdmMain& main, QWidget* owner = nullptr);

 protected:
  void Run() override;

 private:
  TCodeRange* rngClass = nullptr;
  QComboBox *cboBarType = nullptr, *cboBarStyle = nullptr;
};
