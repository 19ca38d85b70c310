/*
 * Lets a clerk edit the staff absences of one day and session in a grid, and fill in the missing
 * ones in one go. The window holds the controls and messages, while TdmTchAbs holds the rows and
 * their rules. A change of date or session passes through LoadDate, which gives both values to dm
 * and reloads the table. A click on the generate button asks first, lets dm append the rows and
 * then reports from the list that dm keeps of them.
 */
#include "kdTAbs.h"

#include <QComboBox>
#include <QToolButton>

#include "attendance/kdTAbsDm.h"
#include "framework/General.h"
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
  // Every row of the shared tables, wherever another window left them standing.
  main.tblTchSess->First();
  // The box shows the description and carries the code as item data; LoadDate passes on the data,
  // so the wording of a session can change without touching the filter.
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
  main.tblTchAbr->First();
  for (Dataset& r = *main.tblTchAbr; !r.Eof(); r.Next())
    reasons << qMakePair(r.FieldByName(QStringLiteral("DESCRIPTION")).AsString(), r.FieldByName(QStringLiteral("CODE")).AsString());
  // The table is shared with other windows, so it is put back on its first row after the loop has
  // run it to the end.
  main.tblTchAbr->First();
  grid->SetComboMap(QStringLiteral("REASON"), reasons);
  grid->SetCellEditor(QStringLiteral("TCHID"), TeacherEditor(main.sqlTch));
  // Connected after the box is filled: the first addItem moves the index from -1 to 0, which would
  // otherwise run cboSessionChange while dm is still null.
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
           4, {NavBtn::nbInsert, NavBtn::nbDelete, NavBtn::nbEdit, NavBtn::nbPost, NavBtn::nbCancel}, {});
}

TfrmTchAbs::~TfrmTchAbs() = default;

// Both setters just store their value; LoadDay reads the two together, so it has to come last.
void TfrmTchAbs::LoadDate(const QDate& day) {
  dm->SetSession(cboSession->currentData().toString());
  dm->SetDate(day);
  dm->LoadDay();
}

// An open row is posted before the reload replaces the rows, and while dm still holds the session
// it was entered under. If the post throws, the reload is skipped.
void TfrmTchAbs::cboSessionChange() {
  if (dm->tblTchAbs->IsEditing()) dm->tblTchAbs->Post();
  LoadDate(ShownDate());
}

// During an edit neither a reload nor a run of Generate can be started from the panel, as both
// would move the table away from the unfinished row.
void TfrmTchAbs::EditModeChanged(bool editing) {
  sBtnGen->setEnabled(!editing);
  cboSession->setEnabled(!editing);
}

void TfrmTchAbs::sBtnGenClick() {
  if (!AskYesNo(QStringLiteral("Auto-Generate Teacher Absent Processing? (Session: ") + qv::widgets::CurrentDesignText(cboSession) +
                QStringLiteral(")")))
    return;
  {
    // The inner block ends the busy cursor before a message box opens.
    qv::widgets::BusyCursor wait;
    dm->Generate();
  }
  grid->setFocus();
  // A reference to the list inside dm, which the next Generate clears.
  const QStringList& added = dm->Generated();
  // Stays empty for "ALL", so the text reads "every serving teacher has ..." without a session in
  // it.
  const QString session = dm->Session() == u"ALL" ? QString() : QStringLiteral(" of session ") + qv::widgets::CurrentDesignText(cboSession);
  if (added.isEmpty())
    ShowInfo(QStringLiteral("No teacher was marked absent: every serving teacher%1 has a sign-in log entry on %2 or is "
                            "listed already.")
                 .arg(session, ShownDate().toString(QStringLiteral("dd/MM/yyyy"))));
  else
    ShowInfo(QStringLiteral("%1 marked absent on %2: %3.")
                 .arg(added.size() == 1 ? QStringLiteral("1 teacher") : QStringLiteral("%1 teachers").arg(added.size()),
                      ShownDate().toString(QStringLiteral("dd/MM/yyyy")), FirstOfList(added, 30)) +
             (dm->GeneratedWithoutReason()
                  ? QStringLiteral("\n\nThe Absent Reason table has no reason LL (Lain-lain): give each of them its reason.")
                  : QString()));
}
