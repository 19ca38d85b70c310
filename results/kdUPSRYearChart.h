#pragma once
// TbarUPSRYearly, the chart window "UPSR Yearly Analyse (Bar)" (form name "barUPSRYearly"): the UPSR grades of one paper for each year of a range of at most six years (a year without candidates has no bars).
#include "results/ChartFrm.h"

class QComboBox;
class QSpinBox;
class TCodeRange;

class TbarUPSRYearly : public TfrmChart {
  Q_OBJECT
 public:
  explicit TbarUPSRYearly(TdmMain& main, QWidget* owner = nullptr);

 protected:
  void Run() override;

 private:
  QComboBox *cboSubject = nullptr, *cboBarType = nullptr, *cboBarStyle = nullptr;
};
