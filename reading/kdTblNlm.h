#pragma once
// TfrmTblNlm, "Table Maintenance (Nilam)" (form name "frmTblNlm"): the reading activities
// (ACTIVITY: code, description, Chinese description, the marks of one session) in the code-table
// window over its own TdmTbl. A code still used by a reading-partner record is refused on delete
// ("Cannot Delete ! Activity code <code> already in used."); Print shows the table listing of
// "Activity".
#include "shell/kdTbl.h"

class TfrmTblNlm : public TfrmTbl {
  Q_OBJECT
 public:
  explicit TfrmTblNlm(TdmMain& main, QWidget* owner = nullptr);
  ~TfrmTblNlm() override;

  // The activity table's definition with this window's name, caption, listing and columns.
  static const TCodeTableDef& Definition();
};
