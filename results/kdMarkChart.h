#pragma once
// TbarMarkGrade, the chart window "Mark Analyse by Grade (Bar)" (form name "barMarkGrade"): the grades A to F of one test and subject for each class of a standard, side by side or stacked.
#include "results/ChartFrm.h"

class QComboBox;
class QSpinBox;
class TCodeRange;

class TbarMarkGrade : public TfrmChart {
  Q_OBJECT
 public:
  explicit TbarMarkGrade(TdmMain& main, QWidget* owner = nullptr);

 protected:
  void Run() override;

 private:
  QSpinBox *spnStd = nullptr, *spnYear = nullptr, *spnTest = nullptr;
  QComboBox *cboSubject = nullptr, *cboBarType = nullptr;
};
