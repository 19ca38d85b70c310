/*
 * Shows a day's visits in the grid of the day editing window and leaves reading and writing to a
 * data module. The constructor sets the grid's choices and formats, then SetupDay binds the
 * module's table to it. Later a chosen day arrives at LoadDate, and edits or deletions in the grid
 * reach the database through the events of that table.
 */
#include "kdVLog.h"

#include <QSqlQuery>

#include "attendance/kdVLogDm.h"
#include "attendance/kdVstLogLs.h"
#include "framework/kvMainDm.h"
#include "platform/db/Connection.h"
#include "shell/FormRegistry.h"

using qv::widgets::NavBtn;

TfrmVstLog::TfrmVstLog(TdmMain& main, QWidget* owner) : TfrmDayEdit(main, QStringLiteral("grdVstLog"), owner) {
  setObjectName(QStringLiteral("frmVstLog"));
  setWindowTitle(QStringLiteral("Visitor Log Processing"));
  main.OpenOrRefresh({main.sqlParent, main.tblHoliday});
  dm = new TdmVstLog(main, this);
  // Each pair holds the shown description first and the stored code second. REM is put in by hand
  // because a new visit row starts with it, whether or not VstRem lists it.
  QList<QPair<QString, QString>> remarks{{QStringLiteral("REM"), QStringLiteral("REM")}};
  QSqlQuery q = main.db->Execute(QStringLiteral("SELECT Code, Description FROM VstRem ORDER BY Code"));
  while (q.next()) remarks << qMakePair(q.value(1).toString(), q.value(0).toString().trimmed());
  grid->SetComboMap(QStringLiteral("LOGREM"), remarks);
  grid->SetTimeFormat(QStringLiteral("LOGDATE"), QStringLiteral("hh:mm:ss AP"));
  grid->AllowInsert = false;
  // Visits come from the visitor registration outside the program: the clerk is told so.
  grid->setToolTip(QStringLiteral("Visits are recorded at the visitor registration, outside this program; "
                                  "here a visit's remark is changed or the visit deleted."));
  SetupDay(dm->tblVstLogT,
           {{QStringLiteral("VICNO"), 16, QStringLiteral("IC#"), true},
            {QStringLiteral("NAME"), 30, QStringLiteral("Name"), true},
            {QStringLiteral("LOGDATE"), 11, QStringLiteral("Log IN"), true},
            {QStringLiteral("STUID"), 10, QStringLiteral("Stu ID"), true},
            {QStringLiteral("CLASS"), 5, QStringLiteral("Class"), true},
            {QStringLiteral("LOGOUTS"), 11, QStringLiteral("Log OUT"), true},
            {QStringLiteral("LOGREM"), 16, QStringLiteral("Log Rem")}},
           6, {NavBtn::nbDelete, NavBtn::nbEdit, NavBtn::nbPost, NavBtn::nbCancel}, [this] { sBtnPrintClick(); });
}

TfrmVstLog::~TfrmVstLog() = default;

void TfrmVstLog::LoadDate(const QDate& day) {
  // LoadDayVisits reads the day that SetLogDate stored, so with the two calls swapped the previous
  // day's visits would be shown.
  dm->SetLogDate(day);
  dm->LoadDayVisits();
}

void TfrmVstLog::sBtnPrintClick() {
  ShowReportWindow(this, main_, QStringLiteral("repVstLog"), [this](QWidget* owner) -> QWidget* { return new TrepVstLog(main_, owner); });
}
