/*
 * Runs the intake window over a single student table, shown at once in a side list, a detail page
 * and a fast-edit grid. The constructor builds the controls, FormCreate follows, and after it the
 * data module is in use. Choosing a class or finding a student ends in cboKelasChange, which
 * filters, rereads and recounts. SetEditMode closes the controls that could move away from a row
 * being edited. Renumbering seats and re-assigning IDs are confirmed here and carried out by the
 * data module.
 */
#include "platform/db/Connection.h"
#include "kdNew.h"

#include <QActionGroup>
#include <QApplication>
#include <QEvent>
#include <tuple>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "framework/FieldBinding.h"
#include "framework/FormFuc.h"
#include "framework/LookCbo.h"
#include "framework/LookCboDlg.h"
#include "framework/PhotoBox.h"
#include "framework/Translat.h"
#include "framework/kvMainDm.h"
#include "platform/core/Errors.h"
#include "platform/widgets/BusyCursor.h"
#include "platform/widgets/DBEdits.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DBNavigator.h"
#include "platform/widgets/DataLink.h"
#include "platform/widgets/MsgDlg.h"
#include "platform/widgets/PictureMask.h"
#include "platform/widgets/Tag.h"
#include "records/StuParentPanel.h"
#include "records/kdStu.h"
#include "shell/FormRegistry.h"
#include "platform/widgets/Translatable.h"

using namespace qv::widgets;

namespace {

// The student window's column sets the intake offers (by caption, in this order) and the
// intake's own columns they gain.
const char* const kIntakeSets[] = {"Contact", "Personal", "OKU", "Sport Group", "Class", "Seq No."};

// Keeps the order of the set. RELATIVE is hung on BLOODTYPE, so it appears only in a set that has
// that column, and only when the intake table has BLOODTYPE too.
QList<DBGrid::Column> IntakeColumns(const TStuColumnSet& set, const Dataset& table) {
  QList<DBGrid::Column> cols;
  for (const DBGrid::Column& c : set.columns) {
    if (!table.FindField(c.field)) continue;  // a student column the intake does not keep
    cols << c;
    if (c.field == QLatin1String("BLOODTYPE")) cols << DBGrid::Column{"RELATIVE", 8, "Bro/Sis"};
  }
  return cols;
}

// Answers a pointer into the student window's own list, or null for an unknown caption.
// mniPersonalClick compares such pointers to recognise a set.
const TStuColumnSet* FindSet(const char* caption) {
  for (const TStuColumnSet& s : StudentColumnSets())
    if (QLatin1String(s.caption) == QLatin1String(caption)) return &s;
  return nullptr;
}

// A code cell typed through the lookup control over its code table; a code the table lacks is
// refused with "Code <code> Not Found !".
DBGrid::CellEditor CodeCell(const QString& field, Dataset* table, const QString& descField, const QString& caption) {
  // The function below runs later, when a cell is edited, so it holds its own copies of the
  // arguments. The QPointer turns null if the table is destroyed in the meantime, where a plain
  // pointer would dangle.
  QPointer<Dataset> lookup(table);
  return LookupCellEditor(
      [=](QWidget* parent) {
        auto* c = new TLookupCombo(parent);
        c->setObjectName(QStringLiteral("cbo") + field + QStringLiteral("FE"));
        c->SetLookupTable(lookup);
        c->LookupField = QStringLiteral("Code");
        c->Caption = caption;
        c->Selected = {{QStringLiteral("Code"), 10, QStringLiteral("Code")}, {descField, 30, QStringLiteral("Description")}};
        c->NotFoundLabel = QStringLiteral("Code");
        c->UnboundDisplayLabel = QStringLiteral("Code");
        c->Edit()->setValidator(new PictureValidator(QStringLiteral("*!"), c->Edit()));
        return c;
      },
      true);
}

}  // namespace

// The order is that of kIntakeSets. A caption the student window has no set for is left out, so
// the menu offers only sets that can be shown.
QList<std::pair<int, QString>> TfrmNew::ColumnSetCaptions() {
  QList<std::pair<int, QString>> out;
  for (const char* caption : kIntakeSets)
    if (const TStuColumnSet* s = FindSet(caption)) out.append({s->tag, QString::fromLatin1(caption)});
  return out;
}

