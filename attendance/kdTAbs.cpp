#include "kdTAbs.h"

#include <QComboBox>
#include <QToolButton>

#include "attendance/kdTAbsDm.h"
#include "framework/kvMainDm.h"
#include "platform/widgets/DataLink.h"
#include "platform/widgets/BusyCursor.h"
#include "platform/widgets/MsgDlg.h"
#include "platform/widgets/Translatable.h"

using qv::widgets::DBGrid;
using qv::widgets::NavBtn;

TfrmTchAbs::TfrmTchAbs(TdmMain& main, QWidget* owner) : TfrmDayEdit(main, QStringLiteral("grdAbsent"), owner) {
  setObjectName(QStringLiteral("frmTchAbs"));
  setWindowTitle(QStringLiteral("Teacher Absent Processing"));
  main.OpenOrRefresh({main.sqlTch, main.tblTchSess, main.tblTchAbr, main.tblHoliday});
  cboSession = new QComboBox;
  cboSession->setObjectName(QStringLiteral("cboSession"));
  cboSession->addItem(QStringLiteral("ALL"), QStringLiteral("ALL"));
  qv::widgets::SetFixedItems(cboSession);
  for (Dataset& s = *main.tblTchSess; !s.Eof(); s.Next())
    cboSession->addItem(s.FieldByName(QStringLiteral("DESCRIPTION")).AsString(),
                        s.FieldByName(QStringLiteral("CODE")).AsString());
  main.tblTchSess->First();
  sBtnGen = new QToolButton;
  sBtnGen->setObjectName(QStringLiteral("sBtnGen"));
  sBtnGen->setText(QStringLiteral("Generate"));
  sBtnGen->setToolTip(QStringLiteral("Auto-Generate Teacher Absent"));
  AddToPanel(cboSession);
  AddToPanel(sBtnGen);

  dm = new TdmTchAbs(main, this);
  QList<QPair<QString, QString>> reasons;
  for (Dataset& r = *main.tblTchAbr; !r.Eof(); r.Next())
    reasons << qMakePair(r.FieldByName(QStringLiteral("DESCRIPTION")).AsString(), r.FieldByName(QStringLiteral("CODE")).AsString());
  main.tblTchAbr->First();
  grid->SetComboMap(QStringLiteral("REASON"), reasons);
  grid->SetCellEditor(QStringLiteral("TCHID"), TeacherEditor(main.sqlTch));
  connect(cboSession, &QComboBox::currentIndexChanged, this,
          [this] { qv::widgets::Guarded([this] { cboSessionChange(); }); });
  connect(sBtnGen, &QToolButton::clicked, this, [this] { qv::widgets::Guarded([this] { sBtnGenClick(); }); });
  SetupDay(dm->tblTchAbs,
           {{QStringLiteral("TCHID"), 10, QStringLiteral("Teacher ID")},
            {QStringLiteral("NAME"), 30, QStringLiteral("Name"), true},
            {QStringLiteral("CNAME"), 10, QStringLiteral("(Chinese)"), true},
            {QStringLiteral("SEX"), 4, QStringLiteral("Sex"), true},
            {QStringLiteral("REASON"), 16, QStringLiteral("Reason")},
            {QStringLiteral("TODATE"), 11, QStringLiteral("To")},
            {QStringLiteral("REMARK"), 30, QStringLiteral("Remarks")}},
           5, {NavBtn::nbInsert, NavBtn::nbDelete, NavBtn::nbEdit, NavBtn::nbPost, NavBtn::nbCancel}, {});
}

TfrmTchAbs::~TfrmTchAbs() = default;

void TfrmTchAbs::LoadDate(const QDate& day) {
  dm->SetSession(cboSession->currentData().toString());
  dm->SetDate(day);
  dm->LoadDay();
}

void TfrmTchAbs::cboSessionChange() {
  if (dm->tblTchAbs->IsEditing()) dm->tblTchAbs->Post();
  LoadDate(ShownDate());
}

void TfrmTchAbs::EditModeChanged(bool editing) {
  sBtnGen->setEnabled(!editing);
  cboSession->setEnabled(!editing);
}

void TfrmTchAbs::sBtnGenClick() {
  if (!AskYesNo(QStringLiteral("Auto-Generate Teacher Absent Processing? (Session: ") + qv::widgets::CurrentDesignText(cboSession) +
                QStringLiteral(")")))
    return;
  qv::widgets::BusyCursor wait;
  dm->Generate();
  grid->setFocus();
}
