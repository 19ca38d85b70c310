/*
 * Runs the entry window for the marks of one class, subject and year: it builds the header and
 * grid, binds the fields to the data module and keeps the subject list in step with the class. A
 * class change reloads the subjects, from the teacher's own list when the user is limited and from
 * the common list otherwise. The settings of the sheet's standard decide whether the starting mark
 * can be typed. Print hands the sheet shown to a report window.
 */
#include "kdHCount.h"

#include <QToolButton>

#include "framework/ClassSheet.h"
#include "framework/FieldBinding.h"
#include "framework/FormFuc.h"
#include "framework/LookCboDlg.h"
#include "framework/SysSettings.h"
#include "framework/kvMainDm.h"
#include "headcount/kdHCountDm.h"
#include "headcount/kdHCountLs.h"
#include "platform/widgets/DBEdits.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/Tag.h"
#include "shell/FormRegistry.h"
#include "platform/widgets/Translatable.h"

using qv::widgets::DBGrid;

namespace {
// An optional minus, one to three digits, up to two decimals.
const QString kMarkMask = QStringLiteral("{{{[-]#[#][#][.[#][#]]}}}");
}  // namespace

TfrmHCount::TfrmHCount(TdmMain& main, QWidget* owner) : TfrmBatchDoc(main, owner), main_(main) {
  setObjectName(QStringLiteral("frmHCount"));
  setWindowTitle(QStringLiteral("Head Count Processing"));
  ClassTeachers = TClassTeacher::Form | TClassTeacher::Subject;
  // Without a connection the settings are not read and limited_ stays false. A privileged user is
  // not limited even when SecuChk is 1.
  if (main_.db && main_.db->Connected())
    limited_ = !main_.Session.Privileged() && TSysSettings::Read(*main_.db).SecuChk == 1;

  TSubjectSheetHeader header(Panel2, 10, 10);
  cboClass = header.Class;
  edtCDesc = header.ClassDesc;
  cboSubject = header.Subject;
  edtSubjName = header.SubjName;
  edtSubjCName = header.SubjCName;
  edtTestYear = header.TestYear;
  Panel3->hide();
  // Only the head-count subjects are offered; a subject left out is one whose box is not ticked.
  cboSubject->NotFoundHint = QStringLiteral(
      "Head Count takes only the subjects whose \"HC\" box is ticked in Setup > Table Maintenance > Subject.");

  connect(cboClass, &QComboBox::currentTextChanged, this, [this] { cboClassExit(); });

  grdDetail->EnterMovesCells = true;
  grdDetail->AllowDelete = true;
  // The rows are the class's pupils, made by the sheet; a row of its own could name no pupil.
  grdDetail->AllowInsert = false;
  dlgLookup->Selected = {{QStringLiteral("Class"), 8, QStringLiteral("Class")},
                         {QStringLiteral("Subject"), 10, QStringLiteral("Subject")},
                         {QStringLiteral("Description"), 22, QStringLiteral("Subject Desc.")},
                         {QStringLiteral("TestYear"), 10, QStringLiteral("Year")}};
  NavHotKey()->OnPrint = [this] { sBtnPrintClick(); };

  FormCreate();
  // Fills the subject list once at the start, without waiting for a class change.
  cboClassExit();
}

TfrmHCount::~TfrmHCount() = default;

void TfrmHCount::CreateDataModule() {
  dm = new TdmHCount(main_, this);
  SetDocument(dm);
  BindFields(this, dm->dsM);
}

void TfrmHCount::cboClassExit() {
  // The class box is connected before the data module is made, so a change can arrive when there
  // is no list to load.
  if (!dm) return;
  // A teacher's subjects depend on the class, so that list is opened anew for the class on every
  // change; the other list is given no class and is just refreshed once it is open.
  if (limited_) {
    qv::widgets::Guarded([this] { dm->OpenTeacherSubjects(qv::widgets::CurrentDesignText(cboClass)); });
    cboSubject->SetLookupTable(dm->sqlSubj);
  } else {
    qv::widgets::Guarded([this] {
      if (dm->sqlSubject->Active()) dm->sqlSubject->Refresh();
      else dm->sqlSubject->Open();
    });
    cboSubject->SetLookupTable(dm->sqlSubject);
  }
}

void TfrmHCount::SetupDetailGrid() {
  // Stays false without a data module or a standard, which keeps TOV read-only.
  bool canEdit = false;
  if (dm && !dm->Standard().isEmpty()) qv::widgets::Guarded([&] { canEdit = dm->HeadCountDef().CanEdit != 0; });
  // The number, ID and two name columns are read-only. CanEdit 1 fixes just these 4 and frees TOV;
  // CanEdit 0 makes TOV read-only too and fixes 5.
  fixedCols_ = canEdit ? 4 : 5;
  const QList<DBGrid::Column> columns{{QStringLiteral("ItemNo"), 6, QStringLiteral("No."), true},
                                      {QStringLiteral("StuID"), 12, QStringLiteral("Student ID"), true},
                                      {QStringLiteral("StuName"), 38, QStringLiteral("Student Name"), true},
                                      {QStringLiteral("StuCName"), 10, QStringLiteral("Name"), true},
                                      {QStringLiteral("TOV"), 10, QStringLiteral("TOV"), !canEdit, kMarkMask},
                                      {QStringLiteral("ETR"), 10, QStringLiteral("ETR"), false, kMarkMask}};
  SetDetailColumns(columns, fixedCols_);
}

void TfrmHCount::sBtnPrintClick() {
  auto* rep = qobject_cast<TrepHCount*>(ShowReportWindow(this, main_, QStringLiteral("repHCount")));
  // With no sheet open the report window has already been asked for, but it keeps its own
  // criteria.
  if (!rep || !dm || !dm->tblM->Active()) return;
  // On the sheet shown: its class, subject and year.
  const auto text = [this](const char* field) { return dm->tblM->FieldByName(QLatin1String(field)).AsString().trimmed(); };
  rep->PresetSheet(text("Class"), text("Subject"), dm->tblM->FieldByName(QStringLiteral("TestYear")).AsInteger());
}