// The order matters: all controls are built before FormCreate, because CreateDataModule binds
// them, and whatever reads dm_ directly comes after it.
TfrmNew::TfrmNew(TdmMain& main, QWidget* owner) : TfrmDB(owner), main_(main) {
  setObjectName(QStringLiteral("frmNew"));
  setWindowTitle(QStringLiteral("New Student Maintenance"));

  // Toolbar: the class, its description, the counts and the re-assignment.
  cboKelas = new QComboBox(Panel1);
  cboKelas->setObjectName(QStringLiteral("cboKelas"));
  edtCDesc = new DBEdit(Panel1);
  edtCDesc->setObjectName(QStringLiteral("edtCDesc"));
  edtCDesc->setReadOnly(true);
  edtTotStu = new QLineEdit(Panel1);
  edtTotStu->setObjectName(QStringLiteral("edtTotStu"));
  edtTotStu->setReadOnly(true);
  edtTotStu->setMaximumWidth(50);
  sBtnStuID = new QToolButton(Panel1);
  sBtnStuID->setObjectName(QStringLiteral("sBtnStuID"));
  sBtnStuID->setText(QStringLiteral("ID"));
  sBtnStuID->setToolTip(QStringLiteral("Re-assign Student ID and Seq No."));
  if (auto* bar = qobject_cast<QHBoxLayout*>(Panel1->layout())) {
    // Each insertion moves the place on by one, so the controls stand in the order written and the
    // stretch stays last. With six items in the bar they go in from index 5.
    int at = bar->count() - 1;  // before the stretch
    bar->insertWidget(at++, new QLabel(QStringLiteral("Class"), Panel1));
    bar->insertWidget(at++, cboKelas);
    bar->insertWidget(at++, edtCDesc);
    bar->insertWidget(at++, edtTotStu);
    bar->insertWidget(at++, sBtnStuID);
  }

  // The side list, left of the page control.
  Panel7 = new QWidget(this);
  Panel7->setObjectName(QStringLiteral("Panel7"));
  auto* side = new QVBoxLayout(Panel7);
  grdStuList = new DBGrid(Panel7);
  grdStuList->setObjectName(QStringLiteral("grdStuList"));
  grdStuList->SetEditing(false);
  grdStuList->AllowInsert = false;
  grdStuList->AllowDelete = false;
  edtTotal = new QLineEdit(Panel7);
  edtTotal->setObjectName(QStringLiteral("edtTotal"));
  edtTotal->setReadOnly(true);
  side->addWidget(grdStuList, 1);
  side->addWidget(edtTotal);
  Panel7->setMaximumWidth(220);
  if (auto* lay = qobject_cast<QVBoxLayout*>(layout())) {
    // The page control is taken out of the window's vertical layout and put back in a row beside
    // the side list. Its stretch of 1 gives it the spare width, while the list stays within 220.
    lay->removeWidget(PageControl1);
    auto* h = new QHBoxLayout;
    h->addWidget(Panel7);
    h->addWidget(PageControl1, 1);
    lay->addLayout(h, 1);
  }

  BuildDetail();
  BuildFastEdit();
  parentPanel_ = std::make_unique<TStuParentPanel>(this, PageControl1);

  connect(cboKelas, &QComboBox::currentIndexChanged, this, [this] { Guarded([this] { cboKelasChange(); }); });
  // The base window's search handler is taken off first; left connected, it would run on the same
  // click as the intake's own search.
  disconnect(sBtnSearch, &QToolButton::clicked, this, &TfrmDB::sBtnSearchClick);
  connect(sBtnSearch, &QToolButton::clicked, this, [this] { Guarded([this] { sBtnNewSearchClick(); }); });
  NavHotKey()->OnPrint = [this] { sBtnPrintClick(); };
  connect(sBtnStuID, &QToolButton::clicked, this, [this] { Guarded([this] { sBtnStuIDClick(); }); });
  connect(grdStuList, &QAbstractItemView::doubleClicked, this, [this] { grdListDblClick(); });
  // Leaving the fast-edit grid posts the row being edited there.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
    // The signal covers the whole application. A missing widget means the focus came from or went
    // to outside it, and another window or an open modal dialog does not count as leaving the
    // grid, so the row stays in edit.
    if (!dm_ || !old || !now || now->window() != this || QApplication::activeModalWidget()) return;
    // An in-place cell editor is a child of the grid, so moving between the grid and its editor is
    // not leaving.
    const auto inGrid = [this](const QWidget* w) { return w == grdFastEdit || grdFastEdit->isAncestorOf(w); };
    if (inGrid(old) && !inGrid(now)) PostLeavingGrid(grdFastEdit, dm_->tblStu, posting_);
  });

  FormCreate();

  sBtnStuID->setEnabled(mayReassign());
  PageControl1Change();
  // Starts with the first set on offer. If there were none, value(0) would give a default pair and
  // mniPersonalClick would find no set and return.
  mniPersonalClick(ColumnSetCaptions().value(0).first);
  rows_.Setup(main_);
  FillFastEditEditors();
  // The open classes of the intake's standard; "-" when there is none. The first is chosen.
  {
    // Filling the box would raise currentIndexChanged by itself. With the signals blocked, the
    // call at the end of the constructor applies the class exactly once.
    const QSignalBlocker block(cboKelas);
    QStringList classes = dm_->IntakeClasses();
    // The student's class box gets the list before "-" is added, so the placeholder can be picked
    // in the toolbar but not as a class.
    cboClassNew->SetItems(classes);
    if (classes.isEmpty()) classes << QStringLiteral("-");
    cboKelas->addItems(classes);
    cboKelas->setCurrentIndex(0);
  }
  Guarded([this] { cboKelasChange(); });
}

