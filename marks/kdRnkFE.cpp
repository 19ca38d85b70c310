/*
 * Shows one ranking table at a time in a grid, narrowed to one class, for correcting positions.
 * The constructor opens the tables, fills the two boxes, connects their signals and then calls
 * cboFieldsChange by hand for the first display. A change of type points the form's data source,
 * both navigators and the grid at the chosen table and ends in cboClassChange, directly or through
 * the class box's signal, which sets the filter. An accepted close closes the tables again.
 */
#include "kdRnkFE.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "framework/kvMainDm.h"
#include "marks/kdRnk.h"
#include "marks/kdRnkDm.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DataLink.h"
#include "platform/widgets/Translatable.h"

using qv::widgets::DBGrid;
using qv::widgets::Guarded;
using qv::widgets::NavBtn;

namespace {
// The place in this list is the index into tblRank and dsRank: "Tahunan" is 2 and "Ujian 1" is 3,
// so the order must stay that of the tables.
constexpr const char* kTypes[kRankTables] = {"Penggal 1", "Penggal 2", "Tahunan", "Ujian 1", "Ujian 2",
                                             "Ujian 3",   "Ujian 4",   "Ujian 5", "Ujian 6"};
}

TfrmEdtRnk::TfrmEdtRnk(TdmMain& main, QWidget* owner) : TfrmRecord(owner), main_(main) {
  setObjectName(QStringLiteral("frmEdtRnk"));
  setWindowTitle(QStringLiteral("Edit Student Ranking"));
  SetPosition(TPosition::poDesktopCenter);
  // The ranking window's data module; its Edit button already asked for the edit right.
  auto* rank = qobject_cast<TfrmRank*>(owner);
  dm_ = rank ? rank->DataModule() : new TdmRank(main, this);
  if (rank) NavHotKey()->Security = false;

  sBtnSearch->hide();
  sBtnPrint->hide();
  DBNavigator1->SetVisibleButtons({NavBtn::nbEdit, NavBtn::nbPost, NavBtn::nbCancel, NavBtn::nbRefresh});
  DBNavigator2->SetVisibleButtons({NavBtn::nbFirst, NavBtn::nbPrior, NavBtn::nbNext, NavBtn::nbLast});

  cboFields = new QComboBox(Panel1);
  cboFields->setObjectName(QStringLiteral("cboFields"));
  for (const char* t : kTypes) cboFields->addItem(QLatin1String(t));
  qv::widgets::SetFixedItems(cboFields);
  cboClass = new QComboBox(Panel1);
  cboClass->setObjectName(QStringLiteral("cboClass"));
  cboClass->setSizeAdjustPolicy(QComboBox::AdjustToContents);  // the code and its whole description
  auto* bar = static_cast<QHBoxLayout*>(Panel1->layout());
  bar->insertWidget(0, new QLabel(QStringLiteral("Type"), Panel1));
  bar->insertWidget(1, cboFields);
  bar->insertWidget(2, new QLabel(QStringLiteral("Class"), Panel1));
  bar->insertWidget(3, cboClass);

  grdDetail = new DBGrid(this);
  grdDetail->setObjectName(QStringLiteral("grdDetail"));
  grdDetail->SetEditing(true);
  grdDetail->EnterMovesCells = true;
  grdDetail->AllowInsert = false;
  grdDetail->AllowDelete = false;
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->addWidget(Panel1);
  root->addWidget(grdDetail, 1);
  resize(640, 520);

  fdsMaster = new TFormDataSource(this);
  Guarded([this] {
    dm_->OpenRankTables();
    // Entry 0 carries an empty code, which FilterRankTable takes as every row; an index above 0
    // therefore means that a class is chosen.
    cboClass->addItem(QString(), QString());
    Dataset* classes = main_.tblClass;
    // The main module's own class table is walked, so its controls are held still and its row is
    // put back afterwards.
    classes->DisableControls();
    const Dataset::Bookmark here = classes->GetBookmark();
    for (classes->First(); !classes->Eof(); classes->Next()) {
      // The code is kept in upper case because cboFieldsChange looks it up in upper case and
      // findData compares case.
      const QString code = classes->FieldByName(QStringLiteral("CODE")).AsString().toUpper();
      cboClass->addItem(code + QStringLiteral("  ") + classes->FieldByName(QStringLiteral("CDESC")).AsString(), code);
    }
    if (here) classes->GotoBookmark(here);
    classes->EnableControls();
  });
  // Connected after the filling, because the first item added to an empty box already changes its
  // index and would run the handler too early.
  connect(cboFields, &QComboBox::currentIndexChanged, this, &TfrmEdtRnk::cboFieldsChange);
  connect(cboClass, &QComboBox::currentIndexChanged, this, &TfrmEdtRnk::cboClassChange);
  cboFieldsChange();
}

TfrmEdtRnk::~TfrmEdtRnk() = default;

// An empty box has index -1; taking 0 instead keeps the array lookups in range.
int TfrmEdtRnk::CurrentTable() const { return std::max(0, cboFields->currentIndex()); }

void TfrmEdtRnk::cboFieldsChange() {
  // A correction left in edit on the table shown so far is written before another is shown.
  if (Dataset* shown = fdsMaster->DataSet(); shown && shown->IsEditing() && !Guarded([shown] { shown->Post(); }))
    shown->Cancel();
  const int t = CurrentTable();
  DataSource* ds = dm_->dsRank[std::size_t(t)];
  fdsMaster->SetDataSource(ds);
  DBNavigator1->SetDataSource(ds);
  DBNavigator2->SetDataSource(ds);
  grdDetail->SetDataSource(ds);
  grdDetail->SetColumns({{QStringLiteral("SEQNO"), 6, QStringLiteral("No."), true},
                         {QStringLiteral("StuName"), 40, QStringLiteral("Student Name"), true},
                         {QStringLiteral("StuCName"), 12, QStringLiteral("(Chinese)"), true},
                         {QStringLiteral("MARK"), 7, QStringLiteral("Marks"), true},
                         {QStringLiteral("CLSRANK"), 7, QStringLiteral("Class#"), false},
                         {QStringLiteral("STDRANK"), 7, QStringLiteral("Std.#"), false}});
  // The index of a class already chosen does not change, so no signal comes and the filter of the
  // new table is set by a direct call.
  if (cboClass->currentIndex() > 0) {
    cboClassChange();
    return;
  }
  QString current;
  if (main_.tblClass->Active() && !main_.tblClass->IsEmpty())
    current = main_.tblClass->FieldByName(QStringLiteral("CODE")).AsString().toUpper();
  // Without a match above 0 the box stays on entry 0, which sends no signal either, hence the
  // direct call in the else branch.
  const int i = cboClass->findData(current);
  if (i > 0)
    cboClass->setCurrentIndex(i);  // applies it
  else
    cboClassChange();
}

void TfrmEdtRnk::cboClassChange() {
  const QString cls = cboClass->currentData().toString();
  const int t = CurrentTable();
  Guarded([&] {
    Dataset* ds = dm_->tblRank[std::size_t(t)];
    // Posted before the filter changes which rows are shown; when the post fails, the filter line
    // is not reached.
    if (ds->IsEditing()) ds->Post();
    dm_->FilterRankTable(t, cls);
  });
}

void TfrmEdtRnk::closeEvent(QCloseEvent* e) {
  TfrmRecord::closeEvent(e);
  // The base class may refuse the close, so the tables are closed only once the event is accepted.
  if (e->isAccepted()) Guarded([this] { dm_->CloseRankTables(); });
}
