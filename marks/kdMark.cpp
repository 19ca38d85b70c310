#include "kdMark.h"

#include <QGridLayout>
#include <QLabel>
#include <QSpinBox>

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

using qv::widgets::DBComboBox;
using qv::widgets::DBEdit;
using qv::widgets::DBGrid;
using qv::widgets::FieldLink;
using qv::widgets::NavBtn;
using qv::widgets::SetTag;

namespace {
// The picture masks of the mark column: a mark of one to three digits with up to two decimals,
// a TP level of one digit (both with an optional minus, for -1 absent), a grade of one letter.
const QString kMarkMask = QStringLiteral("{{{[-]#[#][#][.[#][#]]}}}");
const QString kTPMask = QStringLiteral("{{{[-]#}}}");
const QString kGradeMask = QStringLiteral("&");

// The test number of the header: a spin box 1 to 6 bound to its field.
class TTestNoSpin : public QSpinBox, public qv::widgets::DataAware {
 public:
  explicit TTestNoSpin(QWidget* parent) : QSpinBox(parent), link_(new FieldLink(this)) {
    setRange(1, 6);
    setSingleStep(1);
    link_->OnDataChange = [this] {
      loading_ = true;
      Field* f = link_->GetField();
      setValue(f && link_->Active() && !f->IsNull() ? f->AsInteger() : minimum());
      loading_ = false;
    };
    link_->OnUpdateData = [this] {
      if (Field* f = link_->GetField()) f->SetValue(value());
    };
    link_->OnStateChange = [this] { setReadOnly(!link_->CanModify()); };
    connect(this, &QSpinBox::valueChanged, this, [this] {
      if (loading_ || !link_->GetField() || !link_->BeginChange()) return;
      link_->Modified = true;
      if (!link_->Commit()) link_->OnDataChange();
    });
  }
  FieldLink& Link() override { return *link_; }

 private:
  FieldLink* link_;
  bool loading_ = false;
};

template <class W>
W* Named(W* w, const char* name) {
  w->setObjectName(QString::fromLatin1(name));
  return w;
}

DBEdit* ShownOnly(QWidget* parent, const char* field, const char* name) {
  auto* e = Named(Bound(new DBEdit(parent), field), name);
  e->setReadOnly(true);
  e->setFocusPolicy(Qt::NoFocus);
  SetTag(e, 99);
  return e;
}
}  // namespace

