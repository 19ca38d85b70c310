/*
 * Builds the entry window for a class's reading totals of a past year, keyed by class and year.
 * The constructor lays out the key panel and limits what the grid allows, then FormCreate
 * completes the window. Students come from the module, so the user corrects totals or deletes rows
 * but adds none.
 */
#include "kdNilamH.h"

#include <QGridLayout>
#include <QLabel>

#include "framework/FieldBinding.h"
#include "framework/kvMainDm.h"
#include "platform/widgets/DBEdits.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/Tag.h"
#include "reading/kdNlmHDm.h"

using qv::widgets::DBComboBox;
using qv::widgets::DBEdit;
using qv::widgets::SetTag;

TfrmNilamH::TfrmNilamH(TdmMain& main, QWidget* owner) : TfrmBatchDoc(main, owner), main_(main) {
  setObjectName(QStringLiteral("frmNilamH"));
  setWindowTitle(QStringLiteral("Nilam Processing (History)"));
  // The flags are combined, so being form, reading or subject teacher of a class is each taken
  // into account.
  ClassTeachers = TClassTeacher::Form | TClassTeacher::Reading | TClassTeacher::Subject;
  auto* g = new QGridLayout(Panel2);
  cboClass = Bound(new DBComboBox(Panel2), "Class");
  cboClass->setObjectName(QStringLiteral("cboClass"));
  SetTag(cboClass, -1);
  auto* edtCDesc = Bound(new DBEdit(Panel2), "ClassDesc");
  edtCDesc->setObjectName(QStringLiteral("edtCDesc"));
  // The description follows from the class, so it is shown but cannot be typed in or focused.
  edtCDesc->setReadOnly(true);
  edtCDesc->setEnabled(false);
  SetTag(edtCDesc, 99);
  auto* edtYear = Bound(new DBEdit(Panel2), "RdYear");
  edtYear->setObjectName(QStringLiteral("edtYear"));
  // The picture takes digits only and the length stops at four, as in 2024.
  edtYear->SetPicture(QStringLiteral("####"));
  edtYear->setMaxLength(4);
  SetTag(edtYear, 1);
  auto* lblClass = new QLabel(QStringLiteral("Class"), Panel2);
  lblClass->setBuddy(cboClass);
  auto* lblYear = new QLabel(QStringLiteral("Year"), Panel2);
  lblYear->setBuddy(edtYear);
  g->addWidget(lblClass, 0, 0);
  g->addWidget(cboClass, 0, 1);
  g->addWidget(edtCDesc, 0, 2);
  g->addWidget(lblYear, 1, 0);
  g->addWidget(edtYear, 1, 1);
  cboClass->setMaximumWidth(120);
  edtYear->setMaximumWidth(120);
  g->setColumnStretch(3, 1);
  Panel3->hide();

  HideReGenerate();  // the module lists the class for a new document only
  sBtnPrint->hide();
  grdDetail->EnterMovesCells = true;
  // Rows cannot be added by hand, though a listed student may be removed.
  grdDetail->AllowInsert = false;
  grdDetail->AllowDelete = true;
  dlgLookup->Selected = {{QStringLiteral("Class"), 8, QStringLiteral("Class")},
                         {QStringLiteral("RdYear"), 6, QStringLiteral("Year")}};
  // Comes after all settings above and runs from this constructor, because virtual calls from the
  // base constructor would miss this class's overrides.
  FormCreate();
}

TfrmNilamH::~TfrmNilamH() = default;

void TfrmNilamH::CreateDataModule() {
  dm = new TdmNlmH(main_, this);
  SetDocument(dm);
  BindFields(this, dm->dsM);
}

void TfrmNilamH::SetEditMode(bool editing, DataSetState state) {
  TfrmBatchDoc::SetEditMode(editing, state);
  // Done after the base call and on each change of mode, so that a menu set there does not stay.
  grdDetail->SetPopupMenu(nullptr);  // rows come from the class only
}

void TfrmNilamH::SetupDetailGrid() {
  // TotalRG is the one column open for typing. Its picture takes up to four digits, each further
  // one being optional, and may be left empty.
  SetDetailColumns({{QStringLiteral("ItemNo"), 4, QStringLiteral("No."), true},
                    {QStringLiteral("StuID"), 10, QStringLiteral("Student ID"), true},
                    {QStringLiteral("StuName"), 35, QStringLiteral("Student Name"), true},
                    {QStringLiteral("StuCName"), 12, QStringLiteral("Name"), true},
                    {QStringLiteral("TotalRG"), 10, QStringLiteral("Total RG"), false,
                     QStringLiteral("{{{#[#][#][#]}}}")}},
                   4);
}
