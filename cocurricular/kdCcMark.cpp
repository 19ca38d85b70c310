/*
 * Lays out the mark sheet window on top of TfrmBatchDoc: the key fields in the header panel, the
 * marks and item codes in the grid, and lookup editors for the codes. Rules and database work sit
 * in TdmCcMark, which CreateDataModule makes, hands to the base class and binds to the header
 * controls. The constructor first prepares controls, grid options and editors, then calls
 * FormCreate, and last fills the class list. The remaining overrides adjust what the base window
 * does on entry to the grid and on a change of edit mode.
 */
#include "kdCcMark.h"

#include <QGridLayout>
#include <QLabel>
#include <QSqlQuery>

#include "cocurricular/kdCcMarkDm.h"
#include "framework/CcTypes.h"
#include "framework/ClassSheet.h"
#include "framework/FieldBinding.h"
#include "framework/FormFuc.h"
#include "framework/LookCboDlg.h"
#include "framework/kvMainDm.h"
#include "platform/db/Connection.h"
#include "platform/widgets/DBEdits.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DataLink.h"
#include "platform/widgets/Tag.h"
#include "shell/FormRegistry.h"
#include "platform/widgets/Translatable.h"

using qv::widgets::DBComboBox;
using qv::widgets::DBEdit;
using qv::widgets::DBGrid;
using qv::widgets::SetTag;

namespace {
// The mask governs the shape of the typed text, for example 7, 12.5 or 100.25. It also lets a
// minus sign or 999 through; the range of each mark is enforced by TdmCcMark::CheckMark.
const QString kMarkMask = QStringLiteral("{{{[-]#[#][#][.[#][#]]}}}");
const QString kCcMkReport = QStringLiteral("repCcMkLs");

}  // namespace

TfrmCcMark::TfrmCcMark(TdmMain& main, QWidget* owner) : TfrmBatchDoc(main, owner), main_(main) {
  setObjectName(QStringLiteral("frmCcMark"));
  setWindowTitle(QStringLiteral("Co-Curriculum Mark Processing"));

  auto* g = new QGridLayout(Panel2);
  auto label = [&](const QString& caption, QWidget* buddy, int row, int col) {
    auto* l = new QLabel(caption, Panel2);
    l->setBuddy(buddy);
    g->addWidget(l, row, col);
  };
  cboClass = Named(Bound(new DBComboBox(Panel2), "Class"), "cboClass");
  SetTag(cboClass, -1);
  auto* edtCDesc = Named(Bound(new DBEdit(Panel2), "ClassDesc"), "edtCDesc");
  // The data module fills the description from the class code, so it is shown here and can't be
  // typed.
  edtCDesc->setReadOnly(true);
  edtCDesc->setEnabled(false);
  SetTag(edtCDesc, 99);
  label(QStringLiteral("Class"), cboClass, 0, 0);
  g->addWidget(cboClass, 0, 1);
  g->addWidget(edtCDesc, 0, 2, 1, 2);
  auto* cboType = Named(Bound(new DBComboBox(Panel2), "CcType"), "cboType");
  // Texts are shown and codes are stored, so the two lists must run in the same order.
  cboType->SetItems(CcTypeTexts(), CcTypeCodes());
  qv::widgets::SetFixedItems(cboType);
  SetTag(cboType, 1);
  label(QStringLiteral("Type"), cboType, 1, 0);
  g->addWidget(cboType, 1, 1);
  auto* edtCcYear = Named(Bound(new DBEdit(Panel2), "CcYear"), "edtCcYear");
  edtCcYear->SetPicture(QStringLiteral("####"));
  edtCcYear->setMaxLength(4);
  SetTag(edtCcYear, 1);
  label(QStringLiteral("Year"), edtCcYear, 1, 2);
  g->addWidget(edtCcYear, 1, 3);
  for (QWidget* w : std::initializer_list<QWidget*>{cboClass, cboType, edtCcYear}) w->setMaximumWidth(140);
  g->setColumnStretch(4, 1);
  Panel3->hide();

  grdDetail->EnterMovesCells = true;
  // Rows come from the class's student list, not from typing, but a student can still be taken off
  // the sheet.
  grdDetail->AllowInsert = false;
  grdDetail->AllowDelete = true;
  dlgLookup->Selected = {{QStringLiteral("Class"), 8, QStringLiteral("Class")},
                         {QStringLiteral("CcType"), 6, QStringLiteral("Type")},
                         {QStringLiteral("CcYear"), 6, QStringLiteral("Year")}};
  // The item codes are typed through their lookups.
  auto items = [this](const char* table, const QString& caption, int length) {
    // A pointer to member names the lookup table without touching it yet; the table itself is
    // fetched from main_ when an editor is created. Any name other than ExKmm selects the service
    // items.
    SqlTable* TdmMain::*copy = qstrcmp(table, "ExKmm") == 0 ? &TdmMain::tblExKmm : &TdmMain::tblExKdm;
    return LookupCellEditor(
        [this, copy, caption, length](QWidget* parent) {
          auto* c = new TLookupComboDlg(parent);
          // Opened or refreshed for each editor made, before the editor is attached to the table.
          main_.OpenOrRefresh({main_.*copy});
          c->SetLookupTable(main_.*copy);
          c->LookupField = QStringLiteral("CODE");
          c->Caption = caption;
          c->Selected = {{QStringLiteral("CODE"), 8, QStringLiteral("Code")},
                         {QStringLiteral("DESCRIPTION"), 35, QStringLiteral("Description")},
                         {QStringLiteral("MARK"), 6, QStringLiteral("Mark")}};
          c->Edit()->setMaxLength(length);
          return c;
        },
        true);
  };
  // The four commitment columns share one table and a length of 6; the service column has its own
  // table and a length of 3.
  for (int i = 1; i <= 4; ++i)
    grdDetail->SetCellEditor(QStringLiteral("CodeKm%1").arg(i), items("ExKmm", QStringLiteral("Lookup Commitment"), 6));
  grdDetail->SetCellEditor(QStringLiteral("CodeKd"), items("ExKdm", QStringLiteral("Lookup Service"), 3));
  NavHotKey()->OnPrint = [this] { sBtnPrintClick(); };

  // Called from this constructor and not left to the base one: by now the object is a TfrmCcMark,
  // so virtual hooks reach the overrides below.
  FormCreate();
  // Every open class: mark sheets ask no class-level right.
  if (main_.db && main_.db->Connected())
    qv::widgets::Guarded([this] {
      QStringList codes;
      // A class whose Closed flag is null counts as open.
      QSqlQuery q = main_.db->Execute(QStringLiteral("SELECT Code FROM Class WHERE COALESCE(Closed, 0) = 0 ORDER BY ClassStd,ClassPos"));
      while (q.next()) codes << q.value(0).toString();
      cboClass->SetItems(codes);
    });
}