// The panel is detached and the handlers are cleared while the data module still lives, so its
// deletion cannot call back into them. The null pointer then turns away the callbacks that test
// dm_ while the rest of the window is taken down.
TfrmNew::~TfrmNew() {
  parentPanel_->Detach();
  fdsMaster->OnDataChange = {};
  fdsMaster->OnStateChange = {};
  imgStu->SetDataSource(nullptr, {});
  delete dm_;
  dm_ = nullptr;
}

// False as long as there is no data module, so it can be asked at any time.
bool TfrmNew::mayReassign() const { return dm_ && dm_->MayReassign(); }

// ---------------------------------------------------------------- building

void TfrmNew::BuildDetail() {
  // The controls get only their field names here. They are tied to the data sources later, when
  // CreateDataModule calls BindFields.
  auto* top = new QGridLayout(Panel2);
  auto* left = new QFormLayout;
  auto* right = new QFormLayout;
  top->addLayout(left, 0, 0);
  top->addLayout(right, 0, 1);
  rows_.Add(left, {{"Student ID", "CODE", TRowKind::Edit, "*!", 10},
                   {"Name (B.Mal)", "NAME", TRowKind::Edit, "*!"},
                   {"Name (Chinese)", "CNAME"},
                   {"Sex", "SEX", TRowKind::Fixed, "Lelaki=M;Perempuan=F"},
                   {"I/C No.", "ICNO", TRowKind::Edit, "*[&,#,;#,;&]"},
                   {"Birth Certificate No.", "BCERT", TRowKind::Edit, "*[&,#,;/]"},
                   {"Date of Birth", "BDATE", TRowKind::Date}});
  // The ID is typed only in a new row (the post moves it past IDs students hold).
  SetTag(findChild<QWidget*>(QStringLiteral("edtCODE")), 1);
  // These edits are found by object name, so the rows must have been added before.
  SetTag(findChild<QWidget*>(QStringLiteral("edtNAME")), -2);
  cboClassNew = Bound(new DBComboBox, "CLASS");
  cboClassNew->setObjectName(QStringLiteral("cboCLASS"));
  right->addRow(QStringLiteral("Class"), cboClassNew);
  rows_.Add(right, {{"Religion", "RELIGION", TRowKind::List},
                    {"Race", "RACE", TRowKind::List},
                    {"Nationality", "NATION", TRowKind::List},
                    {"Place of Birth", "BAREA", TRowKind::Edit, "*!"},
                    {"Seq No.", "SEQNO", TRowKind::ReadOnly},
                    {"Country", "COUNTRY", TRowKind::Lookup, "CountryDesc", 3}});
  imgStu = new TPhotoBox(QStringLiteral("imgStu"), {110, 130}, Panel2);
  imgStu->DialogTitle = QStringLiteral("Editing Student Image");
  top->addWidget(imgStu, 0, 2);
  top->setColumnStretch(0, 1);
  top->setColumnStretch(1, 1);

  PageControl2 = new QTabWidget(tsDetail);
  PageControl2->setObjectName(QStringLiteral("PageControl2"));
  tsDetail->layout()->addWidget(PageControl2);
  rows_.Page(PageControl2, QStringLiteral("Contact Info."),
             {{"Address", "HADDR1", TRowKind::Edit, "*!"},
              {"", "HADDR2", TRowKind::Edit, "*!"},
              {"", "HADDR3", TRowKind::Edit, "*!"},
              {"Poscode", "POSCOD", TRowKind::Edit, "#####"},
              {"Town", "DISTRICT", TRowKind::Edit, "*!"},
              {"Tel No.", "HTEL", TRowKind::Edit, "*[&,#,;#,;&]"},
              {"State", "STATE", TRowKind::Lookup, "StateDesc"}});
  rows_.Page(PageControl2, QStringLiteral("Personal Info."),
             {{"Distance", "DISTANCE", TRowKind::Fixed, "< 1.0 km=0;1.0 to < 2.0 km=1;>= 2.0 km=2"},
              {"Distance house from school (KM)", "DISTCEKM", TRowKind::Number},
              {"OKU", "OKU", TRowKind::Check},
              {"Health Information", "HEALTHREM", TRowKind::Lookup, "SickDesc", 4},
              {"OKU Card No.", "OKUCARD"},
              {"OKU Category", "OKUCAT", TRowKind::List},
              {"Blood Type", "BLOODTYPE", TRowKind::List},
              {"Starting Date", "REGDATE", TRowKind::Date},
              {"Starting Std.", "REGSTD"},
              {"Sport Group", "SGROUP", TRowKind::List},
              {"Brother/Sister in the school", "RELATIVE", TRowKind::Check},
              {"Position in house", "CHILDNO", TRowKind::Number},
              {"Orphan", "YATIM", TRowKind::Check}});
  {
    QWidget* page = rows_.Page(PageControl2, QStringLiteral("Family Info."), {}, 99);
    // The page is asked for without rows, because each parent needs a line of its own: I/C lookup,
    // two names and a button.
    auto* form = page->findChild<QFormLayout*>();
    int which = 0;
    // The order father, mother, guardian is relied on elsewhere: which is the number given to
    // parentPanel_->Open, and ics_ must run parallel to icFields in CreateDataModule.
    for (const auto& [caption, field, prefix] : {std::tuple{"Father I/C No.", "FICNO", "F"}, std::tuple{"Mother I/C No.", "MICNO", "M"},
                                                 std::tuple{"Guardian I/C No.", "GICNO", "G"}}) {
      auto* row = new QWidget;
      auto* h = new QHBoxLayout(row);
      h->setContentsMargins(0, 0, 0, 0);
      auto* ic = Bound(new TLookupComboDlg(row), field);
      ic->setObjectName(QStringLiteral("cbo") + QString::fromLatin1(field));
      h->addWidget(ic, 2);
      // The prefix "F" gives the fields FName and FCName. Both are for reading only and are
      // skipped by the focus; the first gets three parts of the width, the second one.
      for (const QString& n : {QString::fromLatin1(prefix) + QStringLiteral("Name"), QString::fromLatin1(prefix) + QStringLiteral("CName")}) {
        auto* name = new DBEdit(row);
        SetBoundField(name, n);
        name->setObjectName(QStringLiteral("edt") + n);
        name->setReadOnly(true);
        name->setFocusPolicy(Qt::NoFocus);
        SetTag(name, 99);
        h->addWidget(name, n.endsWith(QLatin1String("CName")) ? 1 : 3);
      }
      auto* details = new QPushButton(QStringLiteral("Details"), row);
      static const char* const names[] = {"bBtnFather", "bBtnMother", "bBtnGuardian"};
      details->setObjectName(QString::fromLatin1(names[which]));
      // The number is captured by value, since which goes on counting after this button is
      // connected.
      connect(details, &QPushButton::clicked, this, [this, which] { Guarded([this, which] { parentPanel_->Open(which); }); });
      h->addWidget(details);
      form->addRow(QString::fromLatin1(caption), row);
      ics_ << ic;
      // Everything put in familyEdits_ is switched on and off by SetEditMode.
      familyEdits_ << ic;
      ++which;
    }
    // The school's guardian types, as Student Maintenance and Student History offer them.
    familyEdits_ << rows_.Add(form, {{"Guardian Type", "GUARDTYPE", TRowKind::List}});
    familyEdits_ << rows_.Add(form, {{"Parent Income", "INCOME", TRowKind::Number}});
  }
  rows_.Page(PageControl2, QStringLiteral("Remarks"), {{"Remarks", "REMARK", TRowKind::Memo}}, 99);
}

