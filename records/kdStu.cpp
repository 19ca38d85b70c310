/*
 * Runs the student window: the class chosen in the tool bar filters one student table, which the
 * side list, the detail pages and the Fast Edit grid all show through dm_->dsStu. Controls are
 * built first with only their field names noted; CreateDataModule() then makes dm_ and binds them,
 * and the code lists and lookups are attached by field or object name. SetEditMode() opens and
 * locks the pages around an edit, and a search switches the class before it finds the student
 * again. Handlers that can run without the module test dm_ first, and the destructor takes the
 * module down before the controls.
 */
#include "kdStu.h"

#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QInputDialog>
#include <QScrollArea>
#include <QTimer>
#include <QSqlQuery>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "platform/widgets/MsgDlg.h"
#include "framework/FormFuc.h"
#include "framework/LookCbo.h"
#include "framework/LookCboDlg.h"
#include "framework/ProgressDlg.h"
#include "framework/SqlFuc.h"
#include "framework/kvCalendar.h"
#include "framework/FieldBinding.h"
#include "framework/PhotoBox.h"
#include "framework/kvMainDm.h"
#include "platform/core/Errors.h"
#include "platform/db/Connection.h"
#include "platform/widgets/BusyCursor.h"
#include "platform/widgets/DBEdits.h"
#include "platform/widgets/DBNavigator.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DataLink.h"
#include "platform/widgets/Tag.h"
#include "records/PrtFields.h"
#include "records/StuParentPanel.h"
#include "shell/FormRegistry.h"
#include "platform/widgets/Translatable.h"

using namespace qv::widgets;

namespace {

// The class an earlier version stored for a student registered while no class was open.
const QString kNoClass = QStringLiteral("-");

// The class's description in the tool bar: as wide as a whole description (20 characters) where
// the bar has room; on a narrow screen it gives way first, so the counts after it stay in sight.
class TClassDescEdit : public DBEdit {
 public:
  using DBEdit::DBEdit;
  QSize sizeHint() const override {
    return {fontMetrics().averageCharWidth() * 20 + 12, DBEdit::sizeHint().height()};
  }
  // The least width the layout may squeeze the field to. With an average character of 7 pixels
  // this is 6 * 7 + 12 = 54 pixels, against 20 * 7 + 12 = 152 wanted by sizeHint().
  QSize minimumSizeHint() const override {
    return {fontMetrics().averageCharWidth() * 6 + 12, DBEdit::minimumSizeHint().height()};
  }
};

// Paints the rows the form names (quit students) in red.
class TRedRowDelegate : public QStyledItemDelegate {
 public:
  TRedRowDelegate(std::function<bool(int)> red, QObject* parent) : QStyledItemDelegate(parent), red_(std::move(red)) {}

 protected:
  // Called for each cell drawn, so red_ has to be quick and must accept whatever row the view asks
  // for. The base runs first because it fills the option from the model and may set the text
  // colour itself. Both palette roles are set, since a selected row is drawn with HighlightedText
  // and would otherwise lose its red.
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    const QColor c = red_(index.row()) ? QColor(Qt::red) : QColor(Qt::black);
    option->palette.setColor(QPalette::Text, c);
    option->palette.setColor(QPalette::HighlightedText, c);
  }

 private:
  std::function<bool(int)> red_;
};

// The rows a grid over the dataset shows: a new row being inserted among them counts.
int ShownRows(const Dataset& ds) { return ds.RecordCount() + (ds.State() == DataSetState::Insert ? 1 : 0); }

}  // namespace

// Fills the gaps of the CNAME column: where a pupil has no Chinese name, the cell shows the NAME
// of the same row. A cell that already has text, or belongs to another column, gets an empty
// answer. The table is asked for through a function at each call, so a module that is not there
// simply yields no name.
void ListPupilsByName(DBGrid* list, std::function<Dataset*()> table) {
  list->CellText = [table = std::move(table)](int row, Field& f, const QString& shown) -> QString {
    if (!shown.trimmed().isEmpty() || f.FieldName().compare(QLatin1String("CNAME"), Qt::CaseInsensitive) != 0) return {};
    Dataset* ds = table();
    Field* name = ds ? ds->FindField(QStringLiteral("NAME")) : nullptr;
    // The bound counts a row being inserted: with 10 records and an insert going on, rows 0 to 10
    // are valid, otherwise 0 to 9.
    return name && row >= 0 && row < ShownRows(*ds) ? ds->RowDisplayText(row, name->Index()) : QString();
  };
}

TfrmStu::TfrmStu(TdmMain& main, QWidget* owner) : TfrmDB(owner), main_(main) {
  setObjectName(QStringLiteral("frmStu"));
  setWindowTitle(QStringLiteral("Student Maintenance"));

  // Toolbar: the class, its description and the two counts.
  auto* bar = qobject_cast<QHBoxLayout*>(Panel1->layout());
  cboKelas = new QComboBox(Panel1);
  cboKelas->setObjectName(QStringLiteral("cboKelas"));
  edtCDesc = new TClassDescEdit(Panel1);
  edtCDesc->setObjectName(QStringLiteral("edtCDesc"));
  edtCDesc->setReadOnly(true);
  edtTotStu = new QLineEdit(Panel1);
  edtTotStu->setObjectName(QStringLiteral("edtTotStu"));
  edtTotStu->setReadOnly(true);
  edtTotStu->setMaximumWidth(50);
  edtTotStu->setToolTip(QStringLiteral("Current students of the school"));
  edtTotal = new QLineEdit(Panel1);
  edtTotal->setObjectName(QStringLiteral("edtTotal"));
  edtTotal->setReadOnly(true);
  edtTotal->setMaximumWidth(50);
  edtTotal->setToolTip(QStringLiteral("Current students of the class chosen"));
  if (bar) {
    // The index grows with each insertion, which keeps the controls in order and the stretch last.
    // In a bar of 4 items the first label goes to index 3 and pushes the stretch to 4.
    int at = bar->count() - 1;  // before the stretch
    bar->insertWidget(at++, new QLabel(QStringLiteral("Class"), Panel1));
    bar->insertWidget(at++, cboKelas);
    // The class's count, then the school's: "4 / 10" reads as four of ten; then the class's
    // description, which gives way first where the bar is narrow.
    bar->insertWidget(at++, edtTotal);
    bar->insertWidget(at++, new QLabel(QStringLiteral("/"), Panel1));
    bar->insertWidget(at++, edtTotStu);
    bar->insertWidget(at++, edtCDesc);
  }

  // The side list, left of the page control.
  Panel7 = new QWidget(this);
  Panel7->setObjectName(QStringLiteral("Panel7"));
  grdStuList = new DBGrid(Panel7);
  grdStuList->setObjectName(QStringLiteral("grdStuList"));
  grdStuList->SetEditing(false);
  grdStuList->AllowInsert = false;
  grdStuList->AllowDelete = false;
  (new QVBoxLayout(Panel7))->addWidget(grdStuList);
  Panel7->setMaximumWidth(220);
  grdStuList->setItemDelegate(new TRedRowDelegate([this](int row) { return grdStuListCalcCellColors(row); }, grdStuList));
  // The pages are taken out of the vertical layout and put back beside the side list in a
  // horizontal one. Stretch 1 gives them the spare width, while the list stops at 220 pixels.
  if (auto* lay = qobject_cast<QVBoxLayout*>(layout())) {
    lay->removeWidget(PageControl1);
    auto* h = new QHBoxLayout;
    h->addWidget(Panel7);
    h->addWidget(PageControl1, 1);
    lay->addLayout(h, 1);
  }

  BuildDetail();
  BuildFastEdit();
  parentPanel_ = std::make_unique<TStuParentPanel>(this, PageControl1);
  connect(parentPanel_->grdStu, &QAbstractItemView::doubleClicked, this, [this] { Guarded([this] { grdStuDblClick(); }); });

  connect(cboKelas, &QComboBox::currentIndexChanged, this, [this] { Guarded([this] { cboKelasChange(); }); });
  // The base class's search must be cut off first; otherwise one click would run both searches.
  disconnect(sBtnSearch, &QToolButton::clicked, this, &TfrmDB::sBtnSearchClick);
  connect(sBtnSearch, &QToolButton::clicked, this, [this] { sBtnStuSearchClick(); });
  NavHotKey()->OnPrint = [this] { sBtnPrintClick(); };
  connect(grdStuList, &QAbstractItemView::doubleClicked, this, [this] { grdListDblClick(); });

  // Controls come before this call, and what needs the data module after it: secuChk() reads the
  // module's settings, and FillClassList() ends in cboKelasChange(), which uses dm_ without
  // testing it.
  FormCreate();

  PageControl1Change();
  mniPersonalClick(0);
  mniClass_->setVisible(privileged());
  // The quit year is for privileged users, or for others when the class check is 1 and the work
  // date lies in January: 15 January shows it, 1 February hides it. Label and field must be
  // switched together.
  const bool showGYear = privileged() || (secuChk() == 1 && main_.Session.WorkDate.month() == 1);
  lblGYear->setVisible(showGYear);
  edtGYear->setVisible(showGYear);
  edtTDate->setEnabled(privileged());
  FillClassList();
  FillCodeLists();
}

