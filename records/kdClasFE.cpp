/*
 * Shows the classes in one grid where form teachers and monitors are changed directly in the class
 * table owned by TdmClass. Opening the window opens that table and wraps its scroll handler, so
 * that moving to another class first reopens its students and then rebuilds the monitor lists.
 * Closing writes a pending row and closes the table, and the destructor puts the scroll handler
 * back. The module is borrowed, so alive_ is tested wherever it may already have gone.
 */
#include "kdClasFE.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "framework/kvMainDm.h"
#include "platform/data/SqlDataset.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DBNavigator.h"
#include "platform/widgets/DataLink.h"
#include "platform/widgets/Tag.h"
#include "records/kdClasDm.h"

using namespace qv::widgets;

namespace {
// Copies the CODE column behind a blank entry that lets a cell be cleared. Reading moves the
// dataset's cursor, so the former place is restored through a bookmark where it is still valid.
QStringList Codes(Dataset* ds) {
  QStringList out{QString()};
  if (!ds || !ds->Active()) return out;
  const Dataset::Bookmark b = ds->GetBookmark();
  for (ds->First(); !ds->Eof(); ds->Next()) out << ds->FieldValue(QStringLiteral("CODE")).toString();
  if (b && ds->BookmarkValid(b)) ds->GotoBookmark(b);
  return out;
}
}  // namespace

// dm_ and alive_ refer to the same module; the reference cannot tell when the module is destroyed,
// which is what alive_ is for.
TfrmClsFE::TfrmClsFE(TdmClass& dm, QWidget* owner) : Tfrm(owner), dm_(dm), alive_(&dm) {
  setObjectName(QStringLiteral("frmClsFE"));
  setWindowTitle(QStringLiteral("Class Fast Edit"));
  SetPosition(TPosition::poScreenCenter);
  resize(1100, 500);

  DBNavigator1 = new DBNavigator(this);
  DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
  DBNavigator1->SetVisibleButtons({NavBtn::nbEdit, NavBtn::nbPost, NavBtn::nbCancel, NavBtn::nbRefresh});
  DBNavigator2 = new DBNavigator(this);
  DBNavigator2->setObjectName(QStringLiteral("DBNavigator2"));
  DBNavigator2->SetVisibleButtons({NavBtn::nbFirst, NavBtn::nbPrior, NavBtn::nbNext, NavBtn::nbLast});
  btnClose = new QPushButton(QStringLiteral("Close"), this);
  btnClose->setObjectName(QStringLiteral("btnClose"));
  grdClass = new DBGrid(this);
  grdClass->setObjectName(QStringLiteral("grdClass"));
  grdClass->EnterMovesCells = true;
  // Classes are neither added nor deleted here, because this table bypasses the document's rules,
  // such as the check for students before a delete. The navigator buttons above leave out both
  // actions too.
  grdClass->AllowInsert = false;
  grdClass->AllowDelete = false;
  SetTag(grdClass, 99);

  auto* bar = new QHBoxLayout;
  bar->addWidget(DBNavigator1);
  bar->addWidget(DBNavigator2);
  bar->addStretch();
  bar->addWidget(btnClose);
  auto* lay = new QVBoxLayout(this);
  lay->addLayout(bar);
  lay->addWidget(grdClass, 1);
  connect(btnClose, &QPushButton::clicked, this, &QWidget::close);

  // The class table opens here and closes with the window.
  Guarded([this] { dm_.tblClass->Open(); });
  for (DBNavigator* n : {DBNavigator1, DBNavigator2}) n->SetDataSource(dm_.dsClass);
  grdClass->SetDataSource(dm_.dsClass);
  grdClass->SetColumns({{QStringLiteral("CODE"), 6, QStringLiteral("Class"), true},
                        {QStringLiteral("SESSION"), 2, QStringLiteral("S"), true},
                        {QStringLiteral("FORMTCH"), 12, QStringLiteral("Form Tch.")},
                        {QStringLiteral("TchName"), 22, QStringLiteral("Teacher Name"), true},
                        {QStringLiteral("MONITOR"), 12, QStringLiteral("Monitor 1")},
                        {QStringLiteral("StuName"), 22, QStringLiteral("Monitor Name 1"), true},
                        {QStringLiteral("MONITOR2"), 12, QStringLiteral("Monitor 2")},
                        {QStringLiteral("StuName2"), 22, QStringLiteral("Monitor Name 2"), true}});
  grdClass->SetFixedCols(2);
  // The teacher codes come from the dataset behind the name lookup, so a code offered here also
  // finds its name. One list serves all rows and is filled once.
  grdClass->SetComboItems(QStringLiteral("FORMTCH"),
                          Codes(dm_.tblClass->FieldByName(QStringLiteral("TchName")).LookupDataSet));
  // The monitor lists follow the scrolled class (whose students the module has just opened).
  savedScroll_ = dm_.tblClass->AfterScroll;
  // The saved handler must run first: it reopens sqlStu for the new class, and monitorItems would
  // otherwise list the students of the class just left.
  dm_.tblClass->AfterScroll = [this](Dataset& ds) {
    if (savedScroll_) savedScroll_(ds);
    monitorItems();
  };
  // The table was opened before the handler above was installed, so the lists for the first row
  // are filled by hand.
  monitorItems();
  NavHotKey()->SetDbNavigator(DBNavigator1);
  NavHotKey()->LoadUserRights(Connection());
}

// The installed handler captures this window, while the module and its table can outlive it; a
// later scroll would call into a destroyed object if the saved handler were not put back.
TfrmClsFE::~TfrmClsFE() {
  // The class window's module may have gone first (both belong to that window).
  if (alive_) dm_.tblClass->AfterScroll = savedScroll_;
}

// Both monitor columns offer the same students, read once from the query that follows the current
// class.
void TfrmClsFE::monitorItems() {
  const QStringList students = Codes(dm_.sqlStu);
  grdClass->SetComboItems(QStringLiteral("MONITOR"), students);
  grdClass->SetComboItems(QStringLiteral("MONITOR2"), students);
}

DbConnection* TfrmClsFE::Connection() const { return alive_ ? dm_.Connection() : nullptr; }

// With the module gone there is nothing to write or close. Otherwise the pending row is settled
// before the table is closed; if that fails, Guarded returns false and the close is refused with
// the table still open.
void TfrmClsFE::closeEvent(QCloseEvent* e) {
  // A row still being changed is written first; a refused one keeps the window open.
  if (!alive_) return Tfrm::closeEvent(e);
  if (!Guarded([this] { dm_.tblClass->CheckBrowseMode(); })) {
    e->ignore();
    return;
  }
  dm_.tblClass->Close();
  Tfrm::closeEvent(e);
}
