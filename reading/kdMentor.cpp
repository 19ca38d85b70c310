/*
 * Provides the entry window for documents keyed by a teacher, and on top of it the mentor window.
 * TfrmTeacherDoc builds the key panel and the student lookup in the grid; TfrmMentor adds the
 * check box, creates the data module and names the columns. Binding comes in a fixed order:
 * module, document, fields, then the teacher lookup. When the grid is entered, the box is turned
 * into a flag on the module that lasts for that one entry.
 */
#include "kdMentor.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include "framework/FieldBinding.h"
#include "framework/LookCbo.h"
#include "framework/kvMainDm.h"
#include "platform/widgets/DBEdits.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/PictureMask.h"
#include "platform/widgets/Tag.h"
#include "reading/kdMentorDm.h"

using qv::widgets::DBEdit;
using qv::widgets::SetTag;

void UpperCaseCode(TLookupComboDlg* c, int maxLength) {
  // The validator is a child of the edit, which deletes it, so nobody else has to keep it.
  c->Edit()->setValidator(new qv::widgets::PictureValidator(QStringLiteral("*!"), c->Edit()));
  c->Edit()->setMaxLength(maxLength);
}

TfrmTeacherDoc::TfrmTeacherDoc(TdmMain& main, QWidget* owner) : TfrmBatchDoc(main, owner), main_(main) {
  grid_ = new QGridLayout(Panel2);
  cboTeacher = Bound(new TLookupCombo(Panel2), "TchID");
  cboTeacher->setObjectName(QStringLiteral("cboTeacher"));
  cboTeacher->Caption = QStringLiteral("Lookup Teacher");
  UpperCaseCode(cboTeacher, 10);
  SetTag(cboTeacher, -1);
  auto* edtTchName = Bound(new DBEdit(Panel2), "TchName");
  edtTchName->setObjectName(QStringLiteral("edtTchName"));
  auto* edtTchCName = Bound(new DBEdit(Panel2), "TchCName");
  edtTchCName->setObjectName(QStringLiteral("edtTchCName"));
  // The names follow from the teacher code and are filled by the module, so the user can neither
  // type in them nor focus them.
  for (DBEdit* e : {edtTchName, edtTchCName}) {
    e->setReadOnly(true);
    e->setEnabled(false);
    SetTag(e, 99);
  }
  auto* label = new QLabel(QStringLiteral("Form Teacher"), Panel2);
  label->setBuddy(cboTeacher);
  grid_->addWidget(label, 0, 0);
  grid_->addWidget(cboTeacher, 0, 1);
  grid_->addWidget(edtTchName, 0, 2);
  grid_->addWidget(edtTchCName, 0, 3);
  cboTeacher->setMaximumWidth(160);
  grid_->setColumnStretch(2, 1);
  Panel3->hide();
  sBtnPrint->hide();
  grdDetail->EnterMovesCells = true;
  grdDetail->AllowInsert = true;
  grdDetail->AllowDelete = true;
  dlgLookup->Selected = {{QStringLiteral("TCHID"), 12, QStringLiteral("Teacher ID")}};
}

TfrmTeacherDoc::~TfrmTeacherDoc() = default;

QWidget* TfrmTeacherDoc::KeyControl() const { return cboTeacher; }

void TfrmTeacherDoc::BindTeacher() {
  // The teacher and student tables are opened or refreshed together, because the grid's student
  // lookup reads the second one.
  main_.OpenOrRefresh({main_.sqlTch, main_.sqlStu});
  cboTeacher->SetLookupTable(main_.sqlTch);
  cboTeacher->LookupField = QStringLiteral("Code");
  cboTeacher->Selected = {{QStringLiteral("Code"), 12, QStringLiteral("Teacher ID")},
                          {QStringLiteral("Name"), 50, QStringLiteral("Name-(B.Mal)")},
                          {QStringLiteral("CName"), 12, QStringLiteral("Name-(B.Cina)")}};
}

