/*
 * Gives the TCHID column a lookup dialog instead of a drop-down. Its dataset belongs to the main
 * data module, not to this window, so it is opened here but not closed.
 */
#include "kdTblCoCu.h"

#include "framework/kvMainDm.h"
#include "platform/widgets/DataLink.h"

TfrmTblCoCu::TfrmTblCoCu(TdmMain& main, QWidget* owner)
    : TfrmTbl(main, *FindCodeTableDef(QStringLiteral("frmTblCoCu")), owner) {
  qv::widgets::Guarded([&] { main.OpenOrRefresh({main.sqlTch}); });
  SetLookupEditor(Grid(), QStringLiteral("TCHID"), main.sqlTch, QStringLiteral("Code"), QStringLiteral("Lookup Teacher"),
                  {{QStringLiteral("Code"), 12, QStringLiteral("Teacher ID")},
                   {QStringLiteral("Name"), 40, QStringLiteral("Name-(B.Mal)")},
                   {QStringLiteral("CName"), 14, QStringLiteral("Name-(B.Cina)")}},
                  10, false);
}
