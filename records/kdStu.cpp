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
#include <QTimer>
#include <QSqlQuery>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "platform/widgets/MsgDlg.h"
#include "framework/FormFuc.h"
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
#include "shell/FormRegistry.h"

using namespace qv::widgets;

namespace {

// Paints the rows the form names (quit students) in red.
class TRedRowDelegate : public QStyledItemDelegate {
 public:
  TRedRowDelegate(std::function<bool(int)> red, QObject* parent) : QStyledItemDelegate(parent), red_(std::move(red)) {}

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    const QColor c = red_(index.row()) ? QColor(Qt::red) : QColor(Qt::black);
    option->palette.setColor(QPalette::Text, c);
    option->palette.setColor(QPalette::HighlightedText, c);
  }

 private:
  std::function<bool(int)> red_;
};

// A list of "Description<TAB>Code" items storing the code.
// With `type`, only the rows whose ExType is that type (the co-curricular groups of one kind).
void FillList(DBComboBox* cbo, Dataset* table, const char* codeField = "Code", const char* descField = "Description",
              const QString& type = {}) {
  if (!cbo || !table || !table->Active()) return;
  QStringList texts;
  QVariantList values;
  const int c = table->FieldByName(QString::fromLatin1(codeField)).Index();
  const Field* d = table->FindField(QString::fromLatin1(descField));
  const Field* t = type.isEmpty() ? nullptr : table->FindField(QStringLiteral("ExType"));
  for (int i = 0; i < table->RecordCount(); ++i) {
    if (t && table->RowValue(i, t->Index()).toString() != type) continue;
    const QString code = table->RowValue(i, c).toString();
    texts << (d ? table->RowValue(i, d->Index()).toString() + u'\t' + code : code);
    values << code;
  }
  cbo->SetItems(texts, values);
}

}  // namespace

