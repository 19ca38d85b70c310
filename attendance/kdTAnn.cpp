/*
 * Shows the announcements of one day in an editable grid. The window sets up the columns, their
 * choices and the buttons; TdmTchAnn fetches the rows and checks them. A change of day goes
 * straight to its SetDate.
 */
#include "kdTAnn.h"


#include "attendance/kdTAnnDm.h"
#include "framework/kvMainDm.h"

using qv::widgets::NavBtn;

TfrmTchAnn::TfrmTchAnn(TdmMain& main, QWidget* owner) : TfrmDayEdit(main, QStringLiteral("grdAnnouce"), owner) {
  setObjectName(QStringLiteral("frmTchAnn"));
  setWindowTitle(QStringLiteral("Teacher Announcement Processing"));
  // Created before the choices are filled, because its constructor opens or refreshes the session
  // and teacher tables used below.
  dm = new TdmTchAnn(main, this);
  QList<QPair<QString, QString>> sessions{{QStringLiteral("All Session"), QStringLiteral("ALL")}};
  for (Dataset& s = *main.tblTchSess; !s.Eof(); s.Next())
    sessions << qMakePair(s.FieldByName(QStringLiteral("DESCRIPTION")).AsString(), s.FieldByName(QStringLiteral("CODE")).AsString());
  // Back to the first row for the other users of this shared table.
  main.tblTchSess->First();
  grid->SetComboMap(QStringLiteral("SESSION"), sessions);
  grid->SetCellEditor(QStringLiteral("TCHID"), TeacherEditor(main.sqlTch));
  SetupDay(dm->tblTchAnn,
           {{QStringLiteral("TCHID"), 10, QStringLiteral("Teacher ID")},
            {QStringLiteral("SESSION"), 14, QStringLiteral("Session")},
            {QStringLiteral("TchName"), 28, QStringLiteral("Name (B.Mal)"), true},
            {QStringLiteral("TchCName"), 10, QStringLiteral("Name (B.Cina)"), true},
            {QStringLiteral("Sex"), 4, QStringLiteral("Sex"), true},
            {QStringLiteral("REMARK"), 30, QStringLiteral("Remarks (IN)")},
            {QStringLiteral("REMOUT"), 30, QStringLiteral("Remarks (OUT)")}},
           5, {NavBtn::nbInsert, NavBtn::nbDelete, NavBtn::nbEdit, NavBtn::nbPost, NavBtn::nbCancel, NavBtn::nbRefresh},
           {});
}

TfrmTchAnn::~TfrmTchAnn() = default;

// No separate load call is needed here: SetDate reopens the query itself.
void TfrmTchAnn::LoadDate(const QDate& day) { dm->SetDate(day); }