void TfrmTeacherDoc::SetStudentColumns(const QList<qv::widgets::DBGrid::Column>& columns, int fixedCols) {
  SetDetailColumns(columns, fixedCols);
  // The factory below runs later, whenever the grid needs an editor, so it captures the table
  // pointer by value and not a reference to a local variable. Each call builds a new combo owned
  // by the parent it is given.
  Dataset* students = main_.sqlStu;
  grdDetail->SetCellEditor(QStringLiteral("StuID"), LookupCellEditor(
                                                         [students](QWidget* parent) {
                                                           auto* c = new TLookupCombo(parent);
                                                           c->setObjectName(QStringLiteral("cboStuID"));
                                                           c->SetLookupTable(students);
                                                           c->LookupField = QStringLiteral("Code");
                                                           c->Caption = QStringLiteral("Lookup Student");
                                                           c->Selected = {
                                                               {QStringLiteral("Code"), 12, QStringLiteral("Student ID")},
                                                               {QStringLiteral("Name"), 45, QStringLiteral("Name")},
                                                               {QStringLiteral("CName"), 11, QStringLiteral("(Chinese)")},
                                                               {QStringLiteral("CLASS"), 6, QStringLiteral("Class")}};
                                                           // Student codes follow the same rule as the teacher
                                                           // box: upper case and at most 10 characters.
                                                           UpperCaseCode(c, 10);
                                                           return c;
                                                         },
                                                         true));
}

TfrmMentor::TfrmMentor(TdmMain& main, QWidget* owner) : TfrmTeacherDoc(main, owner) {
  setObjectName(QStringLiteral("frmMentor"));
  setWindowTitle(QStringLiteral("Mentor Processing"));
  chkGenOwn = new QCheckBox(QStringLiteral("Generate Own Class Student"), Panel2);
  chkGenOwn->setObjectName(QStringLiteral("chkGenOwn"));
  KeyGrid()->addWidget(chkGenOwn, 1, 1, 1, 3);
  HideReGenerate();  // the list is filled only when the box above is ticked
  // Called last and from this constructor, not from the base: virtual calls made while
  // TfrmTeacherDoc is being constructed would not reach the overrides of TfrmMentor, and the check
  // box has to exist by then.
  FormCreate();
}

TfrmMentor::~TfrmMentor() = default;

void TfrmMentor::CreateDataModule() {
  dm = new TdmMentor(main_, this);
  // The document is set before the controls are bound to its header source, and BindTeacher comes
  // last because it completes a combo that is already bound.
  SetDocument(dm);
  BindFields(this, dm->dsM);
  BindTeacher();
}

void TfrmMentor::grdDetailEnter() {
  // Without a header being edited there is no list to fill, so the box and the flag are left
  // alone.
  if (!dm || !dm->tblM->IsEditing()) return TfrmTeacherDoc::grdDetailEnter();
  // A disabled key panel counts as not ticked, even if the box still shows a tick.
  dm->GenerateOwnClass = Panel2->isEnabled() && chkGenOwn->isChecked();
  // The flag has to be up during this call, since the module's Generate returns at once without
  // it. It is lowered and the box cleared afterwards, so that entering the grid again does not
  // fill the list a second time.
  TfrmTeacherDoc::grdDetailEnter();
  dm->GenerateOwnClass = false;
  chkGenOwn->setChecked(false);
}

void TfrmMentor::SetupDetailGrid() {
  // StuID is the one column open for typing; the other cells follow from the student or the
  // numbering.
  SetStudentColumns({{QStringLiteral("ItemNo"), 6, QStringLiteral("No."), true},
                     {QStringLiteral("StuID"), 12, QStringLiteral("Student ID"), false},
                     {QStringLiteral("StuName"), 45, QStringLiteral("Student Name"), true},
                     {QStringLiteral("StuCName"), 10, QStringLiteral("Name"), true},
                     {QStringLiteral("Class"), 6, QStringLiteral("Class"), true}},
                    2);
}
