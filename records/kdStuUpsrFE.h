#pragma once
// TfrmEdtUpsr, "Edit Student UPSR" (form name "frmEdtUpsr", Processing > UPSR Result): the UPSR
// results of the current students of standard 6, by candidate number. The year and candidate
// number are shown only. Subject grades are A, B, C, D, E, T or R; PAFA L or G; PEKA I, II, III
// or IV; any of them may be empty.
#include "records/StuFieldEdit.h"

class TfrmEdtUpsr : public TfrmStuFieldEdit {
  Q_OBJECT
 public:
  explicit TfrmEdtUpsr(TdmMain& main, QWidget* owner = nullptr);
  ~TfrmEdtUpsr() override;

 protected:
  bool GenerateQuery(QString& sql, QVariantList& params) override;
};