TfrmStu::~TfrmStu() {
  deleteProgress_.reset();  // it clears the module's callback
  // The module goes first, while the controls that listen to it still exist, and unheard.
  parentPanel_->Detach();
  // The handlers are emptied before the module is deleted, because closing its tables may signal a
  // change, and fdsMasterDataChange() would then work on a module half gone.
  fdsMaster->OnDataChange = {};
  fdsMaster->OnStateChange = {};
  imgStu->SetDataSource(nullptr, {});
  // The window is the module's owner and would otherwise delete it only in the base destructors,
  // after this class's members are gone. The null set next lets handlers that test dm_ step aside
  // while the controls are taken down.
  delete dm_;
  dm_ = nullptr;
}

// A pupil counts as quit when QDATE is later than 1 January 1900. A null date is invalid and stays
// black, and so does 1900-01-01 itself, while 1900-01-02 is red. The view may paint at moments
// when the table is closed or has just shrunk, hence the checks on Active() and on the row.
bool TfrmStu::grdStuListCalcCellColors(int row) const {
  if (!dm_ || !dm_->tblStu->Active() || row < 0 || row >= ShownRows(*dm_->tblStu)) return false;
  const QDate q = dm_->tblStu->RowValue(row, dm_->tblStu->FieldByName(QStringLiteral("QDATE")).Index()).toDate();
  return q.isValid() && q > QDate(1900, 1, 1);
}

bool TfrmStu::privileged() const { return main_.Session.Privileged(); }

// The class check of the school's settings, as the data module read them.
int TfrmStu::secuChk() const { return dm_ ? dm_->Settings().SecuChk : 0; }

// Makes the module and attaches the controls to it. It relies on BuildDetail() and BuildFastEdit()
// having run, since BindFields() reaches only controls that exist by then, and SetupLookups()
// needs the module's own group table.
void TfrmStu::CreateDataModule() {
  dm_ = new TdmStu(main_, this);
  SetMasterSource(dm_->dsStu);
  grdStuList->SetDataSource(dm_->dsStu);
  grdStuList->SetColumns({{"SEQNO", 5, "No."}, {"CNAME", 12, "Name"}});
  // dm_ is read at each call instead of being captured as a table pointer, so once the destructor
  // has set it to null the grid gets no name and does not touch a deleted table.
  ListPupilsByName(grdStuList, [this]() -> Dataset* { return dm_ ? dm_->tblStu : nullptr; });
  grdList->SetColumns({{"CODE", 12, "Student ID"}, {"NAME", 55, "Student Name"},
                        {"SEX", 10, "Sex"}, {"CNAME", 12, "Name (Chinese)"}});
  grdFastEdit->SetDataSource(dm_->dsStu);
  // A deletion leaves the window browsing: the counters are read again once it is committed.
  dm_->tblStu->AfterDelete = [this, committed = dm_->tblStu->AfterDelete](Dataset& d) {
    // This handler replaces the module's own, which was captured beforehand; without this call the
    // module's work after a delete would be lost. The counts come second, so that they are read
    // after it.
    if (committed) committed(d);
    UpdateCounts();
  };
  // Every data-aware control built so far: the student's field, or the parent's.
  BindFields(this, dm_->dsStu, {{QStringLiteral("parent"), dm_->dsParent}});
  SetupLookups();
  // The three parent lookups are not in lookups_, so SetupLookups() passes them by. They search
  // the main module's parent query by IcNo, and each writes to its own field: FICNO, MICNO or
  // GICNO.
  for (TLookupComboDlg* c : {cboFather, cboMother, cboGuardian}) {
    c->SetDataSource(dm_->dsStu);
    c->SetLookupTable(main_.sqlParent);
    c->LookupField = QStringLiteral("IcNo");
    c->Caption = QStringLiteral("Lookup Parent");
    c->Selected = {{QStringLiteral("ICNo"), 17, QStringLiteral("I/C No.")}, {QStringLiteral("Name"), 40, QStringLiteral("Name-(B.Mal)")},
                   {QStringLiteral("CName"), 12, QStringLiteral("Name-(B.Cina)")}};
  }
  cboFather->SetDataField(QStringLiteral("FICNO"));
  cboMother->SetDataField(QStringLiteral("MICNO"));
  cboGuardian->SetDataField(QStringLiteral("GICNO"));
  LinkSupportGrids();
  grdLibrary->SetDataSource(dm_->dsLibrary);
  grdLibrary->SetColumns({{"BOOKID", 12, "Book ID"}, {"NAME", 29, "Name"},
                           {"DATEOUT", 10, "Borrow"}, {"EXPDATE", 10, "Expire"},
                           {"DATERET", 10, "Return"}, {"PENALTY", 8, "Fine"},
                           {"PAYMENT", 8, "Payment"}});
  // The photo box follows the student through CODE; the destructor detaches it again before the
  // module goes.
  imgStu->SetDataSource(dm_->dsStu, QStringLiteral("CODE"));
  dlgLookup->SetLookupTable(dm_->sqlLookup);
  dlgLookup->Selected = {{QStringLiteral("Code"), 12, QStringLiteral("Code")}, {QStringLiteral("Name"), 35, QStringLiteral("Name-(B.Mal)")},
                         {QStringLiteral("CName"), 14, QStringLiteral("Name-(B.Cina)")}, {QStringLiteral("Class"), 6, QStringLiteral("Class")}};

  SetupParentPanel();
  // Only a change that names no field reloads the library list. A change of one field comes with
  // that field and leaves the list as it is.
  fdsMaster->OnDataChange = [this](DataSource&, Field* f) {
    if (!f) fdsMasterDataChange();
  };
}

