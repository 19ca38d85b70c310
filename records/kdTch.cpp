#include "platform/db/Connection.h"
#include "kdTch.h"

#include <algorithm>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGuiApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPixmap>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QSplitter>
#include <QVBoxLayout>

#include "framework/FormFuc.h"
#include "framework/LookCbo.h"
#include "framework/FieldBinding.h"
#include "framework/PhotoBox.h"
#include "framework/ProgressDlg.h"
#include "framework/kvMainDm.h"
#include "platform/core/Errors.h"
#include "platform/data/SqlDataset.h"
#include "platform/widgets/DBEdits.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DialogLayout.h"
#include "platform/widgets/Tag.h"
#include "records/PrtFields.h"
#include "records/kdTchDm.h"
#include "shell/FormRegistry.h"
#include "platform/widgets/Translatable.h"

using namespace qv::widgets;

namespace {
// The dictionary's row of a teacher's "Position": a post (the pupils' "Position" is a rank).
const QString kPostKey = QStringLiteral("Position (post)");

const QString kStatusSql[2][2] = {
    {QStringLiteral("SELECT Code, Name, CName, ICNo, Sex FROM Teacher WHERE QDate is not null ORDER BY Code"),
     QStringLiteral("SELECT Count(*) TotTch FROM Teacher WHERE QDate is not null")},
    {QStringLiteral("SELECT Code, Name, CName, ICNo, Sex FROM Teacher WHERE QDate is null ORDER BY Code"),
     QStringLiteral("SELECT Count(*) TotTch FROM Teacher WHERE QDate is null")},
};
}  // namespace