// Adds the grid page and its menu. The grid changes existing students only: rows can be neither
// added nor deleted in it.
void TfrmNew::BuildFastEdit() {
  tsFastEdit = new QWidget;
  tsFastEdit->setObjectName(QStringLiteral("tsFastEdit"));
  auto* v = new QVBoxLayout(tsFastEdit);
  auto* h = new QHBoxLayout;
  btnColumnSets = new QToolButton(tsFastEdit);
  btnColumnSets->setObjectName(QStringLiteral("btnColumnSets"));
  btnColumnSets->setText(QStringLiteral("..."));
  h->addWidget(btnColumnSets);
  h->addStretch();
  v->addLayout(h);
  grdFastEdit = new DBGrid(tsFastEdit);
  grdFastEdit->setObjectName(QStringLiteral("grdFastEdit"));
  grdFastEdit->EnterMovesCells = true;
  grdFastEdit->AllowInsert = false;
  grdFastEdit->AllowDelete = false;
  SetTag(grdFastEdit, 99);
  v->addWidget(grdFastEdit, 1);
  PageControl1->addTab(tsFastEdit, QStringLiteral("Fast Edit"));

  mnuNewFE = new QMenu(this);
  mnuNewFE->setObjectName(QStringLiteral("mnuNewFE"));
  auto* group = new QActionGroup(mnuNewFE);
  for (const auto& [tag, caption] : ColumnSetCaptions()) {
    QAction* a = mnuNewFE->addAction(caption);
    a->setCheckable(true);
    a->setData(tag);
    group->addAction(a);
    setActions_ << a;
    connect(a, &QAction::triggered, this, [this, tag] { Guarded([this, tag] { mniPersonalClick(tag); }); });
    // Kept so that PageControl1Change can hide this one entry.
    if (caption == QLatin1String("Seq No.")) mniSeqNo_ = a;
  }
  mnuSortBy = mnuNewFE->addMenu(QStringLiteral("- Sort By"));
  mnuSortBy->setObjectName(QStringLiteral("mnuSortBy"));
  // The position in this list is the number passed to mniStuNameClick and on to SortSeats. It must
  // keep the order of the captions there, or the question would name another sorting than the one
  // carried out.
  const QStringList sorts{QStringLiteral("Student Name"), QStringLiteral("Student ID"), QStringLiteral("L->P; Student Name"),
                          QStringLiteral("P->L; Student Name"), QStringLiteral("L->P; Student ID"), QStringLiteral("P->L; Student ID")};
  for (int i = 0; i < sorts.size(); ++i)
    connect(mnuSortBy->addAction(sorts[i]), &QAction::triggered, this, [this, i] { Guarded([this, i] { mniStuNameClick(i); }); });
  // Hidden at first; mniPersonalClick shows it for a privileged user while the Seq No. set is
  // chosen.
  mnuSortBy->menuAction()->setVisible(false);
  connect(mnuNewFE->addAction(QStringLiteral("Refresh")), &QAction::triggered, this, [this] { Guarded([this] { mniRefreshClick(); }); });
  connect(btnColumnSets, &QToolButton::clicked, this,
          [this] { mnuNewFE->popup(btnColumnSets->mapToGlobal(QPoint(0, btnColumnSets->height()))); });
}

