/*
 * Adds a drop-down lookup of at most 5 characters to the CTCODE column. The base constructor must
 * have run first, since it makes the grid and data module used here, and the definition must exist
 * because its pointer is dereferenced unchecked.
 */
#include "kdTblAcara.h"

#include "platform/widgets/DataLink.h"
#include "shell/kdTblDm.h"

TfrmTblAcara::TfrmTblAcara(TdmMain& main, QWidget* owner)
    : TfrmTbl(main, *FindCodeTableDef(QStringLiteral("frmTblAcara")), owner) {
  Dataset* contests = DataModule()->Table(QStringLiteral("tblContest"));
  qv::widgets::Guarded([this] { DataModule()->OpenOrRefresh(QStringLiteral("tblContest")); });
  SetLookupEditor(Grid(), QStringLiteral("CTCODE"), contests, QStringLiteral("Code"), QStringLiteral("Lookup Competition"),
                  {{QStringLiteral("Code"), 8, QStringLiteral("Code")},
                   {QStringLiteral("Description"), 50, QStringLiteral("Description")}},
                  5, true);
}
