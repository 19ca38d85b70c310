/*
 * Edits one honour at a time as a master record with its detail rows of students, and lets the
 * user pick those students from a class list. The data module owns the datasets; the window binds
 * its boxes to the master, narrows the code lists to what is chosen, and passes adding, deleting
 * and regenerating on to the module. FormCreate has to run after the boxes exist, because creating
 * the module binds them to their fields. Without a connection there is no module, and the handlers
 * then do nothing. SetEditMode switches the student buttons and remembers the class shown before a
 * new honour.
 */
#include "kdCcHnr.h"

#include "framework/Translat.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QVBoxLayout>

#include "cocurricular/kdCcHnrDm.h"
#include "framework/CcTypes.h"
#include "framework/ClassSheet.h"
#include "framework/FieldBinding.h"
#include "framework/FormFuc.h"
#include "framework/ProgressDlg.h"
#include "framework/kvMainDm.h"
#include "platform/data/SqlDataset.h"
#include "platform/db/Connection.h"
#include "platform/widgets/DBEdits.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DataLink.h"
#include "platform/widgets/MsgDlg.h"
#include "platform/widgets/Tag.h"
#include "shell/FormRegistry.h"
#include "platform/widgets/Translatable.h"

using namespace qv::widgets;

namespace {
// The name under which sBtnPrintClick opens the report window.
const QString kReport = QStringLiteral("repCcHnrLs");

}  // namespace