TfrmTch::TfrmTch(TdmMain& main, QWidget* owner) : TfrmDB(owner), main_(main) {
  setObjectName(QStringLiteral("frmTch"));
  setWindowTitle(QStringLiteral("Teacher Maintenance"));

  // ---- Detail: the personal data in two columns beside the photo, the inner pages below, so
  // the whole window fits a 1366x768 screen.
  auto* grid = new QGridLayout(Panel2);
  auto* form = new QFormLayout;
  auto* form2 = new QFormLayout;
  grid->addLayout(form, 0, 0);
  grid->addLayout(form2, 0, 1);
  grid->setColumnStretch(0, 3);
  grid->setColumnStretch(1, 2);
  // The controls the window works with carry object names (tests find them by these).
  auto named = [](auto* control, const char* name) {
    control->setObjectName(QLatin1String(name));
    return control;
  };
  edtCode = named(Bound(new DBEdit(Panel2), "CODE"), "edtCode");
  // Teacher IDs are upper case, as every teacher lookup and the listing's code range type them.
  edtCode->setValidator(new qv::widgets::UpperCaseValidator(edtCode));
  SetTag(edtCode, -1);
  form->addRow(QStringLiteral("Teacher ID"), edtCode);
  edtName = named(Bound(new DBEdit(Panel2), "NAME"), "edtName");
  SetTag(edtName, -2);
  form->addRow(QStringLiteral("Name (B.Mal)"), edtName);
  form->addRow(QStringLiteral("Name (Chinese)"), named(Bound(new DBEdit(Panel2), "CNAME"), "edtCName"));
  auto* ic = named(Bound(new DBEdit(Panel2), "ICNO"), "edtIcNo");
  ic->SetPicture(QStringLiteral("*[&,#,;#,;&]"));
  form->addRow(QStringLiteral("I/C No."), ic);
  auto* sex = named(Bound(new DBComboBox(Panel2), "SEX"), "cboSex");
  sex->SetItems({QStringLiteral("Lelaki"), QStringLiteral("Perempuan")}, {QStringLiteral("M"), QStringLiteral("F")});
  qv::widgets::SetFixedItems(sex);  // shown in the language; the letter is stored
  form->addRow(QStringLiteral("Sex"), sex);
  cboRace = named(Bound(new DBComboBox(Panel2), "RACE"), "cboRace");
  form2->addRow(QStringLiteral("Race"), cboRace);
  cboReligion = named(Bound(new DBComboBox(Panel2), "RELIGION"), "cboReligion");
  form2->addRow(QStringLiteral("Religion"), cboReligion);
  cboNation = named(Bound(new TLookupCombo(Panel2), "NATION"), "cboNation");
  form2->addRow(QStringLiteral("Nationality"), cboNation);
  form2->addRow(QStringLiteral("Date of Birth"), named(Bound(new DBDateEdit(Panel2), "BDATE"), "edtBDate"));
  form2->addRow(QStringLiteral("Second ID"), named(Bound(new DBEdit(Panel2), "SECONDID"), "edtSecondID"));
  imgTch = new TPhotoBox(QStringLiteral("imgTch"), {120, 150}, Panel2);
  imgTch->DialogTitle = QStringLiteral("Editing Teacher Image");
  grid->addWidget(imgTch, 0, 2, Qt::AlignTop);

  // ---- The inner pages, beside Panel2 so the information pages stay usable while browsing.
  // The pages of fields scroll when the window is made smaller than they are.
  PageControl2 = new QTabWidget(tsDetail);
  PageControl2->setObjectName(QStringLiteral("PageControl2"));
  PageControl2->setUsesScrollButtons(false);  // every page's tab in sight
  tsDetail->layout()->addWidget(PageControl2);
  auto page = [this](const QString& title, bool keep) {
    auto* w = new QWidget;
    if (keep) SetTag(w, 99);
    PageControl2->addTab(w, title);
    return w;
  };
  // A page of fields: the tab page scrolls its content; returns the content.
  auto fieldPage = [this, &named](const QString& title, const char* name) {
    auto* area = named(new QScrollArea, name);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    area->setWidget(content);
    PageControl2->addTab(area, title);
    return content;
  };
  auto lookupRow = [](QFormLayout* f, const QString& caption, TLookupComboDlg*& combo, const char* field,
                      const char* descField, QWidget* parent, const QString& name) {
    combo = Bound(new TLookupCombo(parent), field);
    combo->setObjectName(name);
    auto* desc = Bound(new DBEdit(parent), descField);
    desc->setObjectName(QStringLiteral("edt") + QString::fromLatin1(descField));
    f->addRow(caption, DescribedLookup(combo, desc));
    return f->itemAt(f->rowCount() - 1, QFormLayout::LabelRole)->widget();
  };
  // Two columns of fields on a page.
  auto twoColumns = [](QWidget* content) {
    auto* h = new QHBoxLayout(content);
    auto* left = new QFormLayout;
    auto* right = new QFormLayout;
    h->addLayout(left, 1);
    h->addSpacing(12);
    h->addLayout(right, 1);
    return std::pair{left, right};
  };

  QWidget* contact = fieldPage(QStringLiteral("Contact Info."), "tsContact");
  tsContact = PageControl2->widget(PageControl2->count() - 1);
  auto [fc, fc2] = twoColumns(contact);
  // An address line shows some 30 characters.
  const auto address = [contact](const char* field) {
    auto* e = Bound(new DBEdit(contact), field);
    e->setMinimumWidth(e->fontMetrics().averageCharWidth() * 30);
    return e;
  };
  fc->addRow(QStringLiteral("Address"), address("ADDR1"));
  fc->addRow(QString(), address("ADDR2"));
  fc->addRow(QString(), address("ADDR3"));
  auto* tel = Bound(new DBEdit(contact), "TEL");
  tel->SetPicture(QStringLiteral("*[&,#,;#,;&]"));
  fc->addRow(QStringLiteral("Tel No."), tel);
  cboType = named(Bound(new DBComboBox(contact), "TCHTYPE"), "cboType");
  cboType->SetItems({QStringLiteral("Guru Besar"), QStringLiteral("Guru"), QStringLiteral("Pekerja"),
                     QStringLiteral("JuruTeknik"), QStringLiteral("Guard")},
                    {QStringLiteral("G"), QStringLiteral("T"), QStringLiteral("S"), QStringLiteral("J"), QStringLiteral("D")});
  qv::widgets::SetFixedItems(cboType);  // shown in the language; the letter is stored
  fc->addRow(QStringLiteral("Type"), cboType);
  cboSession = named(Bound(new DBComboBox(contact), "SESSION"), "cboSession");
  // A new school has no sessions: the list says where they are made.
  cboSession->SetEmptyHint(QStringLiteral("No sessions yet: add them in Setup > Table Maintenance > Teacher"));
  fc2->addRow(QStringLiteral("Session"), cboSession);
  auto* pos = Bound(new DBEdit(contact), "POSCOD");
  pos->SetPicture(QStringLiteral("#####"));
  fc2->addRow(QStringLiteral("Poscode"), pos);
  fc2->addRow(QStringLiteral("Town"), Bound(new DBEdit(contact), "DISTRICT"));
  lookupRow(fc2, QStringLiteral("State"), cboState, "STATE", "StateDesc", contact, QStringLiteral("cboState"));
  fc2->addRow(QStringLiteral("Bioclock No."), Bound(new DBNumberEdit(contact), "BCENRLNO"));

  QWidget* school = fieldPage(QStringLiteral("School Info."), "tsSchool");
  tsSchool = PageControl2->widget(PageControl2->count() - 1);
  auto [fs, fs2] = twoColumns(school);
  fs->addRow(QStringLiteral("Duty"), Bound(new DBEdit(school), "JOB"));
  fs->addRow(QStringLiteral("Quit Date"), named(Bound(new DBDateEdit(school), "QDATE"), "edtQDate"));
  fs->addRow(QStringLiteral("Reason"), Bound(new DBEdit(school), "QREM"));
  fs->addRow(QStringLiteral("Qualification"), Bound(new DBEdit(school), "EDUCATION"));
  fs2->addRow(QStringLiteral("Government ID"), Bound(new DBEdit(school), "GID"));
  fs2->addRow(QStringLiteral("Starting Date"), named(Bound(new DBDateEdit(school), "REGDATE"), "edtRegDate"));
  // A teacher's position is his post, not a rank.
  lookupRow(fs2, QStringLiteral("Position"), cboPosition, "POSTITLE", "Pos_Desc", school, QStringLiteral("cboPosition"))
      ->setProperty("DictionaryKey", kPostKey);
  // A new school has no positions: the lookup says where they are made.
  cboPosition->SetEmptyHint(QStringLiteral("No positions yet: add them in Setup > Table Maintenance > Teacher > Teacher Title"));

  tsRemark = named(page(QStringLiteral("Remarks"), true), "tsRemark");
  memRemark = named(Bound(new DBMemo(tsRemark), "REMARK"), "memRemark");
  (new QVBoxLayout(tsRemark))->addWidget(memRemark);
  tsClass = named(page(QStringLiteral("Class Info."), true), "tsClass");
  grdClass = named(new DBGrid(tsClass), "grdClass");
  SetTag(grdClass, 99);
  (new QVBoxLayout(tsClass))->addWidget(grdClass);
  tsLibrary = named(page(QStringLiteral("Library Info."), true), "tsLibrary");
  grdLibrary = named(new DBGrid(tsLibrary), "grdLibrary");
  SetTag(grdLibrary, 99);
  (new QVBoxLayout(tsLibrary))->addWidget(grdLibrary);

  // The jobs: "#1" to "#6" of each kind, three beside three.
  const char* jobPages[3] = {"School Job", "Co-Curriculum Job", "Hem Job"};
  const char* jobNames[3] = {"tsSchoolJob", "tsCoCJob", "tsHemJob"};
  const char* jobKeys[3] = {"TSCJOB%1", "TCCJOB%1", "HEMJOB%1"};
  const char* jobDescs[3] = {"SJ%1Desc", "CJ%1Desc", "HJ%1Desc"};
  for (int p = 0; p < 3; ++p) {
    QWidget* w = fieldPage(QString::fromLatin1(jobPages[p]), jobNames[p]);
    auto [fj, fj2] = twoColumns(w);
    for (int i = 1; i <= 6; ++i) {
      TLookupComboDlg* c = nullptr;
      const QByteArray key = QString::fromLatin1(jobKeys[p]).arg(i).toLatin1();
      const QByteArray desc = QString::fromLatin1(jobDescs[p]).arg(i).toLatin1();
      lookupRow(i <= 3 ? fj : fj2, QStringLiteral("#%1").arg(i), c, key.constData(), desc.constData(), w,
                QStringLiteral("cbo") + QString::fromLatin1(key));
      cboJobs << c;
    }
  }

  // ---- Status switch and total, beside the navigators.
  rgStatus = new QGroupBox(Panel1);
  rgStatus->setObjectName(QStringLiteral("rgStatus"));
  auto* rl = new QHBoxLayout(rgStatus);
  rbCurrent = named(new QRadioButton(QStringLiteral("Current"), rgStatus), "rbCurrent");
  rbQuit = named(new QRadioButton(QStringLiteral("Quit"), rgStatus), "rbQuit");
  rl->addWidget(rbCurrent);
  rl->addWidget(rbQuit);
  edtTotal = new QLineEdit(Panel1);
  edtTotal->setObjectName(QStringLiteral("edtTotal"));
  edtTotal->setReadOnly(true);
  edtTotal->setMaximumWidth(60);
  if (auto* bar = qobject_cast<QBoxLayout*>(Panel1->layout())) {
    bar->addWidget(rgStatus);
    bar->addWidget(edtTotal);
  }
  connect(rbCurrent, &QRadioButton::toggled, this, [this](bool on) {
    if (on) Guarded([this] { SetStatus(true); });
  });
  connect(rbQuit, &QRadioButton::toggled, this, [this](bool on) {
    if (on) Guarded([this] { SetStatus(false); });
  });

  // ---- List page: the side grid of names.
  grdSide = new DBGrid(tsList);
  grdSide->setObjectName(QStringLiteral("grdSide"));
  SetTag(grdSide, 99);
  if (auto* l = tsList->layout()) l->addWidget(grdSide);
  connect(grdSide, &QAbstractItemView::doubleClicked, this, &TfrmTch::grdListDblClick);

  NavHotKey()->OnPrint = [this] { sBtnPrintClick(); };

  FormCreate();
}

