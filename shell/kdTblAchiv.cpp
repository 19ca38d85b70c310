/*
 * Gives the STGCODE column a drop-down lookup of at most 2 characters over a second table of the
 * window's own data module.
 */
#include "kdTblAchiv.h"

#include <QCloseEvent>

#include "platform/widgets/DataLink.h"
#include "shell/kdTblDm.h"

TfrmTblAchiv::TfrmTblAchiv(TdmMain& main, QWidget* owner)
    : TfrmTbl(main, *FindCodeTableDef(QStringLiteral("frmTblAchiv")), owner) {
  Dataset* stages = DataModule()->Table(QStringLiteral("tblExC"));
  qv::widgets::Guarded([this] { DataModule()->OpenOrRefresh(QStringLiteral("tblExC")); });
  SetLookupEditor(Grid(), QStringLiteral("STGCODE"), stages, QStringLiteral("Code"), QStringLiteral("Lookup Stage"),
                  {{QStringLiteral("Code"), 8, QStringLiteral("Code")},
                   {QStringLiteral("Description"), 35, QStringLiteral("Description")}},
                  2, true);
}

void TfrmTblAchiv::closeEvent(QCloseEvent* e) {
  TfrmTbl::closeEvent(e);
  // The base class may refuse the close, and the window then stays in use, so the stage table is
  // closed only after an accepted one.
  if (e->isAccepted())
    if (Dataset* stages = DataModule()->Table(QStringLiteral("tblExC"))) stages->Close();
}