TfrmCcHnr::TfrmCcHnr(TdmMain& main, QWidget* owner) : TfrmMasterDetail(owner), main_(main) {
  setObjectName(QStringLiteral("frmCcHnr"));
  setWindowTitle(QStringLiteral("Co-Curriculum Honour Processing"));

  auto* g = new QGridLayout(Panel2);
  auto label = [&](const QString& caption, QWidget* buddy, int row, int col) {
    auto* l = new QLabel(caption, Panel2);
    l->setBuddy(buddy);
    g->addWidget(l, row, col);
  };
  // Bound notes the field name on the control. BindFields uses it later, once the data module
  // exists.
  edtCcYear = Named(Bound(new DBEdit(Panel2), "HNRYEAR"), "edtCcYear");
  edtCcYear->SetPicture(QStringLiteral("####"));
  edtCcYear->setMaxLength(4);
  cboClass = Named(new QComboBox(Panel2), "cboClass");
  edtClassDesc = Named(new QLineEdit(Panel2), "edtClassDesc");
  edtClassDesc->setReadOnly(true);
  edtClassDesc->setFocusPolicy(Qt::NoFocus);
  dtpExDate = Named(Bound(new DBDateEdit(Panel2), "EXDATE"), "dtpExDate");
  cboType = Named(Bound(new DBComboBox(Panel2), "CCTYPE"), "cboType");
  // The box shows the texts while the record stores the matching codes, so the two lists must stay
  // in the same order.
  cboType->SetItems(CcTypeTexts(), CcTypeCodes());
  qv::widgets::SetFixedItems(cboType);
  cboContest = Named(Bound(new DBComboBox(Panel2), "EXCONTEST"), "cboContest");
  cboAcara = Named(Bound(new DBComboBox(Panel2), "EXACARA"), "cboAcara");
  cboStage = Named(Bound(new DBComboBox(Panel2), "EXSTAGE"), "cboStage");
  cboAchiv = Named(Bound(new DBComboBox(Panel2), "EXACHIV"), "cboAchiv");
  edtTrxNo = Named(Bound(new DBEdit(Panel2), "TRXNO"), "edtTrxNo");
  edtTrxNo->setReadOnly(true);
  SetTag(edtTrxNo, 99);
  // Makes a check box that stores 1 or 0. btnAddClick compares the two semester flags with 1, so
  // these values must stay in step with it.
  auto check = [&](const char* field, const char* name, const QString& caption) {
    auto* c = Named(Bound(new DBCheckBox(caption, Panel2), field), name);
    c->ValueChecked = 1;
    c->ValueUnchecked = 0;
    return c;
  };
  chkRepCrd1 = check("EXREPCRD1", "chkRepCrd1", QStringLiteral("Honour Sem1"));
  chkRepCrd2 = check("EXREPCRD2", "chkRepCrd2", QStringLiteral("Honour Sem2"));
  chkCert = check("EXCERT", "chkCert", QStringLiteral("Certificate"));

  label(QStringLiteral("Year"), edtCcYear, 0, 0);
  g->addWidget(edtCcYear, 0, 1);
  label(QStringLiteral("Class"), cboClass, 0, 2);
  g->addWidget(cboClass, 0, 3);
  g->addWidget(edtClassDesc, 0, 4, 1, 2);
  label(QStringLiteral("Date"), dtpExDate, 1, 0);
  g->addWidget(dtpExDate, 1, 1);
  label(QStringLiteral("Type"), cboType, 1, 2);
  g->addWidget(cboType, 1, 3);
  label(QStringLiteral("Trx No"), edtTrxNo, 1, 4);
  g->addWidget(edtTrxNo, 1, 5);
  label(QStringLiteral("Competition"), cboContest, 2, 0);
  g->addWidget(cboContest, 2, 1, 1, 3);
  label(QStringLiteral("Event"), cboAcara, 3, 0);
  g->addWidget(cboAcara, 3, 1, 1, 3);
  label(QStringLiteral("Stage"), cboStage, 4, 0);
  g->addWidget(cboStage, 4, 1);
  label(QStringLiteral("Achievement"), cboAchiv, 4, 2);
  g->addWidget(cboAchiv, 4, 3);
  g->addWidget(chkRepCrd1, 2, 4);
  g->addWidget(chkRepCrd2, 3, 4);
  g->addWidget(chkCert, 4, 4);
  g->setColumnStretch(6, 1);
  Panel3->hide();

  // The detail page: the honour's students above, the class's students to pick from below.
  lblCount = Named(new QLabel(QStringLiteral("Record Enter:"), tsDetail), "lblCount");
  qv::widgets::SetTag(lblCount, -1);  // shows the count of records
  grdStudent = Named(new DBGrid(tsDetail), "grdStudent");
  grdStudent->setSelectionBehavior(QAbstractItemView::SelectRows);
  // Several pupils can be marked at once, and btnAddClick adds every selected row.
  grdStudent->setSelectionMode(QAbstractItemView::ExtendedSelection);
  grdStudent->AllowInsert = false;
  grdStudent->AllowDelete = false;
  SetTag(grdStudent, 99);
  btnAdd = Named(new QPushButton(QStringLiteral("Add"), tsDetail), "btnAdd");
  btnDelete = Named(new QPushButton(QStringLiteral("Delete"), tsDetail), "btnDelete");
  if (auto* v = qobject_cast<QVBoxLayout*>(tsDetail->layout())) {
    v->insertWidget(0, lblCount);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnAdd);
    buttons->addWidget(btnDelete);
    buttons->addStretch();
    v->addLayout(buttons);
    v->addWidget(grdStudent);
  }
  // Detail rows come and go only through the Add and Delete buttons, so the checks in btnAddClick
  // cannot be passed by typing into the grid.
  grdDetail->AllowInsert = false;
  grdDetail->AllowDelete = false;

  sBtnGen = Named(new QToolButton(Panel1), "sBtnGen");
  sBtnGen->setText(QStringLiteral("Re-Generate"));
  sBtnGen->setToolTip(QStringLiteral("Re-Generate"));
  // Inserts before the last item of the bar, so that item stays at the end: in a bar of 5 items
  // the button takes index 4 and the old last one moves to 5.
  if (auto* bar = qobject_cast<QBoxLayout*>(Panel1->layout())) bar->insertWidget(bar->count() - 1, sBtnGen);

  dlgLookup->Caption = QStringLiteral("Lookup Honour");
  dlgLookup->Selected = {{QStringLiteral("TRXNO"), 6, QStringLiteral("Trx No")},
                         {QStringLiteral("STUID"), 10, QStringLiteral("Student ID")},
                         {QStringLiteral("CNAME"), 10, QStringLiteral("Name (Chinese)")},
                         {QStringLiteral("NAME"), 30, QStringLiteral("Name")},
                         {QStringLiteral("EXCONTEST"), 6, QStringLiteral("Competition")},
                         {QStringLiteral("ContestDesc"), 25, QStringLiteral("Competition Description")},
                         {QStringLiteral("EXACHIV"), 6, QStringLiteral("Achieve")},
                         {QStringLiteral("AchivDesc"), 20, QStringLiteral("Achievement Description")},
                         {QStringLiteral("EXACARA"), 6, QStringLiteral("Event")},
                         {QStringLiteral("AcaraDesc"), 20, QStringLiteral("Event Description")},
                         {QStringLiteral("EXDATE"), 10, QStringLiteral("Date")}};

  // activated fires only when the user picks an item. Filling the lists or showing another honour
  // from code therefore does not run these handlers, which would clear the dependent fields.
  connect(cboType, &QComboBox::activated, this, [this] { Guarded([this] { cboTypeChange(); }); });
  connect(cboContest, &QComboBox::activated, this, [this] { Guarded([this] { cboContestChange(); }); });
  connect(cboStage, &QComboBox::activated, this, [this] { Guarded([this] { cboStageChange(); }); });
  // Unlike the boxes above, this one also reacts when code changes the index. SetEditMode relies
  // on that to clear the class description and to list the pupils again after a new honour.
  connect(cboClass, &QComboBox::currentIndexChanged, this, [this] { Guarded([this] { cboClassChange(); }); });
  // The class shown chosen again while its pupils are not listed lists them.
  connect(cboClass, &QComboBox::activated, this, [this] {
    if (dm && !dm->sqlStu->Active()) Guarded([this] { cboClassChange(); });
  });
  // Sem1 and Sem2 exclude each other (the module clears the other flag as one is set).
  connect(btnAdd, &QPushButton::clicked, this, [this] { Guarded([this] { btnAddClick(); }); });
  // A double click on a pupil does the same as Add, including its checks.
  connect(grdStudent, &QAbstractItemView::doubleClicked, this, [this] { Guarded([this] { btnAddClick(); }); });
  connect(btnDelete, &QPushButton::clicked, this, [this] { Guarded([this] { btnDeleteClick(); }); });
  connect(sBtnGen, &QToolButton::clicked, this, [this] { Guarded([this] { sBtnGenClick(); }); });
  NavHotKey()->OnPrint = [this] { sBtnPrintClick(); };

  // Creates the data module through CreateDataModule when there is a connection, so dm can be
  // tested from here on.
  FormCreate();
  if (dm) {
    Guarded([this] {
      QSqlQuery q = main_.db->Execute(QStringLiteral("SELECT Code, CDesc FROM Class ORDER BY Code"));
      // The first item added to an empty box becomes the current one, which would run
      // cboClassChange while the list is still being filled.
      cboClass->blockSignals(true);
      // The blank entry at index 0 stands for no class. SetEditMode depends on it being first.
      cboClass->addItem(QString());
      while (q.next()) cboClass->addItem(q.value(0).toString(), q.value(1).toString());
      cboClass->blockSignals(false);
      // The lists start with every code. LoadDocument narrows them to the honour shown, and the
      // change handlers narrow them again as the user chooses.
      fillCodes(cboContest, QStringLiteral("SELECT Code, Description FROM ExConTest ORDER BY Code"));
      fillCodes(cboAcara, QStringLiteral("SELECT Code, Description FROM ExAcara ORDER BY Code"));
      fillCodes(cboStage, QStringLiteral("SELECT Code, Description FROM ExStage ORDER BY Code"));
      fillCodes(cboAchiv, QStringLiteral("SELECT Code, Description FROM ExAchiv ORDER BY Code"));
    });
    grdStudent->SetDataSource(dm->dsStu);
    grdStudent->SetColumns({{QStringLiteral("CODE"), 10, QStringLiteral("Code"), true},
                            {QStringLiteral("CNAME"), 10, QStringLiteral("Name (Chinese)"), true},
                            {QStringLiteral("NAME"), 30, QStringLiteral("Name"), true}});
    grdDetail->SetColumns({{QStringLiteral("STUID"), 10, QStringLiteral("Student ID"), true},
                           {QStringLiteral("CLASS"), 6, QStringLiteral("Class"), true},
                           {QStringLiteral("CName"), 12, QStringLiteral("Name (Chinese)"), true},
                           {QStringLiteral("Name"), 30, QStringLiteral("Name"), true},
                           {QStringLiteral("EXREPCRD1"), 7, QStringLiteral("RptSem1")},
                           {QStringLiteral("EXREPCRD2"), 7, QStringLiteral("RptSem2")},
                           {QStringLiteral("EXCERT"), 7, QStringLiteral("Cert")}});
    // The three flags are shown as check boxes instead of the numbers 1 and 0.
    for (const char* f : {"EXREPCRD1", "EXREPCRD2", "EXCERT"}) grdDetail->SetCheckBoxField(QString::fromLatin1(f));
    // Keeps the count label right when the detail rows change without one of the buttons here.
    connect(dm->dsHonorD, &DataSource::DataChanged, this, [this] { showCount(); });
    LoadDocument();
  }
}

