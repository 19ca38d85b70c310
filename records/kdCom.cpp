/*
 * Edits the comments of a class's students: header boxes in Panel2, the rows in a grid, and
 * lookups in Panel3 that work on the current row. The constructor only builds and names the
 * controls and notes their fields; CreateDataModule makes the TdmComen and joins the boxes to its
 * header and detail sources. Changes to a row depend on the header being in edit, which is tested
 * before F4 or a drop-down touches the row. The boxes below the grid and the editor inside it
 * share one set-up, SetupCommentLookup, so they behave alike.
 */
#include "kdCom.h"

#include <QAction>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include "framework/FieldBinding.h"
#include "framework/FormFuc.h"
#include "framework/LookCbo.h"
#include "framework/kvMainDm.h"
#include "platform/core/Errors.h"
#include "platform/widgets/DBEdits.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DataLink.h"
#include "platform/widgets/Tag.h"
#include "platform/widgets/Translatable.h"
#include "records/kdComDm.h"
#include "shell/FormRegistry.h"
#include "shell/kdTblComm.h"

using qv::widgets::DBComboBox;
using qv::widgets::DBEdit;
using qv::widgets::DBGrid;

TfrmComen::TfrmComen(TdmMain& main, QWidget* owner) : TfrmBatchDoc(main, owner), main_(main) {
  // AddNewComment calls through this pointer without testing it, so it must point to a function
  // before "+ New" can be used.
  AddCode = &AddCommentCode;
  setObjectName(QStringLiteral("frmComen"));
  setWindowTitle(QStringLiteral("Comment Processing"));
  HideReGenerate();

  auto* g = new QGridLayout(Panel2);
  cboClass = Bound(new DBComboBox(Panel2), "Class");
  cboClass->setObjectName(QStringLiteral("cboClass"));
  qv::widgets::SetTag(cboClass, -1);
  edtYear = Bound(new DBEdit(Panel2), "SmesYear");
  edtYear->setObjectName(QStringLiteral("edtYear"));
  edtYear->setMaxLength(4);
  qv::widgets::SetTag(edtYear, 1);
  cboSmes = Bound(new DBComboBox(Panel2), "SmesNo");
  cboSmes->setObjectName(QStringLiteral("cboSmes"));
  // The two lists run in parallel: the second text stores 2 and the third stores 4, so 3 cannot be
  // chosen here.
  cboSmes->SetItems({TdmComen::SemesterText(1), TdmComen::SemesterText(2), TdmComen::SemesterText(4)}, {1, 2, 4});
  qv::widgets::SetFixedItems(cboSmes);  // shown in the language; the number is stored
  qv::widgets::SetTag(cboSmes, 1);
  edtClassDesc = Bound(new DBEdit(Panel2), "ClassDesc");
  edtClassDesc->setObjectName(QStringLiteral("edtClassDesc"));
  edtClassDesc->setReadOnly(true);
  g->addWidget(new QLabel(QStringLiteral("Class"), Panel2), 0, 0);
  g->addWidget(cboClass, 0, 1);
  g->addWidget(edtClassDesc, 0, 2, 1, 3);
  g->addWidget(new QLabel(QStringLiteral("Year"), Panel2), 1, 0);
  g->addWidget(edtYear, 1, 1);
  g->addWidget(new QLabel(QStringLiteral("Semester #"), Panel2), 1, 2);
  g->addWidget(cboSmes, 1, 3);

  // The three comment lookups edit the current row of the grid.
  auto* g3 = new QGridLayout(Panel3);
  const char* fields[] = {"Comen1", "Comen2", "Comen3"};
  for (int i = 0; i < 3; ++i) {
    // Each pass takes two grid columns, the label at 2 * i and the box at 2 * i + 1, so Comment 3
    // (i = 2) lands in columns 4 and 5. The "detail" group is what CreateDataModule maps to the
    // row source; boxes bound without it go to the header.
    auto* c = Bound(new TLookupCombo(Panel3), fields[i], "detail");
    c->setObjectName(QStringLiteral("cboComen%1").arg(i + 1));
    SetupCommentLookup(*c);
    cboComen[i] = c;
    g3->addWidget(new QLabel(QStringLiteral("Comment %1").arg(i + 1), Panel3), 0, 2 * i);
    g3->addWidget(c, 0, 2 * i + 1);
  }

  // The student of a row.
  cboStuID = Bound(new TLookupCombo(Panel3), "StuID", "detail");
  cboStuID->setObjectName(QStringLiteral("cboStuID"));
  cboStuID->LookupField = QStringLiteral("Code");
  cboStuID->Selected = {{QStringLiteral("Code"), 10, QStringLiteral("Student ID")},
                        {QStringLiteral("Name"), 30, QStringLiteral("Name")},
                        {QStringLiteral("CName"), 12, QStringLiteral("CName")}};
  cboStuID->Caption = QStringLiteral("Lookup Student");
  cboStuID->Edit()->setMaxLength(10);
  g3->addWidget(new QLabel(QStringLiteral("Student ID"), Panel3), 1, 0);
  g3->addWidget(cboStuID, 1, 1);

  PageControl1->setTabText(0, QStringLiteral("Detail (Press F4 to begin Edit...)"));
  // F4 edits the current row (the grid has no popup menu).
  mniEdit->setShortcut(Qt::Key_F4);
  auto* f4 = new QAction(grdDetail);
  f4->setObjectName(QStringLiteral("actEditRow"));
  f4->setShortcut(Qt::Key_F4);
  // With this context F4 also works while a child of the grid, such as a cell editor, has the
  // focus.
  f4->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  grdDetail->addAction(f4);
  connect(f4, &QAction::triggered, this, [this] {
    // F4 does nothing while the document is only being browsed.
    if (dm && dm->tblM->IsEditing()) mniEditClick();
  });
  grdDetail->EnterMovesCells = true;
  grdDetail->AllowDelete = true;
  dlgLookup->Selected = {{QStringLiteral("Class"), 6, QStringLiteral("Class")},
                         {QStringLiteral("SmesYear"), 6, QStringLiteral("Year")},
                         {QStringLiteral("SmesNo"), 8, QStringLiteral("Smester#")}};
  NavHotKey()->OnPrint = [this] { sBtnPrintClick(); };

  FormCreate();
}

