/*
 * Enters the fees of a class as a header with one row per student. The header boxes are bound to
 * TdmFees, made in CreateDataModule only when a database is connected; without it the window stays
 * empty. Entering the grid during an edit checks the key, generates the rows and then locks the
 * header panel, so the key has to be filled before the rows. Loading a document and generating
 * rows both end in SetupDetailGrid, which lays out the columns and returns to the first row.
 */
#include "kdFee.h"

#include <QGridLayout>
#include <QLabel>

#include "framework/FieldBinding.h"
#include "framework/FormFuc.h"
#include "framework/LookCboDlg.h"
#include "framework/ProgressDlg.h"
#include "framework/kvMainDm.h"
#include "platform/core/Errors.h"
#include "platform/widgets/DBEdits.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/MsgDlg.h"
#include "platform/widgets/PictureMask.h"
#include "platform/widgets/Tag.h"
#include "records/kdFeeDm.h"
#include "records/kdFeeLs.h"
#include "shell/FormRegistry.h"

using namespace qv::widgets;

namespace {
// Up to three digits and two decimals.
const QString kAmountPicture = QStringLiteral("{{{#[#][#][.[#][#]]}}}");
}  // namespace

TfrmFees::TfrmFees(TdmMain& main, QWidget* owner) : TfrmMasterDetail(owner), main_(main) {
  setObjectName(QStringLiteral("frmFees"));
  setWindowTitle(QStringLiteral("Fees Processing"));

  auto* g = new QGridLayout(Panel2);
  // Makes a header box bound to a field; a tag of 0, the default, means that none is set.
  auto edit = [this](const char* name, const char* field, int tag = 0) {
    auto* e = Bound(new DBEdit(Panel2), field);
    e->setObjectName(QLatin1String(name));
    if (tag) SetTag(e, tag);
    return e;
  };
  // These boxes show texts that follow from other fields, so besides being read-only they take no
  // focus and the Tab key passes them by.
  auto readOnly = [&](const char* name, const char* field) {
    auto* e = edit(name, field);
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    return e;
  };
  auto label = [this](const QString& text) { return new QLabel(text, Panel2); };

  cboClass = Bound(new DBComboBox(Panel2), "Class");
  cboClass->setObjectName(QStringLiteral("cboClass"));
  SetTag(cboClass, -1);
  edtYear = edit("edtYear", "TestYear", 1);
  edtYear->SetPicture(QStringLiteral("####"));
  cboFees = Bound(new TLookupComboDlg(Panel2), "Fees");
  cboFees->setObjectName(QStringLiteral("cboFees"));
  SetTag(cboFees, 1);
  cboFees->Edit()->setMaxLength(6);
  cboFees->Edit()->setValidator(new PictureValidator(QStringLiteral("*!"), cboFees->Edit()));  // upper case
  edtFeeName = readOnly("edtFeeName", "FeeName");
  edtFeeCName = readOnly("edtFeeCName", "FeeCName");
  edtRecNo = edit("edtRecNo", "RecNo", 1);
  edtRecNo->SetPicture(QStringLiteral("*!"));
  edtAmount = edit("edtAmount", "Amount", 1);
  edtAmount->SetPicture(kAmountPicture);
  edtClassDesc = readOnly("edtClassDesc", "ClassDesc");

  g->addWidget(label(QStringLiteral("Class")), 0, 0);
  g->addWidget(cboClass, 0, 1);
  g->addWidget(edtClassDesc, 0, 2, 1, 2);
  g->addWidget(label(QStringLiteral("Year")), 0, 4);
  g->addWidget(edtYear, 0, 5);
  g->addWidget(label(QStringLiteral("Fees")), 1, 0);
  g->addWidget(cboFees, 1, 1);
  g->addWidget(edtFeeName, 1, 2);
  g->addWidget(edtFeeCName, 1, 3);
  g->addWidget(label(QStringLiteral("Starting Rec No.")), 2, 0);
  g->addWidget(edtRecNo, 2, 1);
  g->addWidget(label(QStringLiteral("Amount RM")), 2, 4);
  g->addWidget(edtAmount, 2, 5);
  Panel3->hide();

  NavHotKey()->OnPrint = [this] { sBtnPrintClick(); };
  FormCreate();
  // Called here as well so that the columns exist even when there is no data module.
  SetupDetailGrid();
}

TfrmFees::~TfrmFees() {
  if (dm) dm->OnProgress = nullptr;  // the progress window goes before the data module
}