TfrmTch::~TfrmTch() = default;

void TfrmTch::CreateDataModule() {
  dm = new TdmTch(main_, this);
  // A delete (through the navigator) first scans where the teacher is still used; the scan
  // reports through the data module's OnProgress, shown in the progress window while it runs.
  ShowProgressOnDelete(*dm->tblTch, dm->OnProgress, QStringLiteral("Delete Teacher ID"));
  imgTch->SetDataSource(dm->dsTch, QStringLiteral("CODE"));
  BindFields(this, dm->dsTch);
  auto setupLookup = [](TLookupComboDlg* c, Dataset* table, const QString& keyField, const QString& caption) {
    c->SetLookupTable(table);
    c->LookupField = keyField;
    c->Caption = caption;
    // The shared check when the edit is left: "Code <text> Not Found !", the focus kept.
    c->NotFoundLabel = QStringLiteral("Code");
    c->Selected = {{keyField, 10, QStringLiteral("Code")}, {QStringLiteral("Description"), 35, QStringLiteral("Description")}};
  };
  setupLookup(cboNation, main_.tblNation, QStringLiteral("Nation"), QStringLiteral("Nationality"));
  cboNation->Selected = {{QStringLiteral("Nation"), 15, QStringLiteral("Nationality")}};
  setupLookup(cboState, main_.tblState, QStringLiteral("Code"), QStringLiteral("State"));
  setupLookup(cboPosition, main_.tblTchPos, QStringLiteral("Code"), QStringLiteral("Position"));
  cboPosition->CaptionKey = kPostKey;
  // The six lookups of each kind of job: its table, and where its jobs are made (a new school has none).
  const struct {
    Dataset* table;
    const char* hint;
  } jobKinds[3] = {
      {main_.tblTscJob, "No school jobs yet: add them in Setup > Table Maintenance > Teacher > School Job"},
      {main_.tblTccJob, "No co-curriculum jobs yet: add them in Setup > Table Maintenance > Teacher > Co-Curriculum Job"},
      {main_.tblHemJob, "No HEM jobs yet: add them in Setup > Table Maintenance > Teacher > Hem Job"}};
  for (int i = 0; i < cboJobs.size(); ++i) {
    const auto& kind = jobKinds[std::min(i / 6, 2)];
    setupLookup(cboJobs[i], kind.table, QStringLiteral("Code"), QStringLiteral("Job"));
    cboJobs[i]->SetEmptyHint(QString::fromLatin1(kind.hint));
  }

  auto* dsClass = new DataSource(dm->sqlClass, dm);
  grdClass->SetDataSource(dsClass);
  grdClass->SetColumns({{"CODE", 6, "Class"}, {"SUBJECT", 8, "Subject"},
                         {"SUBJNAME", 30, "Subject Name"}, {"STAR", 3, " "}});
  auto* dsLibrary = new DataSource(dm->sqlLibrary, dm);
  grdLibrary->SetDataSource(dsLibrary);
  grdLibrary->SetColumns({{"BOOKID", 12, "Book ID"}, {"NAME", 30, "Name"},
                           {"DATEOUT", 10, "Borrow"}, {"EXPDATE", 10, "Expire"},
                           {"DATERET", 10, "Return"}, {"PENALTY", 8, "Fine"},
                           {"PAYMENT", 8, "Payment"}});

  dlgLookup->SetLookupTable(dm->sqlLookup);
  dlgLookup->Selected = {{QStringLiteral("CODE"), 10, QStringLiteral("Code")}, {QStringLiteral("NAME"), 35, QStringLiteral("Name-(B.Mal)")},
                         {QStringLiteral("CNAME"), 12, QStringLiteral("Name-(B.Cina)")}};
  SetMasterSource(dm->dsTch);
  grdList->SetColumns({{"CODE", 10, "Code"}, {"NAME", 35, "Name (B.Mal)"},
                        {"CNAME", 12, "Name (B.Cina)"}, {"ICNO", 15, "IC#"},
                        {"SEX", 9, "Sex"}});
  grdSide->SetDataSource(dm->dsTch);
  grdSide->SetColumns({{"CNAME", 12, "Name (Chinese)"}, {"NAME", 25, "Name"},
                        {"CODE", 10, "ID"}});
  fdsMaster->OnDataChange = [this](DataSource&, Field*) { Guarded([this] { DataChanged(); }); };
  // The total follows every post and delete (a delete leaves the table browsing).
  connect(dm, &TdmTch::RowsChanged, this, [this] { Guarded([this] { RecountTotal(); }); });
}

