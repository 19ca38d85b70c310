#pragma once
// TbarUPSRGrade, the chart window "UPSR Grade Analysis (Bar)" (form name "barUPSRGrade"): the UPSR grades of one paper for each class of a range.
#include "results/ChartFrm.h"

class QComboBox;
class QSpinBox;
class TCodeRange;

class TbarUPSRGrade : public TfrmChart {
  Q_OBJECT
 public:
  explicit TbarUPSRGrade(TdmMain& main, QWidget* owner = nullptr);

 protected:
  void Run() override;

 private:
  TCodeRange* rngClass = nullptr;
  QSpinBox* spnYear = nullptr;
  QComboBox *cboSubject = nullptr, *cboBarType = nullptr, *cboBarStyle = nullptr;
};