TfrmCcMark::~TfrmCcMark() = default;

void TfrmCcMark::CreateDataModule() {
  // The form is the module's Qt parent and so deletes it. The module must exist before it is set
  // as the document and before its header source is bound.
  dm = new TdmCcMark(main_, this);
  SetDocument(dm);
  BindFields(this, dm->dsM);
}

// RequireResultDef throws when the class's standard has no result settings, and Guarded then
// answers false; the negation turns that into a refusal.
bool TfrmCcMark::EntryRefused() { return !qv::widgets::Guarded([this] { dm->RequireResultDef(); }); }

void TfrmCcMark::SetupDetailGrid() {
  // The student columns are read-only because the class list supplies them. MarkKm and MarkKd are
  // typed marks, separate from the item codes at the end: choosing a code sets a field of its own
  // in the data module and leaves the typed mark alone.
  QList<DBGrid::Column> columns{{QStringLiteral("ItemNo"), 6, QStringLiteral("No."), true},
                                {QStringLiteral("StuID"), 12, QStringLiteral("Student ID"), true},
                                {QStringLiteral("StuName"), 30, QStringLiteral("Student Name"), true},
                                {QStringLiteral("StuCName"), 10, QStringLiteral("Name"), true},
                                {QStringLiteral("MarkHd"), 6, QStringLiteral("Attd."), false, kMarkMask},
                                {QStringLiteral("MarkLb"), 6, QStringLiteral("Partcp."), false, kMarkMask},
                                {QStringLiteral("MarkCp"), 6, QStringLiteral("Achiev."), false, kMarkMask},
                                {QStringLiteral("MarkJw"), 6, QStringLiteral("Post."), false, kMarkMask},
                                {QStringLiteral("MarkKm"), 6, QStringLiteral("Komit."), false, kMarkMask},
                                {QStringLiteral("MarkKd"), 6, QStringLiteral("Khidm."), false, kMarkMask}};
  for (int i = 1; i <= 4; ++i) columns.append({QStringLiteral("CodeKm%1").arg(i), 8, QStringLiteral("Komit.%1").arg(i)});
  columns.append({QStringLiteral("CodeKd"), 6, QStringLiteral("Khidm.")});
  SetDetailColumns(columns, 4);
}

void TfrmCcMark::SetEditMode(bool editing, DataSetState state) {
  // The base class goes first, so that nothing it does to the buttons can undo the line below.
  // Print stays off while no form is registered under the report's name.
  TfrmBatchDoc::SetEditMode(editing, state);
  if (!FindFormClass(kCcMkReport)) sBtnPrint->setEnabled(false);
}

void TfrmCcMark::sBtnPrintClick() {
  ShowReportWindow(this, main_, kCcMkReport);
}