void TfrmTch::FormCreate() {
  TfrmDB::FormCreate();
  FillCodeList(cboRace, main_.tblRace);
  FillCodeList(cboReligion, main_.tblReligion);
  FillCodeList(cboSession, main_.tblTchSess);

  if (!main_.Session.Privileged() && dm->Settings().SecuChk == 1) {
    // A teacher sees and edits his own record only.
    dm->SetCodeFilter(main_.Session.UserCode);
    rgStatus->hide();
    RecountTotal();
  } else {
    rbCurrent->setChecked(true);
  }
  DataChanged();
}

void TfrmTch::SetStatus(bool current) {
  const QSignalBlocker b1(rbCurrent), b2(rbQuit);
  rbCurrent->setChecked(current);
  rbQuit->setChecked(!current);
  dm->sqlLookup->Close();
  dm->sqlLookup->SetSQL(kStatusSql[current][0]);
  dm->sqlSort->Close();
  dm->sqlSort->SetSQL(kStatusSql[current][1]);
  dm->tblTch->SetFilter(current ? QStringLiteral("QDate is null") : QStringLiteral("QDate is not null"));
  dm->tblTch->SetFiltered(true);
  RecountTotal();
}

void TfrmTch::RecountTotal() {
  // Current teachers while the switch shows "Current"; quit ones otherwise (also while it is
  // hidden or not yet set).
  const bool current = !rgStatus->isHidden() && rbCurrent->isChecked();
  dm->sqlSort->Close();
  dm->sqlSort->SetSQL(kStatusSql[current][1]);
  dm->sqlSort->Open();
  edtTotal->setText(dm->sqlSort->IsEmpty() ? QStringLiteral("0") : dm->sqlSort->Fields(0).AsString());
  dm->sqlSort->Close();
}