// Editors and masks are given once by field name. Changing the column set later does not give them
// again, so the fields of every set are covered here, whichever set is showing.
void TfrmNew::FillFastEditEditors() {
  grdFastEdit->SetCellEditor(QStringLiteral("STATE"), CodeCell(QStringLiteral("STATE"), main_.tblState, QStringLiteral("Description"),
                                                               QStringLiteral("Lookup State")));
  grdFastEdit->SetCellEditor(QStringLiteral("HEALTHREM"), CodeCell(QStringLiteral("HEALTHREM"), main_.tblSick,
                                                                   QStringLiteral("Description"), QStringLiteral("Lookup Health Info.")));
  grdFastEdit->SetCellEditor(QStringLiteral("CLASS"),
                             CodeCell(QStringLiteral("CLASS"), main_.tblClass, QStringLiteral("CDesc"), QStringLiteral("Lookup Class")));
  for (const auto& [field, table] : {std::pair{"BLOODTYPE", main_.tblBloodT}, std::pair{"OKUCAT", main_.tblOKUCat},
                                     std::pair{"SGROUP", main_.tblSportGrp}})
    grdFastEdit->SetCellEditor(QString::fromLatin1(field), CodeCell(QString::fromLatin1(field), table, QStringLiteral("Description"),
                                                                    QStringLiteral("Lookup ") + QString::fromLatin1(field)));
  for (const char* b : {"RELATIVE", "YATIM", "OKU"}) grdFastEdit->SetCheckBoxField(QString::fromLatin1(b), 1, 0);
  for (const char* m : {"HADDR1", "HADDR2", "HADDR3", "DISTRICT", "HTEL"}) grdFastEdit->SetPictureMask(QString::fromLatin1(m), QStringLiteral("*!"));
  grdFastEdit->SetPictureMask(QStringLiteral("POSCOD"), QStringLiteral("#####"));
  grdFastEdit->SetPictureMask(QStringLiteral("SEQNO"), QStringLiteral("#[#]"));
}

