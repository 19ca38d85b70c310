#pragma once
// TrepSemResult, the report window "Semester Result Sheet" (form name "repSemResult"): the result
// sheet of semester 1, semester 2 or the year (the window base in kdMonResult), with height and
// weight and the period's positions. Printing writes the grades of MA01 and MA04 (standards 4-6)
// into the student records once the sheet is built.
#include "results/kdMonResult.h"

class TrepSemResult : public TrepResultSheet {
  Q_OBJECT
 public:
  explicit TrepSemResult(TdmMain& main, QWidget* owner = nullptr);

 protected:
  void Choose(TSheetOptions& o) const override;

 private:
  QComboBox* cboPeriod = nullptr;
};