void TfrmTch::SetEditMode(bool editing, DataSetState state) {
  if (dm) RecountTotal();
  TfrmDB::SetEditMode(editing, state);
  if (PageControl1->currentWidget() == tsDetail) {
    EnableTabSheets(PageControl2, editing);
    memRemark->setReadOnly(!editing);
  }
}

void TfrmTch::DataChanged() {
  if (!dm || dm->tblTch->IsEditing()) return;
  const QString code = dm->tblTch->IsEmpty() ? QString() : dm->tblTch->FieldValue(QStringLiteral("CODE")).toString();
  for (SqlQuery* q : {dm->sqlClass, dm->sqlLibrary}) {
    q->Close();
    q->SetParam(QStringLiteral("sCode"), code);
    q->Open();
  }
}

void TfrmTch::changeEvent(QEvent* e) {
  TfrmDB::changeEvent(e);
  if (e->type() == QEvent::ActivationChange && isActiveWindow()) Guarded([this] { FormActivate(); });
}

void TfrmTch::showEvent(QShowEvent* e) {
  TfrmDB::showEvent(e);
  if (widened_) return;
  widened_ = true;
  // Opened (its texts in the language by now) as wide as the widest page of fields needs, so no
  // page scrolls sideways while the screen has room.
  if (layout()) layout()->activate();
  int need = 0;
  for (int i = 0; i < PageControl2->count(); ++i)
    if (auto* area = qobject_cast<QScrollArea*>(PageControl2->widget(i)); area && area->widget())
      need = std::max(need, area->widget()->sizeHint().width() + 2 * area->frameWidth());
  QWidget* page = PageControl2->currentWidget();
  if (!page || need <= page->width()) return;
  int wanted = width() + need - page->width();
  if (const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen())
    wanted = std::min(wanted, s->availableGeometry().width() - (frameGeometry().width() - width()));
  if (wanted > width()) resize(wanted, height());
}

void TfrmTch::FormActivate() {
  if (!dm || dm->tblTch->IsEditing()) return;
  const DbConnection::Unasked unasked(dm->Db());  // read again as activated: nothing asked
  dm->tblTch->Refresh();
}

void TfrmTch::sBtnPrintClick() {
  ShowReportWindow(this, main_, QStringLiteral("repTchLs"));
}