TfrmMark::TfrmMark(TdmMain& main, QWidget* owner) : TfrmBatchDoc(main, owner), main_(main) {
  setObjectName(QStringLiteral("frmMark"));
  setWindowTitle(QStringLiteral("Mark Sheet Processing"));
  ClassTeachers = TClassTeacher::Form | TClassTeacher::Subject;
  ShowListing = &ShowMarkListing;
  if (main_.db && main_.db->Connected())
    limited_ = !main_.Session.Privileged() && TSysSettings::Read(*main_.db).SecuChk == 1;

  // ---- The sheet's key: class, subject, year and test.
  auto* g = new QGridLayout(Panel2);
  auto label = [&](const QString& caption, QWidget* buddy, int row, int col) {
    auto* l = new QLabel(caption, Panel2);
    l->setBuddy(buddy);
    g->addWidget(l, row, col);
  };
  cboClass = Named(Bound(new DBComboBox(Panel2), "Class"), "cboClass");
  SetTag(cboClass, -1);
  edtCDesc = ShownOnly(Panel2, "ClassDesc", "edtCDesc");
  label(QStringLiteral("Class"), cboClass, 0, 0);
  g->addWidget(cboClass, 0, 1);
  g->addWidget(edtCDesc, 0, 2, 1, 2);

  cboSubject = Named(Bound(new TLookupComboDlg(Panel2), "Subject"), "cboSubject");
  cboSubject->LookupField = QStringLiteral("Code");
  cboSubject->NotFoundLabel = QStringLiteral("Code");
  cboSubject->Caption = QStringLiteral("Lookup Subject");
  cboSubject->Selected = {{QStringLiteral("Code"), 8, QStringLiteral("Code")},
                          {QStringLiteral("Description"), 35, QStringLiteral("Description")},
                          {QStringLiteral("CDesc"), 20, QStringLiteral("CDesc")}};
  cboSubject->Edit()->setMaxLength(6);
  connect(cboSubject->Edit(), &QLineEdit::textEdited, cboSubject->Edit(), [e = cboSubject->Edit()](const QString& t) {
    if (t != t.toUpper()) {
      const int pos = e->cursorPosition();
      e->setText(t.toUpper());
      e->setCursorPosition(pos);
    }
  });
  SetTag(cboSubject, 1);
  edtSubjName = ShownOnly(Panel2, "SubjName", "edtSubjName");
  edtSubjCName = ShownOnly(Panel2, "SubjCName", "edtSubjCName");
  label(QStringLiteral("Subject"), cboSubject, 1, 0);
  g->addWidget(cboSubject, 1, 1);
  g->addWidget(edtSubjName, 1, 2);
  g->addWidget(edtSubjCName, 1, 3);

  edtTestYear = Named(Bound(new DBEdit(Panel2), "TestYear"), "edtTestYear");
  edtTestYear->SetPicture(QStringLiteral("####"));
  edtTestYear->setMaxLength(4);
  SetTag(edtTestYear, 1);
  spnTestNo = Named(Bound(new TTestNoSpin(Panel2), "TestNo"), "spnTestNo");
  SetTag(spnTestNo, 1);
  label(QStringLiteral("Year"), edtTestYear, 2, 0);
  g->addWidget(edtTestYear, 2, 1);
  auto* test = new QHBoxLayout;
  auto* testLabel = new QLabel(QStringLiteral("Test#"), Panel2);
  testLabel->setBuddy(spnTestNo);
  test->addWidget(testLabel);
  test->addWidget(spnTestNo);
  test->addStretch();
  g->addLayout(test, 2, 2);
  for (QWidget* w : std::initializer_list<QWidget*>{cboClass, cboSubject, edtTestYear, spnTestNo})
    w->setMaximumWidth(140);
  g->setColumnStretch(2, 2);
  g->setColumnStretch(3, 1);
  Panel3->hide();

  // The subjects offered follow the class chosen.
  connect(cboClass, &QComboBox::currentTextChanged, this, [this] { cboClassExit(); });

  grdDetail->EnterMovesCells = true;
  grdDetail->AllowDelete = true;
  dlgLookup->Selected = {{QStringLiteral("Class"), 6, QStringLiteral("Class")},
                         {QStringLiteral("Subject"), 8, QStringLiteral("Subject")},
                         {QStringLiteral("Description"), 30, QStringLiteral("Subject Desc.")},
                         {QStringLiteral("TestYear"), 6, QStringLiteral("Year")},
                         {QStringLiteral("TestNo"), 6, QStringLiteral("Test#")}};
  connect(sBtnPrint, &QToolButton::clicked, this, [this] { sBtnPrintClick(); });

  FormCreate();
  cboClassExit();
}

TfrmMark::~TfrmMark() = default;

void TfrmMark::CreateDataModule() {
  dm = new TdmMark(main_, this);
  SetDocument(dm);
  BindFields(this, dm->dsM);
}

void TfrmMark::cboClassExit() {
  if (!dm) return;
  if (limited_) {
    qv::widgets::Guarded([this] { dm->OpenTeacherSubjects(cboClass->currentText()); });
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

bool TfrmMark::EntryRefused() {
  const QString cls = dm->tblM->FieldByName(QStringLiteral("Class")).AsString();
  const QString standard = cls.trimmed().left(1);
  const int testNo = dm->tblM->FieldByName(QStringLiteral("TestNo")).AsInteger();
  if (IsTestClosed(standard, testNo, main_.db)) return true;
  return IsTestNotValid(standard, dm->tblM->FieldByName(QStringLiteral("Subject")).AsString(), testNo, main_.db);
}

void TfrmMark::SetEditMode(bool editing, DataSetState state) {
  TfrmBatchDoc::SetEditMode(editing, state);
  // Print saves the sheet being typed, then prints it.
  sBtnPrint->setEnabled(true);
}

void TfrmMark::sBtnPrintClick() {
  Dataset* h = dm ? dm->tblM : nullptr;
  if (!h || h->IsEmpty()) return;
  const QString cls = h->FieldByName(QStringLiteral("Class")).AsString();
  const QString subject = h->FieldByName(QStringLiteral("Subject")).AsString();
  const int testNo = h->FieldByName(QStringLiteral("TestNo")).AsInteger();
  const int testYear = h->FieldByName(QStringLiteral("TestYear")).AsInteger();
  if (h->IsEditing()) {
    if (!qv::widgets::Guarded([this] {
          grdDetail->CommitEditor();
          if (dm->tblD->IsEditing()) dm->tblD->Post();
        }))
      return;
    if (!DBNavigator1->BtnClick(NavBtn::nbPost) || h->IsEditing()) return;
  }
  if (ShowListing) qv::widgets::Guarded([&] { ShowListing(main_, this, cls, subject, testNo, testYear, true); });
}