void TfrmNew::CreateDataModule() {
  dm_ = new TdmNew(main_, this);
  // The toolbar, side list, grid, detail controls and photo all take dsStu as their source, so
  // they follow the same current student.
  SetMasterSource(dm_->dsStu);
  grdStuList->SetDataSource(dm_->dsStu);
  grdStuList->SetColumns({{"SEQNO", 5, "No."}, {"CNAME", 12, "Name"}});
  // The table is asked for on each call and not stored, so the list gets null once the destructor
  // has cleared dm_.
  ListPupilsByName(grdStuList, [this]() -> Dataset* { return dm_ ? dm_->tblStu : nullptr; });
  grdList->SetColumns({{"CODE", 12, "Student ID"}, {"NAME", 55, "Student Name"}, {"SEX", 10, "Sex"}});
  grdFastEdit->SetDataSource(dm_->dsStu);
  edtCDesc->Link().SetDataSource(dm_->dsStu);
  edtCDesc->Link().SetDataField(QStringLiteral("ClassDesc"));
  // Ties the controls by the field names they were given in BuildDetail, which therefore has to
  // run first.
  BindFields(this, dm_->dsStu, {{QStringLiteral("parent"), dm_->dsParent}});
  for (TLookupComboDlg* c : ics_) {
    c->SetLookupTable(main_.sqlParent);
    c->LookupField = QStringLiteral("IcNo");
    c->Caption = QStringLiteral("Lookup Parent");
    c->Selected = {{QStringLiteral("ICNo"), 17, QStringLiteral("I/C No.")}, {QStringLiteral("Name"), 40, QStringLiteral("Name-(B.Mal)")},
                   {QStringLiteral("CName"), 12, QStringLiteral("Name-(B.Cina)")}};
  }
  imgStu->SetDataSource(dm_->dsStu, QStringLiteral("CODE"));
  dlgLookup->SetLookupTable(dm_->sqlLookup);
  dlgLookup->Selected = {{QStringLiteral("Code"), 12, QStringLiteral("Code")}, {QStringLiteral("Name"), 35, QStringLiteral("Name-(B.Mal)")},
                         {QStringLiteral("CName"), 14, QStringLiteral("Name-(B.Cina)")}, {QStringLiteral("Class"), 6, QStringLiteral("Class")}};
  // Hands the parent panel what it needs from this window: the tables, the I/C boxes, the controls
  // to disable, the place for the focus afterwards and a test for the detail page.
  TStuParentPanel::TLinks links;
  links.student = dm_->tblStu;
  links.parent = dm_->tblParent;
  links.dsParent = dm_->dsParent;
  links.dsStuList = dm_->dsStuList;
  links.ics = ics_;
  // Must stay in the order in which BuildDetail fills ics_: father, mother, guardian.
  links.icFields = {"FICNO", "MICNO", "GICNO"};
  links.disabled = {PageControl1, cboKelas, DBNavigator1, DBNavigator2, sBtnPrint, sBtnSearch, sBtnClose, sBtnSetRights, Panel7};
  links.focusAfter = findChild<QWidget*>(QStringLiteral("edtNAME"));
  links.detailShowing = [this] { return PageControl1->currentWidget() == tsDetail; };
  parentPanel_->Setup(main_, links);
}

// ---------------------------------------------------------------- class, counts, modes

void TfrmNew::cboKelasChange() {
  const QString cls = qv::widgets::CurrentDesignText(cboKelas);
  // "-" stands for no class and becomes an empty filter. The table is reread after the filter is
  // set and the counts are taken last.
  dm_->SetClassFilter(cls == QLatin1String("-") ? QString() : cls);
  dm_->tblStu->Refresh();
  UpdateCounts();
}

// edtTotStu shows the count of all, edtTotal that of the chosen class. Both are written together
// so they do not drift apart.
void TfrmNew::UpdateCounts() {
  if (!dm_) return;
  edtTotStu->setText(QString::number(dm_->CountAll()));
  edtTotal->setText(QString::number(dm_->CountClass(qv::widgets::CurrentDesignText(cboKelas))));
}

