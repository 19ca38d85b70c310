#pragma once
// TfrmEdtNyC, "Edit Student Next Year Class" (form name "frmEdtNyC", Processing > Next Year
// Class): the next-year class of the students of one standard in the order of the year's
// ranking (StuRank3), typed in a grid through the class lookup (any code is accepted: next
// year's classes need not exist yet).
#include "records/StuFieldEdit.h"

class QSpinBox;

class TfrmEdtNyC : public TfrmStuFieldEdit {
  Q_OBJECT
 public:
  explicit TfrmEdtNyC(TdmMain& main, QWidget* owner = nullptr);
  ~TfrmEdtNyC() override;

  QSpinBox* spnStd;

 protected:
  bool GenerateQuery(QString& sql, QVariantList& params) override;
};