TfrmCcHnr::~TfrmCcHnr() {
  // The module goes with the window's children: it tells the window nothing more.
  progress_.reset();
  if (dm) {
    // The callback captures this window and uses progress_. The module is a child, deleted by the
    // base class after the members of this class are gone, so a late call would reach a dead
    // object.
    dm->OnProgress = {};
    // showCount must not run either once the window is half destroyed.
    QObject::disconnect(dm->dsHonorD, nullptr, this, nullptr);
  }
}

// Makes the data module as a child of the window and hooks up its progress. If there is no
// connection or the constructor throws, dm stays null and the sources are not set.
void TfrmCcHnr::CreateDataModule() {
  if (!main_.db || !main_.db->Connected()) return;
  Guarded([this] {
    dm = new TdmCcHnr(main_.db, main_.Session, this);
    dm->OnProgress = [this](int done, int total, const QString& id) {
      // Short runs of up to 10 records show no dialog. This also means the division below never
      // meets a total of zero.
      if (total <= 10) return;
      // The dialog is created by the first report of a run and reused by the later ones until
      // closeProgress drops it.
      if (!progress_) {
        progress_ = std::make_unique<TProgressDlg>(this);
        progress_->SetCaption(QStringLiteral("Regen Entry"));
        progress_->SetLabel1(QStringLiteral("Posting record:"));
        progress_->Show();
      }
      progress_->SetLabel2(QStringLiteral("Regen Student:") + id);
      // Integer percentage: 30 of 120 records gives 25.
      progress_->SetProgress(done * 100 / total);
    };
  });
  if (!dm) return;
  // The base class gets the master, detail and lookup sources before the boxes are bound to the
  // master.
  SetDocumentSources(dm->dsHonorM, dm->dsHonorD, dm->dsLookup);
  BindFields(this, dm->dsHonorM);
}