void TfrmNew::SetEditMode(bool editing, DataSetState state) {
  UpdateCounts();
  // The list page gives way to the detail page on any change of mode. Signals are blocked so that
  // the follow-up work runs once, through the direct call below.
  if (PageControl1->currentWidget() == tsList) {
    {
      const QSignalBlocker block(PageControl1);
      PageControl1->setCurrentWidget(tsDetail);
    }
    PageControl1Change();
  }
  if (PageControl1->currentWidget() == tsDetail) {
    EnableTabSheets(PageControl2, editing);
    // The family controls are switched one by one, so this loop leaves the read-only names and the
    // Details buttons beside them alone.
    for (QWidget* w : familyEdits_) w->setEnabled(editing);
    for (auto* m : PageControl2->findChildren<DBMemo*>()) m->setReadOnly(!editing);
    // The side list shares the student table, and picking another student there would move it off
    // the row being edited.
    Panel7->setEnabled(!editing);
  }
  TfrmDB::SetEditMode(editing, state);
  // An edit begun outside the grid hides the Fast Edit page until it ends. One begun in the grid
  // must leave the page alone, or the user would lose the cell he is typing in.
  if (PageControl1->currentWidget() != tsFastEdit) {
    grdFastEdit->setEnabled(!editing);
    PageControl1->setTabVisible(PageControl1->indexOf(tsFastEdit), !editing);
  }
  sBtnStuID->setEnabled(!editing && mayReassign());
}

void TfrmNew::PageControl1Change() {
  // Leaves at once while the data module or the Fast Edit page does not exist yet.
  if (!dm_ || !tsFastEdit) return;
  // Without a class the user is sent back to the detail page. The switch is made with signals
  // blocked, and the lines below then see the detail page as current and enable the navigators.
  if (PageControl1->currentWidget() == tsFastEdit && dm_->ChosenClass().isEmpty()) {
    ShowInfo(QStringLiteral("Fast Edit only allow when Class selected !"));
    const QSignalBlocker block(PageControl1);
    PageControl1->setCurrentWidget(tsDetail);
  }
  DBNavigator1->setEnabled(PageControl1->currentWidget() != tsFastEdit);
  DBNavigator2->setEnabled(DBNavigator1->isEnabled());
  if (PageControl1->currentWidget() == tsFastEdit) {
    // Seq No. is offered to everyone on the first class of the box, and on the other classes only
    // to a privileged user.
    if (mniSeqNo_) mniSeqNo_->setVisible(cboKelas->currentIndex() == 0 || main_.Session.Privileged());
    // Lays out the set chosen last, so leaving the page and coming back keeps the choice.
    mniPersonalClick(columnSet_);
  }
  parentPanel_->ClearFlag();
}

// Only the sets of kIntakeSets are searched; any other tag returns before anything is changed, so
// columnSet_ holds the tag of a set that was found.
void TfrmNew::mniPersonalClick(int tag) {
  const TStuColumnSet* set = nullptr;
  for (const char* caption : kIntakeSets)
    if (const TStuColumnSet* s = FindSet(caption); s && s->tag == tag) set = s;
  if (!set || !dm_) return;
  columnSet_ = tag;
  // ID, name and sex stand in front of every set, so the student can be recognised whichever
  // columns follow.
  QList<DBGrid::Column> cols{{"CODE", 10, "Student ID", true}, {"NAME", 22, "Student Name", true}, {"SEX", 10, "Sex", true}};
  cols += IntakeColumns(*set, *dm_->tblStu);
  grdFastEdit->SetColumns(cols);
  // Has to follow SetColumns, which has just put the English titles in.
  TranslateControl(grdFastEdit);  // the titles in the language of the interface
  grdFastEdit->SetCol(3);
  // The ticks are set here because the method is also called without a menu click, by the
  // constructor and on a change of page.
  for (QAction* a : setActions_) a->setChecked(a->data().toInt() == tag);
  mnuSortBy->menuAction()->setVisible(set == FindSet("Seq No.") && main_.Session.Privileged());
  // The constructor lays the columns out too, so the focus is taken only when the grid's page is
  // showing.
  if (PageControl1->currentWidget() == tsFastEdit) grdFastEdit->setFocus();
}

// ---------------------------------------------------------------- renumbering

