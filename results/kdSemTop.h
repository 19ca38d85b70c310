#pragma once
// TrepSemTop "Top Ranking (Semester)" (form name "repSemTop"): the top-ranking list of one
// period (Semester 1, Semester 2 or Yearly) with class and standard sizes, attendance, height and
// weight. The window base is in kdMonTop.
#include "results/kdMonTop.h"

class TrepSemTop : public TrepTopRank {
  Q_OBJECT
 public:
  explicit TrepSemTop(TdmMain& main, QWidget* owner = nullptr);

 protected:
  void Choose(TSheetOptions& o) const override;

 private:
  QComboBox* cboPeriod = nullptr;
};