// Replaces the whole list of a box. The query must return the code first and the description
// second: the description is shown and the code is stored.
void TfrmCcHnr::fillCodes(DBComboBox* box, const QString& sql, const QVariantList& params) {
  QStringList texts;
  QVariantList values;
  QSqlQuery q = main_.db->Execute(sql, params);
  while (q.next()) {
    texts << q.value(1).toString();
    values << q.value(0).toString();
  }
  box->SetItems(texts, values);
}

// Loads the honour and then narrows the dependent lists: the type selects the competitions, the
// competition the events, and the stage the achievements.
void TfrmCcHnr::LoadDocument() {
  if (!dm) return;
  Guarded([this] {
    // Must come first, since the queries below take their parameters from the record it loads.
    dm->RetrieveHonour();
    // The lists follow the honour shown.
    const QString type = dm->tblHonorM->FieldValue(QStringLiteral("CCTYPE")).toString();
    // An empty field leaves its list as it was instead of filtering by an empty code, which
    // applies to the two checks below as well.
    if (!type.isEmpty())
      fillCodes(cboContest, QStringLiteral("SELECT Code, Description FROM ExConTest WHERE CCType = ? ORDER BY Code"),
                {type});
    const QString contest = dm->tblHonorM->FieldValue(QStringLiteral("EXCONTEST")).toString();
    if (!contest.isEmpty())
      fillCodes(cboAcara, QStringLiteral("SELECT Code, Description FROM ExAcara WHERE CTCode = ? ORDER BY Code"),
                {contest});
    const QString stage = dm->tblHonorM->FieldValue(QStringLiteral("EXSTAGE")).toString();
    if (!stage.isEmpty())
      fillCodes(cboAchiv, QStringLiteral("SELECT Code, Description FROM ExAchiv WHERE StgCode = ? ORDER BY Code"),
                {stage});
  });
  // Outside the guarded part, so the label is refreshed even when loading failed.
  showCount();
}

