#include "kdHCount.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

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

using qv::widgets::DBComboBox;
using qv::widgets::DBEdit;
using qv::widgets::DBGrid;
using qv::widgets::SetTag;

namespace {
// An optional minus, one to three digits, up to two decimals.
const QString kMarkMask = QStringLiteral("{{{[-]#[#][#][.[#][#]]}}}");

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

TfrmHCount::TfrmHCount(TdmMain& main, QWidget* owner) : TfrmBatchDoc(main, owner), main_(main) {
  setObjectName(QStringLiteral("frmHCount"));
  setWindowTitle(QStringLiteral("Head Count Processing"));
  ClassTeachers = TClassTeacher::Form | TClassTeacher::Subject;
  if (main_.db && main_.db->Connected())
    limited_ = !main_.Session.Privileged() && TSysSettings::Read(*main_.db).SecuChk == 1;

  auto* g = new QGridLayout(Panel2);
  auto label = [&](const QString& caption, QWidget* buddy, int row) {
    auto* l = new QLabel(caption, Panel2);
    l->setBuddy(buddy);
    g->addWidget(l, row, 0);
  };
  cboClass = Named(Bound(new DBComboBox(Panel2), "Class"), "cboClass");
  SetTag(cboClass, -1);
  edtCDesc = ShownOnly(Panel2, "ClassDesc", "edtCDesc");
  label(QStringLiteral("Class"), cboClass, 0);
  g->addWidget(cboClass, 0, 1);
  g->addWidget(edtCDesc, 0, 2, 1, 2);

  cboSubject = Named(Bound(new TLookupComboDlg(Panel2), "Subject"), "cboSubject");
  cboSubject->LookupField = QStringLiteral("Code");
  cboSubject->NotFoundLabel = QStringLiteral("Code");
  cboSubject->Caption = QStringLiteral("Lookup Subject");
  cboSubject->Selected = {{QStringLiteral("Code"), 10, QStringLiteral("Code")},
                          {QStringLiteral("Description"), 35, QStringLiteral("Description")},
                          {QStringLiteral("CDesc"), 10, QStringLiteral("CDesc")}};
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
  label(QStringLiteral("Subject"), cboSubject, 1);
  g->addWidget(cboSubject, 1, 1);
  g->addWidget(edtSubjName, 1, 2);
  g->addWidget(edtSubjCName, 1, 3);

  edtTestYear = Named(Bound(new DBEdit(Panel2), "TestYear"), "edtTestYear");
  edtTestYear->SetPicture(QStringLiteral("####"));
  edtTestYear->setMaxLength(4);
  SetTag(edtTestYear, 1);
  label(QStringLiteral("Year"), edtTestYear, 2);
  g->addWidget(edtTestYear, 2, 1);
  for (QWidget* w : std::initializer_list<QWidget*>{cboClass, cboSubject, edtTestYear}) w->setMaximumWidth(140);
  g->setColumnStretch(2, 2);
  g->setColumnStretch(3, 1);
  Panel3->hide();

  connect(cboClass, &QComboBox::currentTextChanged, this, [this] { cboClassExit(); });

  grdDetail->EnterMovesCells = true;
  grdDetail->AllowDelete = true;
  dlgLookup->Selected = {{QStringLiteral("Class"), 8, QStringLiteral("Class")},
                         {QStringLiteral("Subject"), 10, QStringLiteral("Subject")},
                         {QStringLiteral("Description"), 22, QStringLiteral("Subject Desc.")},
                         {QStringLiteral("TestYear"), 10, QStringLiteral("Year")}};
  connect(sBtnPrint, &QToolButton::clicked, this, [this] { sBtnPrintClick(); });

  FormCreate();
  cboClassExit();
}

TfrmHCount::~TfrmHCount() = default;

void TfrmHCount::CreateDataModule() {
  dm = new TdmHCount(main_, this);
  SetDocument(dm);
  BindFields(this, dm->dsM);
}

void TfrmHCount::cboClassExit() {
  if (!dm) return;
  if (limited_) {
    qv::widgets::Guarded([this] { dm->OpenTeacherSubjects(cboClass->currentText()); });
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
  bool canEdit = false;
  if (dm && !dm->Standard().isEmpty()) qv::widgets::Guarded([&] { canEdit = dm->HeadCountDef().CanEdit != 0; });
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
  auto* rep = qobject_cast<TrepHCount*>(ShowForm(this, FindFormClass(QStringLiteral("repHCount"), main_), QStringLiteral("repHCount")));
  if (!rep || !dm || !dm->tblM->Active()) return;
  // On the sheet shown: its class, subject and year.
  const auto text = [this](const char* field) { return dm->tblM->FieldByName(QLatin1String(field)).AsString().trimmed(); };
  rep->PresetSheet(text("Class"), text("Subject"), dm->tblM->FieldByName(QStringLiteral("TestYear")).AsInteger());
}