void TfrmFees::CreateDataModule() {
  // No data module is made in this case, which is why the destructor, SetupDetailGrid,
  // LoadDocument and grdDetailEnter test dm before using it.
  if (!main_.db || !main_.db->Connected()) return;  // no school open: the window without data
  main_.OpenOrRefresh({main_.tblSysCnf, main_.sqlStu, main_.tblClass, main_.tblFees});
  dm = new TdmFees(main_.db, this);
  // The session is handed over before ApplySessionList, which works from it.
  dm->Session = main_.Session;
  // Generation, post and unpost report their steps: shown in the progress window while they run.
  dm->OnProgress = [this](const TBatchProgress& p) { ShowBatchProgress(progress_, p); };
  dm->ApplySessionList();
  BindFields(this, dm->dsM);
  SetDocumentSources(dm->dsM, dm->dsD, dm->dsLookup);
  cboClass->SetItems(dm->ClassChoices());
  cboFees->SetLookupTable(main_.tblFees);
  cboFees->LookupField = QStringLiteral("Code");
  cboFees->NotFoundLabel = QStringLiteral("Code");
  cboFees->Caption = QStringLiteral("Fees");
  cboFees->Selected = {{QStringLiteral("Code"), 6, QStringLiteral("Code")},
                       {QStringLiteral("Description"), 35, QStringLiteral("Description")},
                       {QStringLiteral("CDesc"), 20, QStringLiteral("CDesc")}};
  dlgLookup->Selected = {{QStringLiteral("Class"), 6, QStringLiteral("Class")},
                         {QStringLiteral("Fees"), 6, QStringLiteral("Fees")},
                         {QStringLiteral("Description"), 35, QStringLiteral("Fees Desc.")},
                         {QStringLiteral("TestYear"), 6, QStringLiteral("Year")}};
}

// Can be called again at any time: it sets the columns anew, then the masks for the two columns
// that can be typed in. It also moves to the first row, so a call loses the user's place in the
// grid.
void TfrmFees::SetupDetailGrid() {
  grdDetail->SetColumns({{QStringLiteral("ItemNo"), 6, QStringLiteral("No."), true},
                         {QStringLiteral("StuID"), 12, QStringLiteral("Student ID"), true},
                         {QStringLiteral("StuName"), 42, QStringLiteral("Student Name"), true},
                         {QStringLiteral("StuCName"), 10, QStringLiteral("Name"), true},
                         {QStringLiteral("RecNo"), 10, QStringLiteral("Receipt#"), false},
                         {QStringLiteral("Amount"), 10, QStringLiteral("Amount (RM)"), false}});
  grdDetail->SetPictureMask(QStringLiteral("RecNo"), QStringLiteral("*!"));
  grdDetail->SetPictureMask(QStringLiteral("Amount"), kAmountPicture);
  grdDetail->SetFixedCols(DetailFixedCols);
  if (dm) dm->tblD->First();
}

void TfrmFees::SetEditMode(bool editing, DataSetState state) {
  TfrmMasterDetail::SetEditMode(editing, state);
  grdDetail->SetPopupMenu(nullptr);  // rows are deleted with the grid's keys; no popup menu
}

void TfrmFees::LoadDocument() {
  if (!dm) return;
  // The result of Guarded is not used: the grid is laid out again even when the document could not
  // be read.
  Guarded([this] { dm->RetrieveDocument(); });
  SetupDetailGrid();
}

// Turns a filled header into student rows when the user enters the grid. An enabled Panel2 marks
// that this is still to be done; once the rows are there the panel is disabled, and entering the
// grid again goes straight to the base handler, as it does when the document is not being edited.
void TfrmFees::grdDetailEnter() {
  if (dm && dm->tblM->IsEditing() && Panel2->isEnabled()) {
    const bool ran = Guarded([this] {
      // The order matters: an exception here skips the steps below and makes Guarded return false,
      // so no rows are generated for an incomplete key.
      dm->RequireKey();
      // Only a new document is looked up by its key; a stored one exists already.
      if (dm->tblM->State() == DataSetState::Insert) dm->SetKeyExists(dm->KeyFound());
      dm->GenerateDetail();
    });
    if (!ran) {
      // Refused: on to the first key box still empty, for the clerk to fill.
      const std::pair<const char*, QWidget*> keys[] = {
          {"Class", cboClass}, {"TestYear", edtYear}, {"Fees", cboFees}, {"RecNo", edtRecNo}};
      // Blanks alone count as empty, and a disabled box is passed over because it cannot take the
      // focus. With Class "1A" and both year and fee empty, the cursor goes to edtYear. If every
      // box is filled, the refusal had another cause and the focus is not moved.
      for (const auto& [field, box] : keys)
        if (dm->tblM->FieldByName(QLatin1String(field)).AsString().trimmed().isEmpty() && box->isEnabled()) {
          box->setFocus();
          break;
        }
      // Leaves Panel2 enabled so that the key can be corrected, and the next entry into the grid
      // tries again.
      return;
    }
    // From here on the key is locked, since the rows were generated for it.
    Panel2->setEnabled(false);
    SetupDetailGrid();
  }
  TfrmMasterDetail::grdDetailEnter();
}

void TfrmFees::sBtnPrintClick() {
  // The window is created by this function with the owner it is given, so the report gets the same
  // main module as this form.
  ShowReportWindow(this, main_, QStringLiteral("repFeeLs"), [this](QWidget* owner) -> QWidget* { return new TrepFeeLs(main_, owner); });
}