void TfrmCcHnr::SetEditMode(bool editing, DataSetState state) {
  // A new honour starts without a class: its pupil list is empty until a class is chosen, and the
  // class box says so rather than showing the class of the honour before.
  if (state == DataSetState::Insert && cboClass->currentIndex() > 0) {
    // Only an index above 0 is remembered, so a second call during the same insert finds the blank
    // entry and does not overwrite the class saved by the first.
    classBeforeNew_ = cboClass->currentIndex();
    // Fires cboClassChange, which empties the description and stops there because no class is
    // chosen.
    cboClass->setCurrentIndex(0);
  }
  TfrmMasterDetail::SetEditMode(editing, state);
  // A new honour cancelled: the class shown before, and its pupils, again.
  if (!editing) {
    // The old class returns only if the box is still blank. A class the user picked for the new
    // honour stays selected.
    if (classBeforeNew_ > 0 && cboClass->currentIndex() <= 0) cboClass->setCurrentIndex(classBeforeNew_);
    // Reset whenever editing ends, so an old index cannot be restored after a later edit.
    classBeforeNew_ = -1;
  }
  closeProgress();
  tsDetail->setEnabled(true);  // the honour's students are always shown
  btnAdd->setEnabled(editing);
  btnDelete->setEnabled(editing);
  grdStudent->setEnabled(editing);
  if (state == DataSetState::Edit) grdDetail->setFocus();
}

// The lookup has a row per student, so one honour can fill several neighbouring rows with the same
// TRXNO. Next and Prior first move the lookup past the rows of the honour shown, so that one click
// leads to another honour; then the base class handles the button.
void TfrmCcHnr::DBNavigator2Click(NavBtn b) {
  Dataset* l = dm ? dm->sqlLookup : nullptr;
  if (l && l->Active() && !l->IsEmpty() && (b == NavBtn::nbNext || b == NavBtn::nbPrior)) {
    const auto trx = [l] { return l->FieldValue(QStringLiteral("TRXNO")).toInt(); };
    // The number comes from the honour on screen, not from the lookup, whose current row may
    // belong to a different one.
    const int shown = dm->tblHonorM->FieldValue(QStringLiteral("TRXNO")).toInt();
    if (b == NavBtn::nbNext) {
      while (!l->Eof() && trx() == shown) l->Next();
    } else {
      while (!l->Bof() && trx() == shown) l->Prior();
      // The first row of the honour before.
      const int before = trx();
      while (!l->Bof() && trx() == before) l->Prior();
      // The loop above stops one row too early, on the honour before, or at the start of the
      // table. With rows 5, 5, 7, 7, 9 and 9 shown, it goes back over both 7s to the second 5, and
      // this step returns to the first 7. At the start the number still matches and no step is
      // made.
      if (trx() != before) l->Next();
    }
  }
  TfrmMasterDetail::DBNavigator2Click(b);
}

// Can be called at any time, also when no dialog was opened.
void TfrmCcHnr::closeProgress() {
  if (progress_) progress_->Close();
  progress_.reset();
}

// Shows 0 when there is no data module.
void TfrmCcHnr::showCount() {
  Dataset* d = dm ? dm->tblHonorD : nullptr;
  lblCount->setText(TranslatedText(QStringLiteral("Record Count:")) + u' ' + QString::number(d ? d->RecordCount() : 0));
}

// Each level of choice depends on the one above it. A new type makes the old competition invalid,
// so its list is reloaded and the field emptied, and the event follows in the same way.
void TfrmCcHnr::cboTypeChange() {
  Dataset* h = dm ? dm->tblHonorM : nullptr;
  // The record can only be changed while it is being edited; otherwise the lists stay as they are
  // too.
  if (!h || !h->IsEditing()) return;
  fillCodes(cboContest, QStringLiteral("SELECT Code, Description FROM ExConTest WHERE CCType = ? ORDER BY Code"),
            {h->FieldValue(QStringLiteral("CCTYPE")).toString()});
  h->FieldByName(QStringLiteral("EXCONTEST")).SetValue(QString());
  // Called after EXCONTEST has been emptied, because it reads that field: the events are then
  // looked up for an empty competition code and EXACARA is cleared.
  cboContestChange();
}

void TfrmCcHnr::cboContestChange() {
  Dataset* h = dm ? dm->tblHonorM : nullptr;
  if (!h || !h->IsEditing()) return;
  fillCodes(cboAcara, QStringLiteral("SELECT Code, Description FROM ExAcara WHERE CTCode = ? ORDER BY Code"),
            {h->FieldValue(QStringLiteral("EXCONTEST")).toString()});
  h->FieldByName(QStringLiteral("EXACARA")).SetValue(QString());
}