// ---------------------------------------------------------------- building

namespace {
// A labelled data-aware control on a form layout; the field is bound when the module exists.
template <class W>
W* Put(QFormLayout* form, const QString& caption, const char* field, W* w, const char* source = nullptr) {
  Bound(w, field, source);
  form->addRow(caption, w);
  return w;
}
// Names the control after its field: "HTEL" becomes "edtHTEL". Where another name is wanted the
// caller sets it afterwards, as for edtPassword. An empty picture sets no input mask at all.
DBEdit* Edit(QFormLayout* form, const QString& caption, const char* field, const QString& picture = {},
             const char* source = nullptr) {
  auto* e = new DBEdit;
  e->setObjectName(QStringLiteral("edt") + QString::fromLatin1(field));
  if (!picture.isEmpty()) e->SetPicture(picture);
  return Put(form, caption, field, e, source);
}
// An inner page whose fields scroll when the window is too low for them.
QWidget* Page(QTabWidget* pages, const QString& caption, QFormLayout** form, int tag = 0) {
  auto* page = new QWidget;
  // The object name is the caption without blanks, dots and slashes: "Honour/Remarks" gives
  // "tsHonourRemarks" and "UPSR Info." gives "tsUPSRInfo". Rewording a caption therefore renames
  // the page.
  page->setObjectName(QStringLiteral("ts") + QString(caption).remove(u' ').remove(u'.').remove(u'/'));
  if (tag) SetTag(page, tag);
  auto* scroll = new QScrollArea(page);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* inner = new QWidget;
  *form = new QFormLayout(inner);
  scroll->setWidget(inner);
  auto* v = new QVBoxLayout(page);
  v->setContentsMargins(0, 0, 0, 0);
  v->addWidget(scroll);
  pages->addTab(page, caption);
  return page;
}
// A code field's lookup control with its description (read-only) beside it.
QHBoxLayout* LookupRow(TLookupComboDlg* c, const char* name, const char* field, const char* descField) {
  Bound(c, field);
  c->setObjectName(QString::fromLatin1(name));
  if (descField) {
    auto* desc = Bound(new DBEdit, descField);
    desc->setObjectName(QStringLiteral("edt") + QString::fromLatin1(descField));
    return DescribedLookup(c, desc);
  }
  // Without a description field the control stands alone in a plain row; the next year class uses
  // this and adds its own description box to the row.
  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(c);
  return row;
}
}  // namespace

