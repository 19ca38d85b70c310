/*
 * Puts a mark sheet on screen and adapts it to the record held by its data module. The constructor
 * builds the key controls, runs FormCreate and then gives the subject lookup its table; from there
 * a change of class text picks the subjects again. SetupDetailGrid reads the subject's type from
 * the module's settings and chooses the editable last column by it. Printing goes through the
 * ordinary save first, so the listing shows stored marks, and a refused save ends it.
 */
#include "kdMark.h"

#include <QGuiApplication>
#include <QScreen>

#include <QBoxLayout>
#include <QLabel>
#include <QSpinBox>

#include "framework/ClassSheet.h"
#include "framework/FieldBinding.h"
#include "framework/LookCboDlg.h"
#include "framework/StdSettings.h"
#include "framework/SysSettings.h"
#include "framework/kvMainDm.h"
#include "framework/kvStdFuc.h"
#include "marks/kdMarkDm.h"
#include "marks/kdMarkLs.h"
#include "platform/widgets/DBEdits.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DataLink.h"
#include "platform/widgets/Tag.h"
#include "platform/widgets/Translatable.h"
#include "shell/FormRegistry.h"

using qv::widgets::DBGrid;
using qv::widgets::NavBtn;
using qv::widgets::SetTag;

namespace {
// The picture masks of the mark column: a mark of one to three digits with up to two decimals,
// a TP level of one digit (both with an optional minus, for -1 absent), a grade of one letter.
const QString kMarkMask = QStringLiteral("{{{[-]#[#][#][.[#][#]]}}}");
const QString kTPMask = QStringLiteral("{{{[-]#}}}");
const QString kGradeMask = QStringLiteral("&");
}  // namespace

TfrmMark::TfrmMark(TdmMain& main, QWidget* owner) : TfrmBatchDoc(main, owner), main_(main) {
  setObjectName(QStringLiteral("frmMark"));
  setWindowTitle(QStringLiteral("Mark Sheet Processing"));
  ClassTeachers = TClassTeacher::Form | TClassTeacher::Subject;
  // Print calls the listing through this member, so assigning another function here changes what
  // Print shows.
  ShowListing = &ShowMarkListing;
  // Without a connected database the setting cannot be read, and limited_ keeps its default of
  // false. A privileged session is never limited, whatever the setting says.
  if (main_.db && main_.db->Connected())
    limited_ = !main_.Session.Privileged() && TSysSettings::Read(*main_.db).SecuChk == 1;

  // ---- The sheet's key: class, subject, year and test.
  TSubjectSheetHeader header(Panel2, 8, 20);
  cboClass = header.Class;
  edtCDesc = header.ClassDesc;
  cboSubject = header.Subject;
  edtSubjName = header.SubjName;
  edtSubjCName = header.SubjCName;
  edtTestYear = header.TestYear;
  spnTestNo = Named(Bound(new TBoundSpin(1, 6, Panel2), "TestNo"), "spnTestNo");
  SetTag(spnTestNo, 1);
  auto* test = new QHBoxLayout;
  auto* testLabel = new QLabel(QStringLiteral("Test#"), Panel2);
  testLabel->setBuddy(spnTestNo);
  test->addWidget(testLabel);
  test->addWidget(spnTestNo);
  test->addStretch();
  header.Grid->addLayout(test, 2, 2);
  spnTestNo->setMaximumWidth(140);
  Panel3->hide();

  // The subjects offered follow the class chosen.
  connect(cboClass, &QComboBox::currentTextChanged, this, [this] { cboClassExit(); });

  grdDetail->EnterMovesCells = true;
  grdDetail->AllowDelete = true;
  // The rows are the class's pupils, made by the sheet: Tab or Down past the last pupil adds no
  // line that could name none.
  grdDetail->AllowInsert = false;
  dlgLookup->Selected = {{QStringLiteral("Class"), 6, QStringLiteral("Class")},
                         {QStringLiteral("Subject"), 8, QStringLiteral("Subject")},
                         {QStringLiteral("Description"), 30, QStringLiteral("Subject Desc.")},
                         {QStringLiteral("TestYear"), 6, QStringLiteral("Year")},
                         {QStringLiteral("TestNo"), 6, QStringLiteral("Test#")}};
  NavHotKey()->OnPrint = [this] { sBtnPrintClick(); };

  FormCreate();
  // The signal fires only when the class text changes. This call gives the subject lookup its
  // table even if the text has not changed by now.
  cboClassExit();
  // A sheet is a class's pupils typed down a column: the window opens as tall as the room below
  // the main menu, as many pupils in sight as fit.
  ensurePolished();
  resize(sizeHint().width(), QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry().height()
                                                              : sizeHint().height());
}