// The achievements belong to a stage, so the one chosen before is dropped along with its list.
// Type and competition play no part in this.
void TfrmCcHnr::cboStageChange() {
  Dataset* h = dm ? dm->tblHonorM : nullptr;
  if (!h || !h->IsEditing()) return;
  fillCodes(cboAchiv, QStringLiteral("SELECT Code, Description FROM ExAchiv WHERE StgCode = ? ORDER BY Code"),
            {h->FieldValue(QStringLiteral("EXSTAGE")).toString()});
  h->FieldByName(QStringLiteral("EXACHIV")).SetValue(QString());
}

// Shows the description kept as the item data of the class, then lists its pupils. The blank entry
// only clears the description.
void TfrmCcHnr::cboClassChange() {
  edtClassDesc->setText(cboClass->currentData().toString());
  const QString cls = qv::widgets::CurrentDesignText(cboClass);
  if (!dm || cls.isEmpty()) return;
  // The pupils are read only when they are of use: while an honour is being edited, or when the
  // lookup has honours to show.
  if (dm->tblHonorM->IsEditing() || (dm->sqlLookup->Active() && !dm->sqlLookup->IsEmpty())) dm->OpenStudents(cls);
}

// Checks the master fields first, since the students are added under this honour, then passes the
// codes of the marked pupils to the module. It stops at the first missing field with its message,
// so the user is told of one at a time.
void TfrmCcHnr::btnAddClick() {
  if (!dm || !dm->tblHonorM->IsEditing()) return;
  Dataset& h = *dm->tblHonorM;
  const std::pair<const char*, const char*> required[] = {{"EXCONTEST", "Please Enter Competition Field!"},
                                                          {"EXSTAGE", "Please Enter Stage Field!"},
                                                          {"EXACHIV", "Please Enter Achievement Field!"}};
  for (const auto& [field, message] : required)
    if (h.FieldValue(QString::fromLatin1(field)).toString().trimmed().isEmpty()) {
      ShowInfo(QString::fromLatin1(message));
      return;
    }
  // One of the two semesters must be ticked; the certificate flag is not required.
  if (h.FieldValue(QStringLiteral("EXREPCRD1")).toInt() != 1 && h.FieldValue(QStringLiteral("EXREPCRD2")).toInt() != 1) {
    ShowInfo(QStringLiteral("Please Tick the option Honour Sem1 or  Honour Sem2!"));
    return;
  }
  Dataset* stu = dm->sqlStu;
  // No class has been opened yet, so there are no pupils to add.
  if (!stu->Active()) return;
  QStringList codes;
  for (const QModelIndex& i : grdStudent->selectionModel()->selectedRows()) {
    // Grid rows count from 0 and records from 1, so row 0 is record 1. The list of selected rows
    // is a copy taken before the loop, so moving the record does not disturb it.
    stu->SetRecNo(i.row() + 1);
    codes << stu->FieldValue(QStringLiteral("CODE")).toString();
  }
  // With nothing marked, the pupil on the current row is added, so a single pupil needs no
  // selection.
  if (codes.isEmpty() && !stu->IsEmpty() && grdStudent->currentIndex().isValid())
    codes << stu->FieldValue(QStringLiteral("CODE")).toString();
  // The module returns a message for each refusal, and each is shown on its own.
  for (const QString& refusal : dm->AddSelectedStudents(codes)) ShowError(refusal);
  showCount();
}

// Deletes only while the honour is being edited, then refreshes the count.
void TfrmCcHnr::btnDeleteClick() {
  if (!dm || !dm->tblHonorM->IsEditing()) return;
  dm->DeleteDetailRow();
  showCount();
}

void TfrmCcHnr::grdDetailEnter() {
  // Students are added from the class list only: entering the grid adds no empty row.
}

// Rewrites the records of all students, so it asks for a privileged login first and for
// confirmation second. Refusing either leaves everything unchanged.
void TfrmCcHnr::sBtnGenClick() {
  if (!dm) return;
  if (!main_.Session.Privileged()) {
    ShowInfo(QStringLiteral("Only allow with supervisor right!"));
    return;
  }
  if (!AskYesNo(QStringLiteral("This operation will update All student's honour records. \r"
                               "Do you wish to continue ?")))
    return;
  // Closes the progress dialog on every way out, also when the regeneration throws; otherwise it
  // would stay open over the window.
  const auto done = qScopeGuard([this] { closeProgress(); });
  dm->RegenerateAllStudents();
  MessageDlg(TMsgKind::Error, QStringLiteral("Regenerat all Honour records completed!"));
}

// Also reached through the print hot key set in the constructor.
void TfrmCcHnr::sBtnPrintClick() {
  ShowReportWindow(this, main_, kReport);
}
