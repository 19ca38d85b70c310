#pragma once
// TpieUPSRYearly, the chart window "UPSR Yearly Analyse (Pie)" (form name "pieUPSRYearly"): the candidates with A, B or C in one paper for each year of a range of at most six years, latest first.
#include "results/ChartFrm.h"

class QComboBox;
class QSpinBox;
class TCodeRange;

class TpieUPSRYearly : public TfrmChart {
  Q_OBJECT
 public:
  explicit TpieUPSRYearly(TdmMain& main, QWidget* owner = nullptr);

 protected:
  void Run() override;

 private:
  QSpinBox* spnRotation = nullptr;
  QComboBox* cboSubject = nullptr;
};
