/*
 * Supplies the shared code-table window with an adapted copy of the activity table's definition;
 * TfrmTbl does the rest of the work.
 */
#include "kdTblNlm.h"

#include "platform/core/Errors.h"

const TCodeTableDef& TfrmTblNlm::Definition() {
  static const TCodeTableDef def = [] {
    const TCodeTableDef* base = FindCodeTableDef(QStringLiteral("tblActivity"));
    if (!base) throw EQuorvelError(QStringLiteral("The activity table is not defined."));
    // Copied so the registered tblActivity definition stays unchanged; members not assigned below
    // carry over from it.
    TCodeTableDef d = *base;
    d.form = "frmTblNlm";
    d.caption = "Table Maintenance (Nilam)";
    d.listing = "Activity";
    d.columns = {{"CODE", 10, "Code", TColEditor::Text, {}, 0, "*{&,#,/,-,_,\\,.}"},
                 {"DESCRIPTION", 46, "Description"},
                 {"CDESC", 35, "Desc.(Chinese)"},
                 {"MARKS", 7, "Marks"}};
    return d;
  }();
  return def;
}

TfrmTblNlm::TfrmTblNlm(TdmMain& main, QWidget* owner) : TfrmTbl(main, Definition(), owner) {}

TfrmTblNlm::~TfrmTblNlm() = default;