TfrmComen::~TfrmComen() = default;

// Must run after the controls exist, because cboComen and cboStuID are used without a test.
// Constructing TdmComen opens the shared comment and student tables, so they are ready when the
// lookups receive them below.
void TfrmComen::CreateDataModule() {
  dm = new TdmComen(main_, this);
  SetDocument(dm);
  BindFields(this, dm->dsM, {{QStringLiteral("detail"), dm->dsD}});
  for (TLookupCombo* c : cboComen) c->SetLookupTable(main_.tblComen);
  cboStuID->SetLookupTable(main_.sqlStu);
}

void TfrmComen::SetupCommentLookup(TLookupCombo& c) {
  c.LookupField = QStringLiteral("Code");
  c.Selected = {{QStringLiteral("Code"), 8, QStringLiteral("Code")},
                {QStringLiteral("CDesc"), 30, QStringLiteral("Description_(B.Cina)")},
                {QStringLiteral("MDesc"), 30, QStringLiteral("Description_(B.Mal)")}};
  c.Caption = QStringLiteral("Lookup Comment");
  c.Edit()->setMaxLength(6);
  c.UserButton1Caption = QStringLiteral("+ New");
  c.OnUserButton1Click = [this](TfrmLookupDlg& dlg) { AddNewComment(dlg); };
  // Typed text is turned to upper case at once. setText moves the cursor to the end, so the
  // position is put back: typing "b" in the middle of "A1" gives "AB1" with the cursor still
  // behind the B. textEdited is not emitted by setText, so the handler does not call itself.
  connect(c.Edit(), &QLineEdit::textEdited, c.Edit(), [e = c.Edit()](const QString& t) {
    if (t != t.toUpper()) {
      const int pos = e->cursorPosition();
      e->setText(t.toUpper());
      e->setCursorPosition(pos);
    }
  });
  c.OnBeforeDropDown = [this] {
    // The chosen code is written to the current row, so the row is put into edit before the list
    // opens. A row already in edit or insert is left as it is, and an empty detail has no row to
    // edit.
    if (dm && dm->tblM->IsEditing() && dm->tblD->State() == DataSetState::Browse && !dm->tblD->IsEmpty())
      dm->tblD->Edit();
  };
}

// Of the comments only 1 and 4 have a column to type in; comments 2 and 3 are reached through the
// lookups in Panel3.
void TfrmComen::SetupDetailGrid() {
  SetDetailColumns({{QStringLiteral("ItemNo"), 6, QStringLiteral("No."), true},
                    {QStringLiteral("StuID"), 12, QStringLiteral("Student ID"), true},
                    {QStringLiteral("StuName"), 30, QStringLiteral("Student Name"), true},
                    {QStringLiteral("StuCName"), 10, QStringLiteral("Name"), true},
                    {QStringLiteral("Comen1"), 10, QStringLiteral("Comment 1"), false},
                    {QStringLiteral("Comen1Desc"), 20, QStringLiteral("Comment 1 Desc"), true},
                    {QStringLiteral("Comen1BM"), 20, QStringLiteral("Comment 1 BM"), true},
                    {QStringLiteral("Comen4"), 20, QStringLiteral("Comment 4"), false}},
                   1);
  // Comment 1 is typed in its cell through the comment lookup.
  auto comment = [this](QWidget* parent) {
    // The factory builds a new lookup for the parent it is given, with the same codes, limits and
    // "+ New" button as the boxes below the grid.
    auto* c = new TLookupCombo(parent);
    c->setObjectName(QStringLiteral("cboGridComen1"));
    SetupCommentLookup(*c);
    c->SetLookupTable(main_.tblComen);
    return c;
  };
  grdDetail->SetCellEditor(QStringLiteral("Comen1"), LookupCellEditor(comment, true));
}

void TfrmComen::SetEditMode(bool editing, DataSetState state) {
  // The base goes first, so that the grid ends without a popup menu whatever the base has set.
  TfrmBatchDoc::SetEditMode(editing, state);
  grdDetail->SetPopupMenu(nullptr);  // the grid has no popup menu; F4 edits the row
}

// The comment table is read again before the search text is set, because a code just added would
// otherwise not be among the rows the dialog searches. The returned code is used as it comes, with
// no test for an empty one.
void TfrmComen::AddNewComment(TfrmLookupDlg& dlg) {
  const QString code = AddCode(main_, &dlg);
  main_.OpenOrRefresh({main_.tblComen});
  dlg.SetSearchText(code);
  dlg.edtSearchChr->setFocus();
}

void TfrmComen::sBtnPrintClick() {
  ShowReportWindow(this, main_, QStringLiteral("repSComLs"));
}
