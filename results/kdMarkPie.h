#pragma once
// TpieMarkGrade, the chart window "Mark Analyse by Grade (Pie)" (form name "pieMarkGrade"): the grades A to F of one test and subject over a class range as one pie.
#include "results/ChartFrm.h"

class QComboBox;
class QSpinBox;
class TCodeRange;

class TpieMarkGrade : public TfrmChart {
  Q_OBJECT
 public:
  explicit TpieMarkGrade(TdmMain& main, QWidget* owner = nullptr);

 protected:
  void Run() override;

 private:
  TCodeRange* rngClass = nullptr;
  QSpinBox *spnYear = nullptr, *spnTest = nullptr, *spnRotation = nullptr;
  QComboBox* cboSubject = nullptr;
};