TfrmMark::~TfrmMark() = default;

// dm is assigned before SetDocument, because SetupDetailGrid leaves the mark column out while dm
// is null. BindFields needs the header's data source, so the module must exist by then.
void TfrmMark::CreateDataModule() {
  dm = new TdmMark(main_, this);
  SetDocument(dm);
  BindFields(this, dm->dsM);
}

// Takes the class from the combo's text and not from the header field. For a limited login the
// lookup table is set even when the query fails, so the lookup does not stay on another table.
void TfrmMark::cboClassExit() {
  if (!dm) return;
  if (limited_) {
    qv::widgets::Guarded([this] { dm->OpenTeacherSubjects(qv::widgets::CurrentDesignText(cboClass)); });
    cboSubject->SetLookupTable(dm->sqlSubj);
  } else {
    main_.OpenOrRefresh({main_.tblSubject});
    cboSubject->SetLookupTable(main_.tblSubject);
  }
}

void TfrmMark::SetupDetailGrid() {
  QList<DBGrid::Column> columns{{QStringLiteral("ItemNo"), 6, QStringLiteral("No."), true},
                                {QStringLiteral("StuID"), 12, QStringLiteral("Student ID"), true},
                                {QStringLiteral("StuName"), 48, QStringLiteral("Student Name"), true},
                                {QStringLiteral("StuCName"), 10, QStringLiteral("Name"), true}};
  if (dm) {
    const QString subject = dm->tblM->FieldByName(QStringLiteral("Subject")).AsString();
    // An empty subject or class gives no lookup in the settings, so a blank sheet gets the four
    // fixed columns alone. Class "3B" with a subject of type "T" in standard 3 gets the one-digit
    // TP column; a type other than "M" or "T" gets the grade column.
    const TStdSubject* s = subject.isEmpty() || dm->Standard().isEmpty() ? nullptr : dm->Settings().FindSubject(subject);
    if (s && s->SubType == QStringLiteral("M"))
      columns.append({QStringLiteral("Mark"), 10, QStringLiteral("Mark"), false, kMarkMask});
    else if (s && s->SubType == QStringLiteral("T"))
      columns.append({QStringLiteral("Mark"), 10, QStringLiteral("TP Mark"), false, kTPMask});
    else if (s)
      columns.append({QStringLiteral("Grade"), 10, QStringLiteral("Grade"), false, kGradeMask});
  }
  SetDetailColumns(columns, 4);
}

// True refuses the entry. The standard is the first character of the trimmed class, so "3B" asks
// about standard "3". A closed test answers at once, without asking about the subject.
bool TfrmMark::EntryRefused() {
  const QString cls = dm->tblM->FieldByName(QStringLiteral("Class")).AsString();
  const QString standard = cls.trimmed().left(1);
  const int testNo = dm->tblM->FieldByName(QStringLiteral("TestNo")).AsInteger();
  if (IsTestClosed(standard, testNo, main_.db)) return true;
  return IsTestNotValid(standard, dm->tblM->FieldByName(QStringLiteral("Subject")).AsString(), testNo, main_.db);
}

// The base call comes first, so that the state set here for the Print button is the last one.
void TfrmMark::SetEditMode(bool editing, DataSetState state) {
  TfrmBatchDoc::SetEditMode(editing, state);
  // Print saves the sheet being typed, then prints it.
  sBtnPrint->setEnabled(true);
}

void TfrmMark::sBtnPrintClick() {
  Dataset* h = dm ? dm->tblM : nullptr;
  if (!h || h->IsEmpty() || !CheckReportRight(main_, QStringLiteral("repMarkLs"))) return;
  // The key is copied before the save, so the listing does not depend on where the header stands
  // after the post.
  const QString cls = h->FieldByName(QStringLiteral("Class")).AsString();
  const QString subject = h->FieldByName(QStringLiteral("Subject")).AsString();
  const int testNo = h->FieldByName(QStringLiteral("TestNo")).AsInteger();
  const int testYear = h->FieldByName(QStringLiteral("TestYear")).AsInteger();
  if (h->IsEditing()) {
    // The order matters: the open cell goes into its line, then the line is posted, then the
    // header below. A refused mark stops here, before the header's post.
    if (!qv::widgets::Guarded([this] {
          grdDetail->CommitEditor();
          if (dm->tblD->IsEditing()) dm->tblD->Post();
        }))
      return;
    // A header still in edit after the click counts as not saved, whatever BtnClick returned.
    if (!DBNavigator1->BtnClick(NavBtn::nbPost) || h->IsEditing()) return;
  }
  // Calling an empty std::function would throw, hence the test.
  if (ShowListing) qv::widgets::Guarded([&] { ShowListing(main_, this, cls, subject, testNo, testYear, true); });
}
