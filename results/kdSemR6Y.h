#pragma once
// TrepSemR6Y "Semester Result Sheet (6 Years)" (form name "repSemR6Y"): the six-year result sheet
// of one period (Semester 1, Semester 2 or Yearly) with height, weight and attendance of each
// year. The window base is in kdMonR6Y.
#include "results/kdMonR6Y.h"

class TrepSemR6Y : public TrepResult6Y {
  Q_OBJECT
 public:
  explicit TrepSemR6Y(TdmMain& main, QWidget* owner = nullptr);

 protected:
  void Choose(TSheetOptions& o) const override;

 private:
  QComboBox* cboPeriod = nullptr;
};