TfrmStu::TfrmStu(TdmMain& main, QWidget* owner) : TfrmDB(owner), main_(main) {
  setObjectName(QStringLiteral("frmStu"));
  setWindowTitle(QStringLiteral("Student Maintenance"));

  // Toolbar: the class, its description and the two counts.
  auto* bar = qobject_cast<QHBoxLayout*>(Panel1->layout());
  cboKelas = new QComboBox(Panel1);
  cboKelas->setObjectName(QStringLiteral("cboKelas"));
  edtCDesc = new DBEdit(Panel1);
  edtCDesc->setObjectName(QStringLiteral("edtCDesc"));
  edtCDesc->setReadOnly(true);
  edtTotStu = new QLineEdit(Panel1);
  edtTotStu->setObjectName(QStringLiteral("edtTotStu"));
  edtTotStu->setReadOnly(true);
  edtTotStu->setMaximumWidth(50);
  edtTotal = new QLineEdit(Panel1);
  edtTotal->setObjectName(QStringLiteral("edtTotal"));
  edtTotal->setReadOnly(true);
  edtTotal->setMaximumWidth(50);
  if (bar) {
    int at = bar->count() - 1;  // before the stretch
    bar->insertWidget(at++, new QLabel(QStringLiteral("Class"), Panel1));
    bar->insertWidget(at++, cboKelas);
    bar->insertWidget(at++, edtCDesc);
    bar->insertWidget(at++, edtTotStu);
    bar->insertWidget(at++, new QLabel(QStringLiteral("/"), Panel1));
    bar->insertWidget(at++, edtTotal);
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
  if (auto* lay = qobject_cast<QVBoxLayout*>(layout())) {
    lay->removeWidget(PageControl1);
    auto* h = new QHBoxLayout;
    h->addWidget(Panel7);
    h->addWidget(PageControl1, 1);
    lay->addLayout(h, 1);
  }

  BuildDetail();
  BuildFastEdit();
  BuildParentPanel();

  connect(cboKelas, &QComboBox::currentIndexChanged, this, [this] { Guarded([this] { cboKelasChange(); }); });
  disconnect(sBtnSearch, &QToolButton::clicked, this, &TfrmDB::sBtnSearchClick);
  connect(sBtnSearch, &QToolButton::clicked, this, [this] { sBtnStuSearchClick(); });
  connect(sBtnPrint, &QToolButton::clicked, this, [this] { sBtnPrintClick(); });
  connect(grdStuList, &QAbstractItemView::doubleClicked, this, [this] { grdListDblClick(); });

  FormCreate();

  // The parent panel lies over the page control, hidden.
  gbParent->hide();
  PageControl1Change();
  mniPersonalClick(0);
  mniClass_->setVisible(privileged());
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
  if (fdsParent) {
    fdsParent->OnStateChange = {};
    fdsParent->OnDataChange = {};
  }
  fdsMaster->OnDataChange = {};
  fdsMaster->OnStateChange = {};
  for (TPhotoBox* box : {imgStu, imgPrt}) box->SetDataSource(nullptr, {});
  delete dm_;
  dm_ = nullptr;
}

bool TfrmStu::grdStuListCalcCellColors(int row) const {
  if (!dm_ || !dm_->tblStu->Active() || row < 0 || row >= dm_->tblStu->RecordCount()) return false;
  const QDate q = dm_->tblStu->RowValue(row, dm_->tblStu->FieldByName(QStringLiteral("QDATE")).Index()).toDate();
  return q.isValid() && q > QDate(1900, 1, 1);
}

bool TfrmStu::privileged() const { return main_.Session.Privileged(); }

// The class check of the school's settings, as the data module read them.
int TfrmStu::secuChk() const { return dm_ ? dm_->Settings().SecuChk : 0; }

void TfrmStu::CreateDataModule() {
  dm_ = new TdmStu(main_, this);
  SetMasterSource(dm_->dsStu);
  grdStuList->SetDataSource(dm_->dsStu);
  grdStuList->SetColumns({{"SEQNO", 5, "No."}, {"CNAME", 12, "Name"}});
  grdList->SetColumns({{"CODE", 12, "Student ID"}, {"NAME", 55, "Student Name"},
                        {"SEX", 10, "Sex"}, {"CNAME", 12, "CName"}});
  grdFastEdit->SetDataSource(dm_->dsStu);
  edtCDesc->Link().SetDataSource(dm_->dsStu);
  edtCDesc->Link().SetDataField(QStringLiteral("ClassDesc"));
  // Every data-aware control built so far: the student's field, or the parent's.
  BindFields(this, dm_->dsStu, {{QStringLiteral("parent"), dm_->dsParent}});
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
  grdStu->SetDataSource(dm_->dsStuList);
  grdStu->SetColumns({{"CODE", 12, "Student ID"}, {"NAME", 40, "Student Name"},
                       {"CNAME", 10, "Name"}, {"SEX", 10, "Sex"}, {"CLASS", 6, "Class"},
                       {"QDATE", 10, "Quit Date"}});
  imgStu->SetDataSource(dm_->dsStu, QStringLiteral("CODE"));
  imgPrt->SetDataSource(dm_->dsParent, QStringLiteral("ICNO"));
  dlgLookup->SetLookupTable(dm_->sqlLookup);
  dlgLookup->Selected = {{QStringLiteral("Code"), 12, QStringLiteral("Code")}, {QStringLiteral("Name"), 35, QStringLiteral("Name-(B.Mal)")},
                         {QStringLiteral("CName"), 14, QStringLiteral("Name-(B.Cina)")}, {QStringLiteral("Class"), 6, QStringLiteral("Class")}};

  fdsParent = new TFormDataSource(this);
  fdsParent->setObjectName(QStringLiteral("fdsParent"));
  fdsParent->SetDataSource(dm_->dsParent);
  fdsParent->OnStateChange = [this](DataSource& s) {
    const DataSetState st = s.DataSet()->State();
    SetParentPanelState(st == DataSetState::Edit || st == DataSetState::Insert, st);
  };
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
DBEdit* Edit(QFormLayout* form, const QString& caption, const char* field, const QString& picture = {},
             const char* source = nullptr) {
  auto* e = new DBEdit;
  e->setObjectName(QStringLiteral("edt") + QString::fromLatin1(field));
  if (!picture.isEmpty()) e->SetPicture(picture);
  return Put(form, caption, field, e, source);
}
QWidget* Page(QTabWidget* pages, const QString& caption, QFormLayout** form, int tag = 0) {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("ts") + QString(caption).remove(u' ').remove(u'.').remove(u'/'));
  if (tag) SetTag(page, tag);
  *form = new QFormLayout(page);
  pages->addTab(page, caption);
  return page;
}
}  // namespace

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
  sex->SetItems({QStringLiteral("Lelaki"), QStringLiteral("Perempuan")}, {QStringLiteral("M"), QStringLiteral("F")});
  Edit(left, QStringLiteral("I/C No."), "ICNO", QStringLiteral("*[&,#,;#,;&]"));
  Edit(left, QStringLiteral("Birth Certificate No."), "BCERT", QStringLiteral("*[&,#,;/]"));
  Put(left, QStringLiteral("Date of Birth"), "BDATE", new DBDateEdit);
  auto addList = [this](QFormLayout* f, const QString& caption, const char* field, const char* name) {
    auto* c = Put(f, caption, field, new DBComboBox);
    c->setObjectName(QString::fromLatin1(name));
    lists_ << c;
    return c;
  };
  addList(right, QStringLiteral("Race"), "RACE", "cboRace");
  addList(right, QStringLiteral("Religion"), "RELIGION", "cboReligion");
  addList(right, QStringLiteral("Nationality"), "NATION", "cboNatnalty");
  Edit(right, QStringLiteral("Place of Birth"), "BAREA", QStringLiteral("*!"));
  auto* seq = Edit(right, QStringLiteral("Seq No."), "SEQNO");
  seq->setReadOnly(true);
  Put(right, QStringLiteral("Bioclock No."), "BCENRLNO", new DBNumberEdit);
  Edit(right, QStringLiteral("Registration No."), "REGNO", QStringLiteral("*!"));
  addList(right, QStringLiteral("Country"), "COUNTRY", "cboCountry");
  imgStu = new TPhotoBox(QStringLiteral("imgStu"), {110, 130}, Panel2);
  imgStu->DialogTitle = QStringLiteral("Editing Student Image");
  top->addWidget(imgStu, 0, 2);

  PageControl2 = new QTabWidget(tsDetail);
  PageControl2->setObjectName(QStringLiteral("PageControl2"));
  tsDetail->layout()->addWidget(PageControl2);
  QFormLayout* f = nullptr;

  Page(PageControl2, QStringLiteral("Contact Info."), &f);
  for (const char* a : {"HADDR1", "HADDR2", "HADDR3"}) Edit(f, QStringLiteral("Address"), a, QStringLiteral("*!"));
  Edit(f, QStringLiteral("Tel No."), "HTEL", QStringLiteral("*[&,#,;#,;&]"));
  Edit(f, QStringLiteral("Poscode"), "POSCOD", QStringLiteral("#####"));
  Edit(f, QStringLiteral("Town"), "DISTRICT");
  addList(f, QStringLiteral("State"), "STATE", "cboState");
  Edit(f, QStringLiteral("User Name"), "USERNAME");
  edtPassword = Edit(f, QStringLiteral("Password"), "USERPSWD");
  edtPassword->setObjectName(QStringLiteral("edtPassword"));
  edtPassword->setEchoMode(QLineEdit::Password);  // typed, never shown

  Page(PageControl2, QStringLiteral("Personal Info."), &f);
  addList(f, QStringLiteral("Health Information"), "HEALTHREM", "cboHealth");
  Put(f, QStringLiteral("Distance house from school (KM)"), "DISTCEKM", new DBNumberEdit);
  addList(f, QStringLiteral("Transport to school"), "TRANSPORT", "cboTransport");
  addList(f, QStringLiteral("Hostel Type"), "HOS_TYPE", "cboHosType");
  Edit(f, QStringLiteral("Hostel Name"), "HOS_NAME");
  Edit(f, QStringLiteral("Hostel Address"), "HOS_ADDR");
  auto check = [](QFormLayout* form, const QString& caption, const char* field) {
    auto* c = Put(form, caption, field, new DBCheckBox);
    c->ValueChecked = 1;
    c->ValueUnchecked = 0;
    return c;
  };
  check(f, QStringLiteral("OKU"), "OKU");
  Edit(f, QStringLiteral("OKU Card No."), "OKUCARD");
  addList(f, QStringLiteral("OKU Category"), "OKUCAT", "cboOKUCat");
  addList(f, QStringLiteral("Blood Type"), "BLOODTYPE", "cboBloodType");
  auto* beh = Put(f, QStringLiteral("Behaviour"), "BEHAVIOUR", new DBComboBox);
  beh->SetItems({QStringLiteral("Amat Baik"), QStringLiteral("Baik"), QStringLiteral("Sederhana"), QStringLiteral("Memuaskan"),
                 QStringLiteral("Buruk")},
                {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D"), QStringLiteral("E")});
  addList(f, QStringLiteral("Career"), "JOBTYPE", "cboCareer");
  Put(f, QStringLiteral("Position in house"), "CHILDNO", new DBNumberEdit);
  check(f, QStringLiteral("Orphan"), "YATIM");

  Page(PageControl2, QStringLiteral("Family Info."), &f, 99);
  auto parentRow = [&](const QString& caption, TLookupComboDlg*& edit, QPushButton*& button, const char* nameField) {
    auto* row = new QWidget;
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    edit = new TLookupComboDlg(row);
    h->addWidget(edit);
    auto* name = new DBEdit(row);
    name->setReadOnly(true);
    Bound(name, nameField);
    h->addWidget(name, 1);
    button = new QPushButton(QStringLiteral("Details"), row);
    h->addWidget(button);
    f->addRow(caption, row);
  };
  parentRow(QStringLiteral("Father I/C No."), cboFather, bBtnFather, "FName");
  parentRow(QStringLiteral("Mother I/C No."), cboMother, bBtnMother, "MName");
  parentRow(QStringLiteral("Guardian I/C No."), cboGuardian, bBtnGuardian, "GName");
  cboFather->setObjectName(QStringLiteral("cboFather"));
  cboMother->setObjectName(QStringLiteral("cboMother"));
  cboGuardian->setObjectName(QStringLiteral("cboGuardian"));
  bBtnFather->setObjectName(QStringLiteral("bBtnFather"));
  bBtnMother->setObjectName(QStringLiteral("bBtnMother"));
  bBtnGuardian->setObjectName(QStringLiteral("bBtnGuardian"));
  addList(f, QStringLiteral("Guardian Type"), "GUARDTYPE", "cboGuardType");
  auto* income = Put(f, QStringLiteral("Parent Income"), "INCOME", new DBNumberEdit);
  income->setObjectName(QStringLiteral("edtIncome"));
  connect(bBtnFather, &QPushButton::clicked, this, [this] { Guarded([this] { bBtnFatherClick(); }); });
  connect(bBtnMother, &QPushButton::clicked, this, [this] { Guarded([this] { bBtnMotherClick(); }); });
  connect(bBtnGuardian, &QPushButton::clicked, this, [this] { Guarded([this] { bBtnGuardianClick(); }); });

  Page(PageControl2, QStringLiteral("School Info."), &f);
  Put(f, QStringLiteral("Starting Date"), "REGDATE", new DBDateEdit);
  Edit(f, QStringLiteral("Starting Std."), "REGSTD");
  addList(f, QStringLiteral("Next Year Class"), "NEWCLASS", "cboNewClass");
  addList(f, QStringLiteral("Sport Group"), "SGROUP", "cboSGroup");
  Edit(f, QStringLiteral("Transfer From"), "TFFROM");
  for (const char* d : {"DUTY1", "DUTY2", "DUTY3"}) addList(f, QStringLiteral("Current Duty:"), d, d);
  Put(f, QStringLiteral("Quit Date"), "QDATE", new DBDateEdit);
  Edit(f, QStringLiteral("Transfer To"), "QUITTO");
  Edit(f, QStringLiteral("Reason"), "QREM");
  Edit(f, QStringLiteral("Old Code"), "OLDCODE")->setReadOnly(true);
  edtTDate = Put(f, QStringLiteral("Transfer Class Date"), "TDATE", new DBDateEdit);
  edtTDate->setObjectName(QStringLiteral("edtTDate"));
  edtGYear = Edit(f, QStringLiteral("Quit Year"), "GYEAR", QStringLiteral("#[###]"));
  edtGYear->setObjectName(QStringLiteral("edtGYear"));
  lblGYear = qobject_cast<QLabel*>(f->labelForField(edtGYear));
  lblGYear->setObjectName(QStringLiteral("lblGYear"));
  addList(f, QStringLiteral("Secondary School"), "SECDRSCH", "cboSecSch");
  Edit(f, QStringLiteral("Result Group"), "RESULTGRP");
  check(f, QStringLiteral("Librarian"), "LIB");

  Page(PageControl2, QStringLiteral("UPSR Info."), &f);
  Edit(f, QStringLiteral("Year"), "UPSRYEAR", QStringLiteral("#[###]"));
  Edit(f, QStringLiteral("Candidate's No."), "UPSRNO");
  auto* kod = Put(f, QStringLiteral("Code"), "UPSRKOD", new DBComboBox);
  kod->SetItems({QStringLiteral("011 & 012"), QStringLiteral("021 & 022")}, {QStringLiteral("1"), QStringLiteral("2")});
  const QList<std::pair<const char*, const char*>> grades{
      {"Bahasa Malaysia Comprehension", "UPSRB2"}, {"Bahasa Malaysia Composition", "UPSRB1"}, {"Bahasa Cina Comprehension", "UPSRC2"},
      {"Bahasa Cina Composition", "UPSRC1"}, {"English Comprehension", "UPSRE"}, {"English Composition", "UPSRE1"},
      {"Maths", "UPSRM"}, {"Science", "UPSRS"}, {"PAFA", "UPSRP"}, {"PEKA", "UPSRSP"},
      {"Year 4 Pertuturan", "M4GRED4"}, {"Year 4 Penulisan", "M1GRED4"}, {"Year 5 Pertuturan", "M4GRED5"},
      {"Year 5 Penulisan", "M1GRED5"}, {"Year 6 Pertuturan", "M4GRED6"}, {"Year 6 Penulisan", "M1GRED6"}};
  for (const auto& [caption, field] : grades)
    Edit(f, QString::fromLatin1(caption), field, QString::fromLatin1(field) == QLatin1String("UPSRSP") ? QStringLiteral("*!") : QStringLiteral("&"));

  Page(PageControl2, QStringLiteral("Co-Curriculum"), &f, 99);
  for (int i = 1; i <= 5; ++i) addList(f, QStringLiteral("Co-Curriculum %1").arg(i), qPrintable(QStringLiteral("EXC%1").arg(i)),
                                       qPrintable(QStringLiteral("cboExC%1").arg(i)));
  for (const char* t : {"UNIFTAL", "SOCITAL", "SPORTAL"}) check(f, QStringLiteral("Talented (BKT)"), t);
  for (const char* g : {"UNIFINT", "SOCIINT", "SPORINT"}) Edit(f, QStringLiteral("Grade of Interest"), g, QStringLiteral("&"));
  for (const char* p : {"EXC1P", "EXC2P", "EXC3P"}) addList(f, QStringLiteral("Position Title"), p, p);
  for (const char* p : {"EXC1C", "EXC2C", "EXC3C"}) addList(f, QStringLiteral("Participation"), p, p);
  for (const char* p : {"EXC1A", "EXC2A", "EXC3A"}) addList(f, QStringLiteral("Achievement"), p, p);
  for (const char* d : {"DUTYC1", "DUTYC2"}) addList(f, QStringLiteral("Duty"), d, d);

  Page(PageControl2, QStringLiteral("Honour Report Card"), &f);
  Put(f, QStringLiteral("Honour (Semester 1)"), "EXREM1UD", new DBMemo)->setObjectName(QStringLiteral("memExRem1Ud"));
  Put(f, QString(), "EXREM1", new DBMemo)->setReadOnly(true);
  Put(f, QStringLiteral("Honour (Semester 2)"), "EXREMUD", new DBMemo)->setObjectName(QStringLiteral("memExRemUd"));
  Put(f, QString(), "EXREM", new DBMemo)->setReadOnly(true);

  Page(PageControl2, QStringLiteral("Honour/Remarks"), &f, 99);
  Put(f, QStringLiteral("Remarks"), "REMARK", new DBMemo);
  Put(f, QStringLiteral("Honour (Certificate)"), "EXREMM", new DBMemo);
  Put(f, QStringLiteral("Honour (Co-Curriculum)"), "CCREM", new DBMemo);

  auto gridPage = [this](const QString& caption, const char* name, int tag) {
    auto* page = new QWidget;
    if (tag) SetTag(page, tag);
    auto* g = new DBGrid(page);
    g->setObjectName(QString::fromLatin1(name));
    SetTag(g, 99);
    (new QVBoxLayout(page))->addWidget(g);
    PageControl2->addTab(page, caption);
    return g;
  };
  BuildSupportGrids();
  grdLibrary = gridPage(QStringLiteral("Library Info."), "grdLibrary", 99);
  grdLibrary->SetEditing(false);
}

void TfrmStu::BuildParentPanel() {
  gbParent = new QGroupBox(QStringLiteral("Parent Detail"), this);
  gbParent->setObjectName(QStringLiteral("gbParent"));
  gbParent->setAutoFillBackground(true);
  auto* v = new QVBoxLayout(gbParent);
  auto* f = new QFormLayout;
  v->addLayout(f);
  edtParentIC = Edit(f, QStringLiteral("Parent I/C"), "ICNO", QStringLiteral("*[&,#,;#,;&]"), "parent");
  SetTag(edtParentIC, 0);
  edtParentIC->setObjectName(QStringLiteral("edtParentIC"));
  edtParentName = Edit(f, QStringLiteral("Name (B.Mal)"), "NAME", QStringLiteral("*!"), "parent");
  edtParentName->setObjectName(QStringLiteral("edtParentName"));
  Edit(f, QStringLiteral("Ref No."), "REFNO", {}, "parent");
  Edit(f, QStringLiteral("Name (Chinese)"), "CNAME", {}, "parent");
  auto* rel = Put(f, QStringLiteral("Relation"), "RELATION", new DBComboBox, "parent");
  rel->setObjectName(QStringLiteral("cboRelation"));
  lists_ << rel;
  Edit(f, QStringLiteral("Occupation LDesc"), "OCCUPLD", {}, "parent");
  Put(f, QStringLiteral("Income"), "INCOME", new DBNumberEdit, "parent");
  Edit(f, QStringLiteral("H/P No."), "HPHONE", {}, "parent");
  Edit(f, QStringLiteral("Tel No. (Home)"), "HTEL", {}, "parent");
  for (const char* a : {"ADDR1", "ADDR2", "ADDR3"}) Edit(f, QStringLiteral("Address"), a, QStringLiteral("*!"), "parent");
  Edit(f, QStringLiteral("Tel No. (Office)"), "OTEL", {}, "parent");
  imgPrt = new TPhotoBox(QStringLiteral("imgPrt"), {110, 130}, gbParent);
  imgPrt->DialogTitle = QStringLiteral("Editing Student Image");
  v->addWidget(imgPrt);
  grdStu = new DBGrid(gbParent);
  grdStu->setObjectName(QStringLiteral("grdStu"));
  grdStu->SetEditing(false);
  v->addWidget(grdStu, 1);
  bBtnClose = new QPushButton(QStringLiteral("Close"), gbParent);
  bBtnClose->setObjectName(QStringLiteral("bBtnClose"));
  v->addWidget(bBtnClose);
  connect(bBtnClose, &QPushButton::clicked, this, [this] { Guarded([this] { bBtnCloseClick(); }); });
  connect(grdStu, &QAbstractItemView::doubleClicked, this, [this] { Guarded([this] { grdStuDblClick(); }); });
}

void TfrmStu::FillCodeLists() {
  for (DBComboBox* c : lists_) {
    const QString field = BoundField(c).toUpper();
    if (field == QLatin1String("RACE")) FillList(c, main_.tblRace);
    else if (field == QLatin1String("RELIGION")) FillList(c, main_.tblReligion);
    else if (field == QLatin1String("NATION")) FillList(c, main_.tblNation, "Nation", "");
    else if (field == QLatin1String("COUNTRY")) FillList(c, main_.tblCtry);
    else if (field == QLatin1String("STATE")) FillList(c, main_.tblState);
    else if (field == QLatin1String("HEALTHREM")) FillList(c, main_.tblSick);
    else if (field == QLatin1String("TRANSPORT")) FillList(c, main_.tblTrans);
    else if (field == QLatin1String("HOS_TYPE")) FillList(c, main_.tblHosTyp);
    else if (field == QLatin1String("OKUCAT")) FillList(c, main_.tblOKUCat);
    else if (field == QLatin1String("BLOODTYPE")) FillList(c, main_.tblBloodT);
    else if (field == QLatin1String("JOBTYPE")) FillList(c, main_.tblJobTyp);
    else if (field == QLatin1String("GUARDTYPE")) FillList(c, main_.tblGuard);
    else if (field == QLatin1String("NEWCLASS")) FillList(c, main_.tblClass, "Code", "CDesc");
    else if (field == QLatin1String("SGROUP")) FillList(c, main_.tblSportGrp);
    else if (field.startsWith(QLatin1String("DUTY"))) FillList(c, main_.tblDuty);
    else if (field == QLatin1String("SECDRSCH")) FillList(c, main_.tblSecSch);
    else if (field == QLatin1String("RELATION")) FillList(c, main_.tblRelation);
    else if (field == QLatin1String("EXC1")) FillList(c, dm_->tblExClass, "Code", "Description", QStringLiteral("U"));
    else if (field == QLatin1String("EXC2")) FillList(c, dm_->tblExClass, "Code", "Description", QStringLiteral("C"));
    else if (field == QLatin1String("EXC3")) FillList(c, dm_->tblExClass, "Code", "Description", QStringLiteral("S"));
    else if (field.startsWith(QLatin1String("EXC")) && field.size() == 4) FillList(c, dm_->tblExClass);
    else if (field.endsWith(u'P')) FillList(c, main_.tblExClassP);
    else if (field.startsWith(QLatin1String("EXC")) && field.endsWith(u'C')) FillList(c, main_.tblExC);
    else if (field.startsWith(QLatin1String("EXC")) && field.endsWith(u'A')) FillList(c, main_.tblExA);
  }
  FillFastEditLists();
}

void TfrmStu::FillClassList() {
  ownClass_.clear();
  const QSignalBlocker block(cboKelas);
  cboKelas->clear();
  DbConnection* db = Connection();
  QStringList classes;
  if (db) {
    QSqlQuery q = db->Execute(QStringLiteral("SELECT Code FROM Class WHERE Closed=0 ORDER BY ClassStd,ClassPos"));
    while (q.next()) classes << q.value(0).toString();
  }
  if (!privileged() && secuChk() == 1) {
    QStringList own;
    for (const QString& c : classes)
      if (RecordExists(*db, QStringLiteral("Class"), QStringLiteral("Code = ? AND FormTch = ?"), {c, main_.Session.UserCode})) {
        own << c;
        ownClass_ = c;
      }
    classes = own;
  }
  if (classes.isEmpty()) classes << QStringLiteral("-");
  cboKelas->addItems(classes);
  cboKelas->setCurrentIndex(0);
  cboKelasChange();
}

// ---------------------------------------------------------------- class, counts, modes

void TfrmStu::cboKelasChange() {
  const QString cls = cboKelas->currentText();
  if (!privileged() && secuChk() == 1 && mniNextYear_) mniNextYear_->setVisible(cls == ownClass_);
  dm_->SetClassFilter(cls);
  dm_->tblStu->Refresh();
  UpdateCounts();
}

void TfrmStu::UpdateCounts() {
  DbConnection* db = Connection();
  if (!db || !dm_) return;
  edtTotStu->setText(db->Scalar(QStringLiteral("SELECT Count(*) TotStu FROM Student WHERE QDate is null and GYear=0")).toString());
  edtTotal->setText(db->Scalar(QStringLiteral("SELECT Count(*) TotStu FROM Student WHERE QDate is null and GYear=0 and Class=?"),
                               {cboKelas->currentText()})
                        .toString());
}

void TfrmStu::SetEditMode(bool editing, DataSetState state) {
  if (dm_) UpdateCounts();
  if (PageControl1->currentWidget() == tsList) {
    {
      const QSignalBlocker block(PageControl1);
      PageControl1->setCurrentWidget(tsDetail);
    }
    PageControl1Change();
  }
  if (PageControl1->currentWidget() == tsDetail) {
    EnableTabSheets(PageControl2, editing);
    for (QWidget* w : {static_cast<QWidget*>(cboFather), static_cast<QWidget*>(cboMother), static_cast<QWidget*>(cboGuardian)})
      w->setEnabled(editing);
    for (auto* m : PageControl2->findChildren<DBMemo*>()) {
      const QString fld = BoundField(m);
      if (fld == QLatin1String("EXREM1UD") || fld == QLatin1String("EXREMUD")) m->setEnabled(editing);
      else if (fld != QLatin1String("EXREM1") && fld != QLatin1String("EXREM")) m->setReadOnly(!editing);
    }
    // The honour page always shows.
    for (int i = 0; i < PageControl2->count(); ++i)
      if (PageControl2->tabText(i) == QLatin1String("Honour Report Card")) {
        PageControl2->widget(i)->setEnabled(true);
        PageControl2->setTabEnabled(i, true);
      }
    grdStuList->setEnabled(!editing);
    SetGridEditing(grdSupport, int(state));
    SetGridEditing(grdDepend, int(state));
  }
  TfrmDB::SetEditMode(editing, state);
  if (PageControl1->currentWidget() != tsFastEdit) {
    grdFastEdit->setEnabled(!editing);
    PageControl1->setTabVisible(PageControl1->indexOf(tsFastEdit), !editing);
  }
}

void TfrmStu::PageControl1Change() {
  if (!dm_ || !tsFastEdit) return;
  if (PageControl1->currentWidget() == tsFastEdit && cboKelas->currentText().isEmpty()) {
    ShowInfo(QStringLiteral("Fast Edit only allow when Class selected !"));
    const QSignalBlocker block(PageControl1);
    PageControl1->setCurrentWidget(tsDetail);
  }
  DBNavigator1->setEnabled(PageControl1->currentWidget() != tsFastEdit);
  DBNavigator2->setEnabled(DBNavigator1->isEnabled());
  if (PageControl1->currentWidget() == tsFastEdit) {
    mniSeqNo_->setVisible(cboKelas->currentIndex() == 0 || privileged());
    mniPersonalClick(columnSet_);
  }
  parentFlag_ = -1;
}

// ---------------------------------------------------------------- search, print

void TfrmStu::sBtnStuSearchClick() {
  Guarded([this] {
    dlgLookup->SetLookupTable(dm_->sqlLookup);
    if (!dm_->sqlLookup->Active()) dm_->sqlLookup->Open();
    if (!dlgLookup->Execute()) return;
    BusyCursor busy;
    if (privileged()) dm_->SetClassFilter(QString());
    dlgLookup->Synchronize(*dm_->tblStu);
    if (!dm_->tblStu->Eof() || dm_->tblStu->RecordCount() > 0) {
      const QString cls = dm_->tblStu->FieldValue(QStringLiteral("CLASS")).toString();
      const QString code = dm_->tblStu->FieldValue(QStringLiteral("CODE")).toString();
      const int idx = cboKelas->findText(cls);
      {
        const QSignalBlocker block(cboKelas);
        if (idx >= 0) cboKelas->setCurrentIndex(idx);
      }
      cboKelasChange();
      dm_->tblStu->Locate(QStringLiteral("CODE"), code);
    }
  });
}

void TfrmStu::sBtnPrintClick() {
  Guarded([this] {
    if (FormClassRegistered(QStringLiteral("repStuByClass")))
      ShowForm(this, FindFormClass(QStringLiteral("repStuByClass"), main_), QStringLiteral("repStuByClass"));
  });
}

// ---------------------------------------------------------------- photos

void TfrmStu::fdsMasterDataChange() {
  Dataset* ds = dm_->tblStu;
  if (ds->IsEditing()) return;
  const QString code = ds->IsEmpty() ? QString() : ds->FieldValue(QStringLiteral("CODE")).toString();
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
  deleteProgress_.reset();
  if (b != NavBtn::nbDelete) return;
  // The navigator deletes after this (after its question, where it asks one): what the where-used
  // scan reports shows in the progress window, which closes once the command is over (the next
  // turn of the event loop after the first report: the refusal's message box, or the return).
  deleteProgress_.emplace(dm_->OnProgress, QStringLiteral("Delete"));
  dm_->OnProgress = [this, show = dm_->OnProgress](int percent, const QString& text) {
    show(percent, text);
    if (closeArmed_) return;
    closeArmed_ = true;
    QTimer::singleShot(0, this, [this] {
      closeArmed_ = false;
      deleteProgress_.reset();
    });
  };
}

void TfrmStu::changeEvent(QEvent* e) {
  TfrmDB::changeEvent(e);
  if (e->type() == QEvent::ActivationChange && isActiveWindow()) Guarded([this] { FormActivate(); });
}

void TfrmStu::FormActivate() {
  if (!dm_ || dm_->tblStu->IsEditing() || dm_->tblParent->IsEditing()) return;
  dm_->tblStu->Refresh();
  dm_->tblParent->Refresh();
}

// ---------------------------------------------------------------- parent panel

void TfrmStu::OpenParent(TLookupComboDlg* edit, int which) {
  const bool browsing = !dm_->tblStu->IsEditing();
  const QString ic = edit->Text().trimmed();
  if (browsing && ic.isEmpty()) return;
  parentFlag_ = which;
  storedParent_ = true;
  if (!ic.isEmpty()) {
    dm_->tblParent->Refresh();
    storedParent_ = dm_->tblParent->Locate(QStringLiteral("ICNO"), ic);
  } else {
    storedParent_ = false;
  }
  if (browsing && !storedParent_) return;
  ShowParentPanel(true);
}

void TfrmStu::bBtnFatherClick() { OpenParent(cboFather, 0); }
void TfrmStu::bBtnMotherClick() { OpenParent(cboMother, 1); }
void TfrmStu::bBtnGuardianClick() { OpenParent(cboGuardian, 2); }

void TfrmStu::ShowParentPanel(bool show) {
  if (show) {
    gbParent->setGeometry(PageControl1->geometry().adjusted(-5, 0, 0, 0));
    gbParent->raise();
  }
  gbParent->setVisible(show);
  for (QWidget* w : {static_cast<QWidget*>(PageControl1), static_cast<QWidget*>(cboKelas), static_cast<QWidget*>(DBNavigator1),
                     static_cast<QWidget*>(DBNavigator2), static_cast<QWidget*>(sBtnPrint), static_cast<QWidget*>(sBtnSearch),
                     static_cast<QWidget*>(sBtnClose), static_cast<QWidget*>(sBtnSetRights), static_cast<QWidget*>(Panel7)})
    w->setEnabled(!show);
  const bool studentEditing = dm_->tblStu->IsEditing();
  if (show && studentEditing) {
    if (storedParent_) dm_->tblParent->Edit();
    else dm_->tblParent->Append();
  }
  if (!show && studentEditing) {
    if (QWidget* name = findChild<QWidget*>(QStringLiteral("edtNAME"))) name->setFocus();
  }
  if (show) SetParentPanelState(dm_->tblParent->IsEditing(), dm_->tblParent->State());
}

void TfrmStu::SetParentPanelState(bool editing, DataSetState state) {
  for (QWidget* w : gbParent->findChildren<QWidget*>()) {
    if (w == bBtnClose || w == grdStu || grdStu->isAncestorOf(w) || w == imgPrt) continue;
    if (dynamic_cast<DataAware*>(w)) w->setEnabled(editing);
  }
  grdStu->setEnabled(!editing);
  edtParentIC->setEnabled(editing && state == DataSetState::Insert);
  if (editing && gbParent->isVisible()) (state == DataSetState::Insert ? edtParentIC : edtParentName)->setFocus();
}

void TfrmStu::bBtnCloseClick() {
  if (dm_->tblParent->IsEditing()) dm_->tblParent->UpdateRecord();
  const QString ic = dm_->tblParent->FieldValue(QStringLiteral("ICNO")).toString();
  if (dm_->tblStu->IsEditing() && dm_->tblParent->IsEditing()) {
    if (MessageDlg(TMsgKind::Confirmation, QStringLiteral("Save Changes ?"), QMessageBox::Yes | QMessageBox::No) ==
        QMessageBox::Yes) {
      dm_->tblParent->Post();  // a refused check leaves the panel open
    } else {
      dm_->tblParent->Cancel();
    }
  } else if (dm_->tblParent->IsEditing()) {
    dm_->tblParent->Cancel();
  }
  ShowParentPanel(false);
  if (PageControl1->currentWidget() == tsDetail && dm_->tblStu->IsEditing() && !ic.isEmpty()) {
    const QList<TLookupComboDlg*> edits{cboFather, cboMother, cboGuardian};
    if (parentFlag_ >= 0 && edits[parentFlag_]->Text().isEmpty()) {
      edits[parentFlag_]->setFocus();
      edits[parentFlag_]->AssignText(ic);
      static const char* const fields[] = {"FICNO", "MICNO", "GICNO"};
      dm_->tblStu->FieldByName(QString::fromLatin1(fields[parentFlag_])).SetValue(ic);
    }
  }
  parentFlag_ = -1;
}

void TfrmStu::grdStuDblClick() {
  if (dm_->sqlStu->IsEmpty()) return;
  const QString cls = dm_->sqlStu->FieldValue(QStringLiteral("CLASS")).toString();
  const QVariant seq = dm_->sqlStu->FieldValue(QStringLiteral("SEQNO"));
  const QString code = dm_->sqlStu->FieldValue(QStringLiteral("CODE")).toString();
  ShowParentPanel(false);
  if (dm_->tblStu->IsEditing()) return;
  BusyCursor busy;
  if (privileged() && cls != cboKelas->currentText()) dm_->SetClassFilter(QString());
  if (!dm_->tblStu->Locate(QStringLiteral("CLASS;SEQNO"), QVariantList{cls, seq}) &&
      !dm_->tblStu->Locate(QStringLiteral("CODE"), code)) {
    ShowError(QStringLiteral("Record Not Found !"));
    return;
  }
  if (cls != cboKelas->currentText()) {
    const int idx = cboKelas->findText(cls);
    {
      const QSignalBlocker block(cboKelas);
      if (idx >= 0) cboKelas->setCurrentIndex(idx);
    }
    cboKelasChange();
    dm_->tblStu->Locate(QStringLiteral("CODE"), code);
  }
}
