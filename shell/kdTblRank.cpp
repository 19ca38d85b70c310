/*
 * Shows the OMITRNK table with a student lookup on its STUID column.
 */
#include "kdTblRank.h"

#include "framework/kvMainDm.h"
#include "platform/widgets/DataLink.h"

TfrmTblRank::TfrmTblRank(TdmMain& main, QWidget* owner)
    : TfrmTbl(main, *FindCodeTableDef(QStringLiteral("frmTblRank")), owner) {
  // The lookup reads main.sqlStu, so the query is opened, or refreshed if already open, before the
  // editor is attached.
  qv::widgets::Guarded([&] { main.OpenOrRefresh({main.sqlStu}); });
  SetLookupEditor(Grid(), QStringLiteral("STUID"), main.sqlStu, QStringLiteral("Code"), QStringLiteral("Lookup Student"),
                  {{QStringLiteral("Code"), 12, QStringLiteral("Student ID")},
                   {QStringLiteral("Name"), 40, QStringLiteral("Name-(B.Mal)")},
                   {QStringLiteral("CName"), 14, QStringLiteral("Name-(B.Cina)")}},
                  10, false);
}