// Builds the header fields in Panel2 and then the inner pages, in the order of their tabs. No data
// is touched here: controls get a field name through Bound(), and those that need a code table are
// collected in lists_ and lookups_. FillCodeLists() later recognises a list by its field, and
// SetupLookups() a lookup by its object name, so both kinds of name are keys and cannot be changed
// in one place alone.
void TfrmStu::BuildDetail() {
  auto* top = new QGridLayout(Panel2);
  auto* left = new QFormLayout;
  auto* right = new QFormLayout;
  top->addLayout(left, 0, 0);
  top->addLayout(right, 0, 1);
  auto* code = Edit(left, QStringLiteral("Student ID"), "CODE", QStringLiteral("*!"));
  code->setMaxLength(8);
  SetTag(code, -1);
  SetTag(Edit(left, QStringLiteral("Name (B.Mal)"), "NAME", QStringLiteral("*!")), -2);
  Edit(left, QStringLiteral("Name (Chinese)"), "CNAME");
  auto* sex = Put(left, QStringLiteral("Sex"), "SEX", new DBComboBox);
  sex->setObjectName(QStringLiteral("cboSex"));
  sex->SetItems({QStringLiteral("Lelaki"), QStringLiteral("Perempuan")}, {QStringLiteral("M"), QStringLiteral("F")});
  qv::widgets::SetFixedItems(sex);  // shown in the language; the letter is stored
  Edit(left, QStringLiteral("I/C No."), "ICNO", QStringLiteral("*[&,#,;#,;&]"));
  Edit(left, QStringLiteral("Birth Certificate No."), "BCERT", QStringLiteral("*[&,#,;/]"));
  Put(left, QStringLiteral("Date of Birth"), "BDATE", new DBDateEdit)->setObjectName(QStringLiteral("edtBDATE"));
  auto addList = [this](QFormLayout* f, const QString& caption, const char* field, const char* name) {
    auto* c = Put(f, caption, field, new DBComboBox);
    c->setObjectName(QString::fromLatin1(name));
    // FillCodeLists() chooses the code table from the bound field; a list added for a field it has
    // no test for stays empty.
    lists_ << c;
    return c;
  };
  // The code fields: the shared lookup control over the code table (set up in SetupLookups).
  auto lookup = [this](QFormLayout* f, const QString& caption, const char* name, const char* field, const char* descField,
                       TLookupComboDlg* c = nullptr) {
    // A caller may bring its own kind of control, as the secondary school does with a
    // TLookupComboDlg; the rest get a TLookupCombo.
    if (!c) c = new TLookupCombo;
    f->addRow(caption, LookupRow(c, name, field, descField));
    // The object name set by LookupRow() must also stand in the table of SetupLookups(), or the
    // control gets no lookup table.
    lookups_ << c;
    return c;
  };
  addList(right, QStringLiteral("Race"), "RACE", "cboRace");
  addList(right, QStringLiteral("Religion"), "RELIGION", "cboReligion");
  addList(right, QStringLiteral("Nationality"), "NATION", "cboNatnalty");
  Edit(right, QStringLiteral("Place of Birth"), "BAREA", QStringLiteral("*!"));
  auto* seq = Edit(right, QStringLiteral("Seq No."), "SEQNO");
  seq->setReadOnly(true);
  Put(right, QStringLiteral("Bioclock No."), "BCENRLNO", new DBNumberEdit)->setObjectName(QStringLiteral("edtBCENRLNO"));
  Edit(right, QStringLiteral("Registration No."), "REGNO", QStringLiteral("*!"));
  // The day the pupil's school days are counted from, set for a new pupil to the day of entry:
  // shown here too, beside what is typed first.
  Put(right, QStringLiteral("Starting Date"), "REGDATE", new DBDateEdit)->setObjectName(QStringLiteral("edtStartDate"));
  lookup(right, QStringLiteral("Country"), "cboCountry", "COUNTRY", "CountryDesc");
  imgStu = new TPhotoBox(QStringLiteral("imgStu"), {110, 130}, Panel2);
  imgStu->DialogTitle = QStringLiteral("Editing Student Image");
  top->addWidget(imgStu, 0, 2);
  top->setColumnStretch(0, 1);
  top->setColumnStretch(1, 1);

  PageControl2 = new QTabWidget(tsDetail);
  PageControl2->setObjectName(QStringLiteral("PageControl2"));
  tsDetail->layout()->addWidget(PageControl2);
  QFormLayout* f = nullptr;

  Page(PageControl2, QStringLiteral("Contact Info."), &f);
  for (const char* a : {"HADDR1", "HADDR2", "HADDR3"}) Edit(f, QStringLiteral("Address"), a, QStringLiteral("*!"));
  Edit(f, QStringLiteral("Tel No."), "HTEL", QStringLiteral("*[&,#,;#,;&]"));
  Edit(f, QStringLiteral("Poscode"), "POSCOD", QStringLiteral("#####"));
  Edit(f, QStringLiteral("Town"), "DISTRICT");
  lookup(f, QStringLiteral("State"), "cboState", "STATE", "StateDesc");
  Edit(f, QStringLiteral("User Name"), "USERNAME");
  edtPassword = Edit(f, QStringLiteral("Password"), "USERPSWD");
  edtPassword->setObjectName(QStringLiteral("edtPassword"));
  edtPassword->setEchoMode(QLineEdit::Password);  // typed, never shown

  Page(PageControl2, QStringLiteral("Personal Info."), &f);
  lookup(f, QStringLiteral("Health Information"), "cboHealth", "HEALTHREM", "SickDesc");
  Put(f, QStringLiteral("Distance house from school (KM)"), "DISTCEKM", new DBNumberEdit)->setObjectName(QStringLiteral("edtDISTCEKM"));
  addList(f, QStringLiteral("Transport to school"), "TRANSPORT", "cboTransport");
  addList(f, QStringLiteral("Hostel Type"), "HOS_TYPE", "cboHosType");
  Edit(f, QStringLiteral("Hostel Name"), "HOS_NAME");
  Edit(f, QStringLiteral("Hostel Address"), "HOS_ADDR");
  auto check = [](QFormLayout* form, const QString& caption, const char* field) {
    auto* c = Put(form, caption, field, new DBCheckBox);
    c->setObjectName(QStringLiteral("chk") + QString::fromLatin1(field));
    c->ValueChecked = 1;
    c->ValueUnchecked = 0;
    return c;
  };
  check(f, QStringLiteral("OKU"), "OKU");
  Edit(f, QStringLiteral("OKU Card No."), "OKUCARD");
  addList(f, QStringLiteral("OKU Category"), "OKUCAT", "cboOKUCat");
  addList(f, QStringLiteral("Blood Type"), "BLOODTYPE", "cboBloodType");
  auto* beh = Put(f, QStringLiteral("Behaviour"), "BEHAVIOUR", new DBComboBox);
  beh->setObjectName(QStringLiteral("cboBehaviour"));
  beh->SetItems({QStringLiteral("Amat Baik"), QStringLiteral("Baik"), QStringLiteral("Sederhana"), QStringLiteral("Memuaskan"),
                 QStringLiteral("Buruk")},
                {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D"), QStringLiteral("E")});
  qv::widgets::SetFixedItems(beh);  // shown in the language; the letter is stored
  lookup(f, QStringLiteral("Career"), "cboCareer", "JOBTYPE", "CareerDesc");
  Put(f, QStringLiteral("Position in house"), "CHILDNO", new DBNumberEdit)->setObjectName(QStringLiteral("edtCHILDNO"));
  check(f, QStringLiteral("Orphan"), "YATIM");

  Page(PageControl2, QStringLiteral("Family Info."), &f, 99);
  // Each parent: the IC (looked up in the parent register), the names in Malay and Chinese, and
  // "Details" for the parent panel.
  auto parentRow = [&](const QString& caption, TLookupComboDlg*& edit, QPushButton*& button, const char* nameField,
                       const char* cnameField) {
    auto* row = new QWidget;
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    // edit and button are references to the window's members, so this sets cboFather, cboMother or
    // cboGuardian itself. CreateDataModule() and SetEditMode() use those members later.
    edit = new TLookupComboDlg(row);
    h->addWidget(edit);
    for (const char* n : {nameField, cnameField}) {
      auto* name = new DBEdit(row);
      name->setObjectName(QStringLiteral("edt") + QString::fromLatin1(n));
      name->setReadOnly(true);
      // Read-only names are skipped by the Tab key, which then goes from the IC number straight to
      // "Details".
      name->setFocusPolicy(Qt::NoFocus);
      SetTag(name, 99);
      Bound(name, n);
      // The comparison is of pointers and is true on the first pass of the loop; the Malay name
      // gets three parts of the spare width and the Chinese name one.
      h->addWidget(name, n == nameField ? 3 : 1);
    }
    button = new QPushButton(QStringLiteral("Details"), row);
    h->addWidget(button);
    f->addRow(caption, row);
  };
  parentRow(QStringLiteral("Father I/C No."), cboFather, bBtnFather, "FName", "FCName");
  parentRow(QStringLiteral("Mother I/C No."), cboMother, bBtnMother, "MName", "MCName");
  parentRow(QStringLiteral("Guardian I/C No."), cboGuardian, bBtnGuardian, "GName", "GCName");
  cboFather->setObjectName(QStringLiteral("cboFather"));
  cboMother->setObjectName(QStringLiteral("cboMother"));
  cboGuardian->setObjectName(QStringLiteral("cboGuardian"));
  bBtnFather->setObjectName(QStringLiteral("bBtnFather"));
  bBtnMother->setObjectName(QStringLiteral("bBtnMother"));
  bBtnGuardian->setObjectName(QStringLiteral("bBtnGuardian"));
  cboGuardType = addList(f, QStringLiteral("Guardian Type"), "GUARDTYPE", "cboGuardType");
  edtIncome = Put(f, QStringLiteral("Parent Income"), "INCOME", new DBNumberEdit);
  edtIncome->setObjectName(QStringLiteral("edtIncome"));
  connect(bBtnFather, &QPushButton::clicked, this, [this] { Guarded([this] { bBtnFatherClick(); }); });
  connect(bBtnMother, &QPushButton::clicked, this, [this] { Guarded([this] { bBtnMotherClick(); }); });
  connect(bBtnGuardian, &QPushButton::clicked, this, [this] { Guarded([this] { bBtnGuardianClick(); }); });

  Page(PageControl2, QStringLiteral("School Info."), &f);
  Put(f, QStringLiteral("Starting Date"), "REGDATE", new DBDateEdit)->setObjectName(QStringLiteral("edtREGDATE"));
  Edit(f, QStringLiteral("Starting Std."), "REGSTD");
  auto* newClass = lookup(f, QStringLiteral("Next Year Class"), "cboNewClass", "NEWCLASS", nullptr);
  {
    // The class's description, from the row the lookup holds.
    auto* desc = new QLineEdit;
    desc->setObjectName(QStringLiteral("edtNewClassDesc"));
    desc->setReadOnly(true);
    desc->setFocusPolicy(Qt::NoFocus);
    // Fetches the row that lookup() has just added, the last of the form, so nothing may be added
    // to the form in between. The cast holds because LookupRow() returns a horizontal layout.
    qobject_cast<QHBoxLayout*>(f->itemAt(f->rowCount() - 1, QFormLayout::FieldRole)->layout())->addWidget(desc, 1);
    // The text follows the control's Changed signal and comes from the CDESC column of the row it
    // holds. With desc as the context object the connection ends when the box is destroyed.
    connect(newClass, &TLookupComboDlg::Changed, desc,
            [newClass, desc] { desc->setText(newClass->LookupFieldValue(QStringLiteral("CDESC")).toString()); });
  }
  addList(f, QStringLiteral("Sport Group"), "SGROUP", "cboSGroup");
  Edit(f, QStringLiteral("Transfer From"), "TFFROM");
  for (int i = 1; i <= 3; ++i) {
    // For i = 2 this gives the field "DUTY2" and the description "DutyD2". The field name serves
    // as the object name as well, which is how SetupLookups() lists these three.
    const QByteArray field = "DUTY" + QByteArray::number(i), desc = "DutyD" + QByteArray::number(i);
    lookup(f, i == 1 ? QStringLiteral("Current Duty:") : QString(), field.constData(), field.constData(), desc.constData());
  }
  Put(f, QStringLiteral("Quit Date"), "QDATE", new DBDateEdit)->setObjectName(QStringLiteral("edtQDATE"));
  Edit(f, QStringLiteral("Transfer To"), "QUITTO");
  Edit(f, QStringLiteral("Reason"), "QREM");
  Edit(f, QStringLiteral("Old Code"), "OLDCODE")->setReadOnly(true);
  edtTDate = Put(f, QStringLiteral("Transfer Class Date"), "TDATE", new DBDateEdit);
  edtTDate->setObjectName(QStringLiteral("edtTDate"));
  edtGYear = Edit(f, QStringLiteral("Quit Year"), "GYEAR", QStringLiteral("#[###]"));
  edtGYear->setObjectName(QStringLiteral("edtGYear"));
  // The form layout made this label from the caption. It is kept because the constructor has to
  // hide it together with the field; hiding the field alone would leave the caption behind.
  lblGYear = qobject_cast<QLabel*>(f->labelForField(edtGYear));
  lblGYear->setObjectName(QStringLiteral("lblGYear"));
  lookup(f, QStringLiteral("Secondary School"), "cboSecSch", "SECDRSCH", "SecSchDesc", new TLookupComboDlg);
  Edit(f, QStringLiteral("Result Group"), "RESULTGRP");
  check(f, QStringLiteral("Librarian"), "LIB");

  Page(PageControl2, QStringLiteral("UPSR Info."), &f);
  Edit(f, QStringLiteral("Year"), "UPSRYEAR", QStringLiteral("#[###]"));
  Edit(f, QStringLiteral("Candidate's No."), "UPSRNO");
  auto* kod = Put(f, QStringLiteral("Code"), "UPSRKOD", new DBComboBox);
  kod->setObjectName(QStringLiteral("cboUPSRKOD"));
  kod->SetItems({QStringLiteral("011 & 012"), QStringLiteral("021 & 022")}, {QStringLiteral("1"), QStringLiteral("2")});
  const QList<std::pair<const char*, const char*>> grades{
      {"Bahasa Malaysia Comprehension", "UPSRB2"}, {"Bahasa Malaysia Composition", "UPSRB1"}, {"Bahasa Cina Comprehension", "UPSRC2"},
      {"Bahasa Cina Composition", "UPSRC1"}, {"English Comprehension", "UPSRE"}, {"English Composition", "UPSRE1"},
      {"Maths", "UPSRM"}, {"Science", "UPSRS"}, {"PAFA", "UPSRP"}, {"PEKA", "UPSRSP"},
      {"Year 4 Pertuturan", "M4GRED4"}, {"Year 4 Penulisan", "M1GRED4"}, {"Year 5 Pertuturan", "M4GRED5"},
      {"Year 5 Penulisan", "M1GRED5"}, {"Year 6 Pertuturan", "M4GRED6"}, {"Year 6 Penulisan", "M1GRED6"}};
  for (const auto& [caption, field] : grades)
    Edit(f, QString::fromLatin1(caption), field, QString::fromLatin1(field) == QLatin1String("UPSRSP") ? QStringLiteral("*!") : QStringLiteral("&"));

  // Co-curriculum: one row per group (the group with its description; for uniform, club and
  // sport also talent, grade of interest, position, participation and achievement), then the two
  // duties. The page shows while browsing; its panel takes input only while editing.
  Page(PageControl2, QStringLiteral("Co-Curriculum"), &f, 99);
  pnlCoCurr = new QWidget;
  pnlCoCurr->setObjectName(QStringLiteral("pnlCoCurr"));
  f->addRow(pnlCoCurr);
  auto* cg = new QGridLayout(pnlCoCurr);
  cg->setContentsMargins(0, 0, 0, 0);
  const QStringList heads{QString(), QString(), QStringLiteral("Talented"), QStringLiteral("Grade of Interest"),
                          QStringLiteral("Position Title"), QStringLiteral("Participation"), QStringLiteral("Achievement")};
  // An empty heading is skipped but still counts as a column, so "Talented" stands in column 2
  // above the check boxes. Row 0 is for the headings, and the groups start at row 1.
  for (int c = 0; c < heads.size(); ++c)
    if (!heads[c].isEmpty()) cg->addWidget(new QLabel(heads[c], pnlCoCurr), 0, c);
  const char* const groups[] = {"Uniform", "Club / Society", "Sport / Games", "Others", "Others"};
  const char* const talents[] = {"UNIFTAL", "SOCITAL", "SPORTAL"};
  const char* const interests[] = {"UNIFINT", "SOCIINT", "SPORINT"};
  for (int i = 1; i <= 5; ++i) {
    const QByteArray n = QByteArray::number(i);
    // The names are composed from the row number: i = 2 gives the field "EXC2", the description
    // "ExC2Desc" and the object name "cboExC2". SetupLookups() looks for the last of these.
    const QByteArray field = "EXC" + n, desc = "ExC" + n + "Desc", name = "cboExC" + n;
    auto* c = new TLookupCombo(pnlCoCurr);
    lookups_ << c;
    cg->addWidget(new QLabel(QString::fromLatin1(groups[i - 1]), pnlCoCurr), i, 0);
    cg->addLayout(LookupRow(c, name.constData(), field.constData(), desc.constData()), i, 1);
    // Rows 4 and 5 have only the group and its description. The jump also protects the arrays:
    // talents and interests have three entries, so i - 1 may not go beyond 2.
    if (i > 3) continue;
    auto* tal = Bound(new DBCheckBox(QStringLiteral("(BKT)"), pnlCoCurr), talents[i - 1]);
    tal->setObjectName(QStringLiteral("chk") + QString::fromLatin1(talents[i - 1]));
    tal->ValueChecked = 1;
    tal->ValueUnchecked = 0;
    cg->addWidget(tal, i, 2);
    auto* grade = Bound(new DBEdit(pnlCoCurr), interests[i - 1]);
    grade->setObjectName(QStringLiteral("edt") + QString::fromLatin1(interests[i - 1]));
    grade->SetPicture(QStringLiteral("&"));
    grade->setMaximumWidth(40);
    cg->addWidget(grade, i, 3);
    int col = 4;
    // The letters fill columns 4, 5 and 6, under Position Title, Participation and Achievement, so
    // their order must match the headings. Row 1 gets the fields EXC1P, EXC1C and EXC1A, and
    // FillCodeLists() picks the table by that last letter.
    for (const char* suffix : {"P", "C", "A"}) {
      const QByteArray lf = field + suffix;
      auto* l = Bound(new DBComboBox(pnlCoCurr), lf.constData());
      l->setObjectName(QString::fromLatin1(lf));
      lists_ << l;
      cg->addWidget(l, i, col++);
    }
  }
  for (int i = 1; i <= 2; ++i) {
    const QByteArray n = QByteArray::number(i);
    const QByteArray field = "DUTYC" + n, desc = "DutyCD" + n;
    auto* c = new TLookupCombo(pnlCoCurr);
    lookups_ << c;
    // The two duties take rows 6 and 7, right below the five groups; only the first has a caption.
    cg->addWidget(new QLabel(i == 1 ? QStringLiteral("Duty") : QString(), pnlCoCurr), 5 + i, 0);
    cg->addLayout(LookupRow(c, field.constData(), field.constData(), desc.constData()), 5 + i, 1);
  }
  cg->setColumnStretch(1, 1);

  Page(PageControl2, QStringLiteral("Honour Report Card"), &f);
  Put(f, QStringLiteral("Honour (Semester 1)"), "EXREM1UD", new DBMemo)->setObjectName(QStringLiteral("memExRem1Ud"));
  auto* exRem1 = Put(f, QString(), "EXREM1", new DBMemo);
  exRem1->setObjectName(QStringLiteral("memExRem1"));
  exRem1->setReadOnly(true);  // shown here, typed above
  Put(f, QStringLiteral("Honour (Semester 2)"), "EXREMUD", new DBMemo)->setObjectName(QStringLiteral("memExRemUd"));
  auto* exRem = Put(f, QString(), "EXREM", new DBMemo);
  exRem->setObjectName(QStringLiteral("memExRem"));
  exRem->setReadOnly(true);

  Page(PageControl2, QStringLiteral("Honour/Remarks"), &f, 99);
  Put(f, QStringLiteral("Remarks"), "REMARK", new DBMemo)->setObjectName(QStringLiteral("memRemark"));
  Put(f, QStringLiteral("Honour (Certificate)"), "EXREMM", new DBMemo)->setObjectName(QStringLiteral("memExRemM"));
  Put(f, QStringLiteral("Honour (Co-Curriculum)"), "CCREM", new DBMemo)->setObjectName(QStringLiteral("memCCRem"));

  BuildSupportGrids();
}

// Gives each collected code lookup its table, its dialog columns and its messages. The definitions
// are matched by object name, and several controls may share one table, as the duties do. It runs
// from CreateDataModule(), because the group table belongs to the module.
void TfrmStu::SetupLookups() {
  struct TDef {
    const char* name;
    Dataset* table;
    const char* caption;
    const char* desc;  // the description column of the dialog
    int codeWidth, descWidth;
  };
  const QList<TDef> defs{
      {"cboCountry", main_.tblCtry, "Country", "Description", 8, 35},
      {"cboState", main_.tblState, "State", "Description", 8, 35},
      {"cboHealth", main_.tblSick, "Health Information", "Description", 8, 35},
      {"cboCareer", main_.tblJobTyp, "Career", "Description", 8, 35},
      {"cboNewClass", main_.tblClass, "Next Year Class", "CDesc", 8, 35},
      {"DUTY1", main_.tblDuty, "Duty", "CDesc", 8, 35},
      {"DUTY2", main_.tblDuty, "Duty", "CDesc", 8, 35},
      {"DUTY3", main_.tblDuty, "Duty", "CDesc", 8, 35},
      {"cboSecSch", main_.tblSecSch, "Secondary School", "Description", 10, 30},
      {"cboExC1", dm_->tblExClass, "Uniform", "Description", 8, 35},
      {"cboExC2", dm_->tblExClass, "Club / Society", "Description", 8, 35},
      {"cboExC3", dm_->tblExClass, "Sport / Games", "Description", 8, 35},
      {"cboExC4", dm_->tblExClass, "Others", "Description", 8, 35},
      {"cboExC5", dm_->tblExClass, "Others", "Description", 8, 35},
      {"DUTYC1", main_.tblDuty, "Duty", "Description", 8, 35},
      {"DUTYC2", main_.tblDuty, "Duty", "Description", 8, 35},
  };
  for (TLookupComboDlg* c : lookups_) {
    const auto def = std::find_if(defs.begin(), defs.end(), [c](const TDef& d) { return c->objectName() == QLatin1String(d.name); });
    // A control with no definition is passed over and stays without a lookup table.
    if (def == defs.end()) continue;
    c->SetLookupTable(def->table);
    c->LookupField = QStringLiteral("CODE");
    c->NotFoundLabel = QStringLiteral("Code");  // "Code <text> Not Found !"
    c->Caption = QString::fromLatin1(def->caption);
    c->Selected = {{QStringLiteral("CODE"), def->codeWidth, QStringLiteral("Code")},
                   {QString::fromLatin1(def->desc).toUpper(), def->descWidth, QStringLiteral("Description")}};
  }
  // The uniform, club and sport rows offer only groups of their own kind.
  const QList<std::pair<const char*, const char*>> kinds{{"cboExC1", "U"}, {"cboExC2", "C"}, {"cboExC3", "S"}, {"cboExC4", ""}, {"cboExC5", ""}};
  for (const auto& [name, type] : kinds) {
    auto* c = findChild<TLookupCombo*>(QString::fromLatin1(name));
    if (!c) continue;
    c->OnBeforeDropDown = [this, type = QString::fromLatin1(type)] {
      // The group lookups share one dataset, so the filter left by the last one opened is taken
      // off first; otherwise the sport row could still offer uniform groups. A row with an empty
      // kind stops there and lists without a filter. For the others the condition is set before it
      // is switched on, so the old one never applies in between.
      dm_->tblExClass->SetFiltered(false);
      if (type.isEmpty()) return;
      dm_->tblExClass->SetFilter(QStringLiteral("ExType=") + QuotedSQL(type));
      dm_->tblExClass->SetFiltered(true);
    };
    c->RefreshLookupTable = false;  // the module's own copy of the groups, filtered by kind
  }
}

// Fills each collected list from the code table that belongs to its bound field. The exact names
// must be tested before the endings: SGROUP also ends in "P" and would otherwise get the table
// meant for EXC1P to EXC3P. The field is put in capitals first because the comparisons mind the
// case.
void TfrmStu::FillCodeLists() {
  for (DBComboBox* c : lists_) {
    const QString field = BoundField(c).toUpper();
    if (field == QLatin1String("RACE")) FillCodeList(c, main_.tblRace);
    else if (field == QLatin1String("RELIGION")) FillCodeList(c, main_.tblReligion);
    else if (field == QLatin1String("NATION")) FillCodeList(c, main_.tblNation, "Nation", "");
    else if (field == QLatin1String("TRANSPORT")) FillCodeList(c, main_.tblTrans);
    else if (field == QLatin1String("HOS_TYPE")) FillCodeList(c, main_.tblHosTyp);
    else if (field == QLatin1String("OKUCAT")) FillCodeList(c, main_.tblOKUCat);
    else if (field == QLatin1String("BLOODTYPE")) FillCodeList(c, main_.tblBloodT);
    else if (field == QLatin1String("GUARDTYPE")) FillCodeList(c, main_.tblGuard);
    else if (field == QLatin1String("SGROUP")) FillCodeList(c, main_.tblSportGrp);
    else if (field.endsWith(u'P')) FillCodeList(c, main_.tblExClassP);
    else if (field.startsWith(QLatin1String("EXC")) && field.endsWith(u'C')) FillCodeList(c, main_.tblExC);
    else if (field.startsWith(QLatin1String("EXC")) && field.endsWith(u'A')) FillCodeList(c, main_.tblExA);
  }
  FillFastEditLists();
}

// Offers the classes that are not closed, by standard and position. Under the class check an
// ordinary user sees only those whose FormTch is his user code. The list is gathered completely
// before it goes into the box.
void TfrmStu::FillClassList() {
  ownClass_.clear();
  // Without this, clearing and filling the box would run cboKelasChange() on a half-built list. It
  // also silences the choice of index 0, so the handler is called directly at the end.
  const QSignalBlocker block(cboKelas);
  cboKelas->clear();
  DbConnection* db = Connection();
  QStringList classes;
  if (db) {
    QSqlQuery q = db->Execute(QStringLiteral("SELECT Code FROM Class WHERE COALESCE(Closed, 0) = 0 ORDER BY ClassStd,ClassPos"));
    while (q.next()) classes << q.value(0).toString();
  }
  if (!privileged() && secuChk() == 1) {
    QStringList own;
    // Without a connection the list of classes is empty, the loop does not run, and *db is not
    // reached.
    for (const QString& c : classes)
      if (RecordExists(*db, QStringLiteral("Class"), QStringLiteral("Code = ? AND FormTch = ?"), {c, main_.Session.UserCode})) {
        own << c;
        // Remembered for cboKelasChange(), which compares the chosen class with it.
        ownClass_ = c;
      }
    classes = own;
  } else if (db && RecordExists(*db, QStringLiteral("Student"), QStringLiteral("Class = ? AND GYear = 0"), {kNoClass})) {
    // Students stored without a class (an earlier version wrote "-" when no class was open):
    // they are reached here, to be given one.
    classes << kNoClass;
  }
  // Keeps the box from being empty, so that index 0 can be chosen and the student table gets a
  // definite class filter even when there is no open class or no connection.
  if (classes.isEmpty()) classes << kNoClass;
  cboKelas->addItems(classes);
  cboKelas->setCurrentIndex(0);
  cboKelasChange();
}

// ---------------------------------------------------------------- class, counts, modes

void TfrmStu::cboKelasChange() {
  const QString cls = qv::widgets::CurrentDesignText(cboKelas);
  // Under the class check an ordinary user has the next year item only while his own class,
  // ownClass_, is chosen. For other users its visibility is not touched here.
  if (!privileged() && secuChk() == 1 && mniNextYear_) mniNextYear_->setVisible(cls == ownClass_);
  // The filter has to be set before Refresh(), which reads the rows again under it; in the other
  // order the lists would still show the class chosen before.
  dm_->SetClassFilter(cls);
  dm_->tblStu->Refresh();
  // The description of the class chosen, beside its code (not of the pupil's class: a pupil
  // moved to another class on Fast Edit is still listed under the chosen one until it is left).
  const QVariant desc = main_.tblClass->Active() ? main_.tblClass->Lookup(QStringLiteral("Code"), cls, QStringLiteral("CDesc"))
                                                 : QVariant();
  edtCDesc->setText(desc.toString());
  UpdateCounts();
}

void TfrmStu::SayClassMustBeChosen() {
  // Looks at the student the table stands on, so the search calls this only after Locate() has
  // gone back to the student found. A student with a real class causes no message.
  if (dm_->tblStu->FieldValue(QStringLiteral("CLASS")).toString() != kNoClass) return;
  ShowInfo(QStringLiteral("Student %1 %2 has no class (it is stored as \"-\"): his class must be chosen.\n\n"
                          "Choose it on the Fast Edit page: its button \"...\", item \"Class\", shows the Class "
                          "column of the students of class \"-\".")
               .arg(dm_->tblStu->FieldValue(QStringLiteral("CODE")).toString(),
                    dm_->tblStu->FieldValue(QStringLiteral("NAME")).toString()));
}

// A current student has no quit date and a GYear of 0. The counts are asked of the database and
// not taken from the list, which holds quit pupils too: 30 rows, 2 of them with a quit date, give
// a class count of 28. Without a connection or a module the old figures stay.
void TfrmStu::UpdateCounts() {
  DbConnection* db = Connection();
  if (!db || !dm_) return;
  edtTotStu->setText(db->Scalar(QStringLiteral("SELECT Count(*) TotStu FROM Student WHERE QDate is null and GYear=0")).toString());
  edtTotal->setText(db->Scalar(QStringLiteral("SELECT Count(*) TotStu FROM Student WHERE QDate is null and GYear=0 and Class=?"),
                               {qv::widgets::CurrentDesignText(cboKelas)})
                        .toString());
}

void TfrmStu::SetEditMode(bool editing, DataSetState state) {
  if (dm_) UpdateCounts();
  // An edit needs the detail fields, so the list page is left first. The signal is blocked during
  // the switch and PageControl1Change() called once afterwards, when the block has ended.
  if (PageControl1->currentWidget() == tsList) {
    {
      const QSignalBlocker block(PageControl1);
      PageControl1->setCurrentWidget(tsDetail);
    }
    PageControl1Change();
  }
  if (PageControl1->currentWidget() == tsDetail) {
    EnableTabSheets(PageControl2, editing);
    // These controls sit on the Family Info. and Co-Curriculum pages, which stay readable while
    // browsing, so they are enabled one by one and not through their page.
    for (QWidget* w : {static_cast<QWidget*>(cboFather), static_cast<QWidget*>(cboMother), static_cast<QWidget*>(cboGuardian),
                       pnlCoCurr, cboGuardType, edtIncome})
      w->setEnabled(editing);
    for (auto* m : PageControl2->findChildren<DBMemo*>()) {
      // Three kinds of memo are told apart by field. The two typed honour texts are enabled only
      // in an edit. Their shown counterparts, EXREM1 and EXREM, are left alone and stay read-only
      // as built. The others become read-only and not disabled, so a long remark can still be
      // scrolled while browsing.
      const QString fld = BoundField(m);
      if (fld == QLatin1String("EXREM1UD") || fld == QLatin1String("EXREMUD")) m->setEnabled(editing);
      else if (fld != QLatin1String("EXREM1") && fld != QLatin1String("EXREM")) m->setReadOnly(!editing);
    }
    // The honour page always shows.
    for (int i = 0; i < PageControl2->count(); ++i)
      if (PageControl2->tabText(i) == QLatin1String("Honour Report Card")) {
        // Has to follow EnableTabSheets(), since it overrides for this one page whatever that call
        // did when browsing.
        PageControl2->widget(i)->setEnabled(true);
        PageControl2->setTabEnabled(i, true);
      }
    // The side list moves the same table that is being edited, so a click on another pupil would
    // leave the row in the middle of the edit.
    grdStuList->setEnabled(!editing);
    SetGridEditing(grdSupport, int(state));
    SetGridEditing(grdDepend, int(state));
  }
  TfrmDB::SetEditMode(editing, state);
  // While an edit runs on another page, Fast Edit is hidden, because its grid writes to the same
  // table. When Fast Edit is itself the current page it is left alone, so that it does not vanish
  // under the row being typed.
  if (PageControl1->currentWidget() != tsFastEdit) {
    grdFastEdit->setEnabled(!editing);
    PageControl1->setTabVisible(PageControl1->indexOf(tsFastEdit), !editing);
  }
}

void TfrmStu::PageControl1Change() {
  // Page changes can arrive while the window is still being built, before the module or the Fast
  // Edit page exists.
  if (!dm_ || !tsFastEdit) return;
  // Fast Edit works on one class, so without a chosen class the user is sent back to the detail
  // page. The signal is blocked, otherwise this method would enter itself again.
  if (PageControl1->currentWidget() == tsFastEdit && qv::widgets::CurrentDesignText(cboKelas).isEmpty()) {
    ShowInfo(QStringLiteral("Fast Edit only allow when Class selected !"));
    const QSignalBlocker block(PageControl1);
    PageControl1->setCurrentWidget(tsDetail);
  }
  // The current page is read again here because the refusal above may have changed it. On Fast
  // Edit both navigators are off; everywhere else they are on.
  DBNavigator1->setEnabled(PageControl1->currentWidget() != tsFastEdit);
  DBNavigator2->setEnabled(DBNavigator1->isEnabled());
  if (PageControl1->currentWidget() == tsFastEdit) {
    mniSeqNo_->setVisible(cboKelas->currentIndex() == 0 || privileged());
    // Applies the column set chosen last, so that coming back to the page shows the same columns
    // as before.
    mniPersonalClick(columnSet_);
  }
  parentPanel_->ClearFlag();
}

// ---------------------------------------------------------------- search, print

void TfrmStu::sBtnStuSearchClick() {
  // Finds a student in any class the user may see and makes his class the chosen one. The table's
  // position does not survive the class change, so the student's code is noted first and located
  // again at the end.
  Guarded([this] {
    dlgLookup->SetLookupTable(dm_->sqlLookup);
    if (!dm_->sqlLookup->Active()) dm_->sqlLookup->Open();
    if (!dlgLookup->Execute()) return;
    BusyCursor busy;
    // The table normally holds one class only. A privileged user's filter is lifted so that
    // Synchronize() can reach a student of another class; for other users the search stays within
    // the class shown.
    if (privileged()) dm_->SetClassFilter(QString());
    dlgLookup->Synchronize(*dm_->tblStu);
    if (!dm_->tblStu->Eof() || dm_->tblStu->RecordCount() > 0) {
      // Class and code are copied now because cboKelasChange() below reads the table again and may
      // leave it on another row.
      const QString cls = dm_->tblStu->FieldValue(QStringLiteral("CLASS")).toString();
      const QString code = dm_->tblStu->FieldValue(QStringLiteral("CODE")).toString();
      int idx = cboKelas->findText(cls);
      // The box lists "-" only when FillClassList() found reason to, so the entry is added when a
      // student without a class turns up.
      if (idx < 0 && cls == kNoClass) {
        cboKelas->addItem(kNoClass);
        idx = cboKelas->count() - 1;
      }
      {
        // Blocked so that the class change runs once, through the direct call below. That call is
        // needed even when the index stays the same: the box would send no signal then, and the
        // filter lifted above would stay off.
        const QSignalBlocker block(cboKelas);
        if (idx >= 0) cboKelas->setCurrentIndex(idx);
      }
      cboKelasChange();
      dm_->tblStu->Locate(QStringLiteral("CODE"), code);
      SayClassMustBeChosen();
    }
  });
}

void TfrmStu::sBtnPrintClick() {
  Guarded([this] { ShowReportWindow(this, main_, QStringLiteral("repStuByClass")); });
}

// ---------------------------------------------------------------- photos

void TfrmStu::fdsMasterDataChange() {
  Dataset* ds = dm_->tblStu;
  // During an edit the student is still the same one, so the library list need not be read again.
  if (ds->IsEditing()) return;
  // With no student the code is empty, so the list of the student shown before does not stay on
  // the page.
  const QString code = ds->IsEmpty() ? QString() : ds->FieldValue(QStringLiteral("CODE")).toString();
  // Closed first because the parameter takes effect when the query is opened; an open query would
  // go on showing the earlier student's books.
  dm_->sqlLibrary->Close();
  dm_->sqlLibrary->SetParam(QStringLiteral("sCode"), code);
  try {
    dm_->sqlLibrary->Open();
  } catch (const EDatabaseError&) {
    // The library tables may be missing in an old school: the page stays empty, unannounced.
  }
}

void TfrmStu::DBNavigator1BeforeAction(NavBtn b) {
  TfrmDB::DBNavigator1BeforeAction(b);
  // Done for each navigator command, so that a progress window left from an earlier delete is gone
  // before the next action starts.
  deleteProgress_.reset();
  if (b != NavBtn::nbDelete) return;
  // The navigator deletes after this (after its question, where it asks one): what the where-used
  // scan reports shows in the progress window, which closes once the command is over (the next
  // turn of the event loop after the first report: the refusal's message box, or the return).
  deleteProgress_.emplace(dm_->OnProgress, QStringLiteral("Delete"));
  dm_->OnProgress = [this, show = dm_->OnProgress](int percent, const QString& text) {
    show(percent, text);
    // One timer is enough however many reports arrive: of 50 reports the first arms it and the
    // other 49 return here.
    if (closeArmed_) return;
    closeArmed_ = true;
    // Resetting at once would take away the progress object while its callback is still running,
    // hence the delay. With this window as the context the timer does not fire once the window is
    // destroyed.
    QTimer::singleShot(0, this, [this] {
      closeArmed_ = false;
      deleteProgress_.reset();
    });
  };
}

void TfrmStu::changeEvent(QEvent* e) {
  TfrmDB::changeEvent(e);
  // The event comes both when the window gains and when it loses activation; isActiveWindow() lets
  // only the gain through.
  if (e->type() == QEvent::ActivationChange && isActiveWindow()) Guarded([this] { FormActivate(); });
}

void TfrmStu::FormActivate() {
  // Reading again in the middle of an edit could disturb the row not yet saved, so both tables
  // must be browsing, the student's and the parent's.
  if (!dm_ || dm_->tblStu->IsEditing() || dm_->tblParent->IsEditing()) return;
  // Read again as the window is activated: the clerk asked for nothing, so a server that does not
  // answer is not told as his failure.
  const DbConnection::Unasked unasked(dm_->Db());
  // unasked lives to the end of the method and so covers both refreshes; a narrower scope would
  // leave the second one to be reported like a command of the user.
  dm_->tblStu->Refresh();
  dm_->tblParent->Refresh();
}