void TfrmNew::mniStuNameClick(int tag) {
  // Indexed by the sort number, which must be 0 to 5. Number 2 asks "(Order By L->P; Student
  // Name)".
  static const char* const captions[] = {"Student Name", "Student ID", "L->P; Student Name", "P->L; Student Name",
                                         "L->P; Student ID", "P->L; Student ID"};
  const QString cls = qv::widgets::CurrentDesignText(cboKelas);
  if (MessageDlg(TMsgKind::Information,
                 QStringLiteral("Sorting Student Seq No. for Class ") + cls + QStringLiteral(" ?") + QChar(10) +
                     QStringLiteral("(Order By ") + QString::fromLatin1(captions[tag]) + u')',
                 QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok)
    return;
  {
    // The inner block ends the busy cursor before the completion message is shown, also when the
    // sorting throws.
    BusyCursor busy;
    dm_->SortSeats(cls, tag);  // one transaction: an error changes no seat
  }
  ShowInfo(QStringLiteral("Sorting process completed."));
}

void TfrmNew::mniRefreshClick() { dm_->tblStu->Refresh(); }

void TfrmNew::sBtnStuIDClick() {
  // The question names the order the data module reports for the run, so the user sees what he is
  // agreeing to. Anything but OK leaves the IDs as they are.
  if (MessageDlg(TMsgKind::Information, QStringLiteral("Re-assign Student ID ? (") + dm_->ReassignOrder() + QStringLiteral(" )"),
                 QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok)
    return;
  {
    BusyCursor busy;
    dm_->ReassignIDs();  // one transaction: an error changes no ID
  }
  UpdateCounts();
  ShowInfo(QStringLiteral("Re-assign process completed."));
}

// ---------------------------------------------------------------- search, print, activation

void TfrmNew::sBtnNewSearchClick() {
  // The lookup query is opened by the first search and found open by later ones.
  if (!dm_->sqlLookup->Active()) dm_->sqlLookup->Open();
  if (!dlgLookup->Execute()) return;
  BusyCursor busy;
  // A privileged user searches across all classes, so the filter is lifted before the table is
  // moved to the student picked. For others it stays in force.
  if (main_.Session.Privileged()) dm_->SetClassFilter(QString());
  dlgLookup->Synchronize(*dm_->tblStu);
  if (dm_->tblStu->IsEmpty()) return;
  // Class and ID are copied now, because cboKelasChange sets a new filter and rereads the table,
  // after which the current row may be another. Locate then goes back by the ID.
  const QString cls = dm_->tblStu->FieldValue(QStringLiteral("CLASS")).toString();
  const QString code = dm_->tblStu->FieldValue(QStringLiteral("CODE")).toString();
  {
    // Blocked, so that the class change does not run from the signal as well. The direct call
    // below runs once whether or not the index has changed.
    const QSignalBlocker block(cboKelas);
    if (const int idx = cboKelas->findText(cls); idx >= 0) cboKelas->setCurrentIndex(idx);
  }
  cboKelasChange();
  dm_->tblStu->Locate(QStringLiteral("CODE"), code);
}

void TfrmNew::sBtnPrintClick() {
  Guarded([this] { ShowReportWindow(this, main_, QStringLiteral("repNewStu")); });
}

// The numbers are those BuildDetail gives the Details buttons: 0 father, 1 mother, 2 guardian.
void TfrmNew::bBtnFatherClick() { parentPanel_->Open(0); }
void TfrmNew::bBtnMotherClick() { parentPanel_->Open(1); }
void TfrmNew::bBtnGuardianClick() { parentPanel_->Open(2); }
void TfrmNew::bBtnCloseClick() { parentPanel_->Close(); }

void TfrmNew::changeEvent(QEvent* e) {
  TfrmDB::changeEvent(e);
  // Qt sends this event on losing activation as well as on gaining it; the second test keeps only
  // the gain.
  if (e->type() == QEvent::ActivationChange && isActiveWindow()) Guarded([this] { FormActivate(); });
}

void TfrmNew::FormActivate() {
  // Rereading is skipped while a student or a parent is being edited, since a refresh would get in
  // the way of the open row. The test of dm_ covers activations that arrive before the data module
  // exists.
  if (!dm_ || dm_->tblStu->IsEditing() || dm_->tblParent->IsEditing()) return;
  const DbConnection::Unasked unasked(dm_->Db());  // read again as activated: nothing asked
  dm_->tblStu->Refresh();
  dm_->tblParent->Refresh();
}
