#pragma once
// TpieUPSRGrade, the chart window "UPSR Grade Analysis (Pie)" (form name "pieUPSRGrade"): the UPSR grades of one paper over a class range as one pie.
#include "results/ChartFrm.h"

class QComboBox;
class QSpinBox;
class TCodeRange;

class TpieUPSRGrade : public TfrmChart {
  Q_OBJECT
 public:
  explicit TpieUPSRGrade(TdmMain& main, QWidget* owner = nullptr);

 protected:
  void Run() override;

 private:
  TCodeRange* rngClass = nullptr;
  QSpinBox *spnYear = nullptr, *spnRotation = nullptr;
  QComboBox* cboSubject = nullptr;
};
