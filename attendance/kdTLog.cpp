/*
 * Day screen for the teacher log: the grid edits the rows held by dm, and an extra edit box with a
 * button keeps one remark for the whole day. LoadDate moves dm to the chosen day and refreshes
 * both parts. Row changes are written by dm as they are posted, while the remark is written only
 * through btnPostClick.
 */
#include "kdTLog.h"

#include <QLineEdit>
#include <QPushButton>

#include "attendance/kdTLogDm.h"
#include "framework/kvMainDm.h"
#include "platform/widgets/DataLink.h"
#include "shell/FormRegistry.h"

using qv::widgets::DBGrid;
using qv::widgets::NavBtn;

TfrmTchLog::TfrmTchLog(TdmMain& main, QWidget* owner) : TfrmDayEdit(main, QStringLiteral("grdTchLog"), owner) {
  setObjectName(QStringLiteral("frmTchLog"));
  setWindowTitle(QStringLiteral("Teacher Log Processing"));
  edtLogRem = new QLineEdit;
  edtLogRem->setObjectName(QStringLiteral("edtLogRem"));
  edtLogRem->setMinimumWidth(260);
  btnPost = new QPushButton(QStringLiteral("Update"));
  btnPost->setObjectName(QStringLiteral("btnPost"));
  AddToPanel(edtLogRem);
  AddToPanel(btnPost);
  connect(btnPost, &QPushButton::clicked, this, [this] { qv::widgets::Guarded([this] { btnPostClick(); }); });

  main.OpenOrRefresh({main.sqlTch, main.tblTchSess, main.tblTchPos, main.tblHoliday});
  // The data module is created before the grid is set up, because SetupDay below is given its
  // dataset.
  dm = new TdmTchLog(main, this);
  grid->SetComboMap(QStringLiteral("LOGTYPE"), {{QStringLiteral("IN"), QStringLiteral("I")},
                                                {QStringLiteral("OUT"), QStringLiteral("O")},
                                                {QStringLiteral("LATE"), QStringLiteral("L")}});
  grid->SetTimeFormat(QStringLiteral("LOGDATE"), QStringLiteral("hh:mm:ss AP"));
  grid->SetCellEditor(QStringLiteral("LOGDATE"), TimeOfDayEditor(QStringLiteral("hh:mm:ss AP")));
  grid->SetCellEditor(QStringLiteral("TCHID"), TeacherEditor(main.sqlTch));
  SetupDay(dm->tblTchLogT,
           {{QStringLiteral("TCHID"), 10, QStringLiteral("Teacher ID")},
            {QStringLiteral("NAME"), 30, QStringLiteral("Name"), true},
            {QStringLiteral("CNAME"), 10, QStringLiteral("(Chinese)"), true},
            {QStringLiteral("SEX"), 4, QStringLiteral("Sex"), true},
            {QStringLiteral("LOGTYPE"), 7, QStringLiteral("Type")},
            {QStringLiteral("LOGDATE"), 12, QStringLiteral("Time")},
            {QStringLiteral("REMARK"), 30, QStringLiteral("Remarks")}},
           4, {NavBtn::nbInsert, NavBtn::nbDelete, NavBtn::nbEdit, NavBtn::nbPost, NavBtn::nbCancel},
           [this] { sBtnPrintClick(); });
  sBtnPrint->setEnabled(FormClassRegistered(QStringLiteral("repTchLog")));
}

TfrmTchLog::~TfrmTchLog() = default;

void TfrmTchLog::LoadDate(const QDate& day) {
  // SetDate only records the day; LoadDay then queries it and reads the remark, so this order
  // matters.
  dm->SetDate(day);
  dm->LoadDay();
  edtLogRem->setText(dm->DayRemark());
}

void TfrmTchLog::EditModeChanged(bool editing) {
  // Print stays off while a row is being edited and returns only if the report is registered.
  sBtnPrint->setEnabled(!editing && FormClassRegistered(QStringLiteral("repTchLog")));
}

void TfrmTchLog::btnPostClick() {
  dm->SaveDayRemark(edtLogRem->text());
  // Without entries on the day SaveDayRemark stores nothing, so the box falls back to the remark
  // last loaded.
  edtLogRem->setText(dm->DayRemark());
  grid->setFocus();
}

void TfrmTchLog::sBtnPrintClick() {
  // The method is public, so it tests for the report itself instead of relying on the disabled
  // button.
  if (!FormClassRegistered(QStringLiteral("repTchLog"))) return;
  ShowReportWindow(this, main_, QStringLiteral("repTchLog"));
}
