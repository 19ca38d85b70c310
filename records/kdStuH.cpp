/*
 * Builds the window over former students, fills its pages with bound controls and hands saving and
 * returning to TdmStuH. The controls are created first and found again by object name when
 * CreateDataModule attaches the datasets, so the names given while building are part of the
 * wiring. From then on dsStu drives the display: a change of row re-runs the library list, and a
 * change of mode passes through SetEditMode, which switches the inner pages and the return button.
 * Returning a student goes from sBtnRetClick, which opens the panel, to btnOKClick, which confirms
 * and calls ReturnToClass.
 */
#include "platform/db/Connection.h"
#include "kdStuH.h"

#include <QEvent>
#include <tuple>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "framework/FieldBinding.h"
#include "framework/FormFuc.h"
#include "framework/LookCbo.h"
#include "framework/LookCboDlg.h"
#include "framework/PhotoBox.h"
#include "framework/kvMainDm.h"
#include "platform/widgets/DBEdits.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DBNavigator.h"
#include "platform/widgets/DataLink.h"
#include "platform/widgets/DateBox.h"
#include "platform/widgets/MsgDlg.h"
#include "platform/widgets/Tag.h"
#include "shell/FormRegistry.h"
#include "platform/widgets/Translatable.h"
#include "records/kdStuLs.h"

using namespace qv::widgets;

TfrmStuH::TfrmStuH(TdmMain& main, QWidget* owner) : TfrmDB(owner), main_(main) {
  setObjectName(QStringLiteral("frmStuH"));
  setWindowTitle(QStringLiteral("Student History"));

  // Toolbar: the navigator edits only; the return button and the count of former students.
  DBNavigator1->SetVisibleButtons({NavBtn::nbEdit, NavBtn::nbPost, NavBtn::nbCancel, NavBtn::nbRefresh});
  sBtnRet = new QToolButton(Panel1);
  sBtnRet->setObjectName(QStringLiteral("sBtnRet"));
  sBtnRet->setText(QStringLiteral("Return"));
  sBtnRet->setToolTip(QStringLiteral("Return back to class"));
  edtTotStu = new QLineEdit(Panel1);
  edtTotStu->setObjectName(QStringLiteral("edtTotStu"));
  edtTotStu->setReadOnly(true);
  edtTotStu->setMaximumWidth(60);
  if (auto* bar = qobject_cast<QHBoxLayout*>(Panel1->layout())) {
    // The last item of the bar is the stretch, so with 5 items at starts at 4. The button, label
    // and count go in at 4, 5 and 6, and the stretch is pushed along to 7. Without the increments
    // the three would end up in reverse order.
    int at = bar->count() - 1;  // before the stretch
    bar->insertWidget(at++, sBtnRet);
    bar->insertWidget(at++, new QLabel(QStringLiteral("Total"), Panel1));
    bar->insertWidget(at++, edtTotStu);
  }

  // Both builders have to run before FormCreate(), because CreateDataModule looks up the family
  // combos and uses grdLibrary and imgStu, which exist only once BuildDetail has made them.
  BuildReturnPanel();
  BuildDetail();

  connect(sBtnRet, &QToolButton::clicked, this, [this] { Guarded([this] { sBtnRetClick(); }); });
  NavHotKey()->OnPrint = [this] { sBtnPrintClick(); };

  // dm_ is assigned in CreateDataModule, and the lines below already read through it, so nothing
  // that needs the data module may move above this call.
  FormCreate();
  sBtnRet->setEnabled(mayReturn());
  // The class list is loaded once, here, and left empty without a connection. A class opened or
  // closed while the window is up does not change the choices in the return panel.
  if (DbConnection* db = main_.db; db && db->Connected()) cboClass->addItems(dm_->OpenClasses());
  rows_.Setup(main_);
}

// The order matters. The handlers capture this and reach into dm_, and deleting dm_ closes its
// datasets, which could still notify them, so they are emptied first. The photo box lets go of
// dsStu before that source is destroyed with the module. Clearing the pointer afterwards lets the
// null tests in mayReturn, SetEditMode and FormActivate answer for a late call.
TfrmStuH::~TfrmStuH() {
  fdsMaster->OnDataChange = {};
  fdsMaster->OnStateChange = {};
  imgStu->SetDataSource(nullptr, {});
  delete dm_;
  dm_ = nullptr;
}

// The null test covers calls that arrive before the data module is made or after it is deleted;
// the answer is then no.
bool TfrmStuH::mayReturn() const { return dm_ && dm_->MayReturn(); }

// ---------------------------------------------------------------- building

void TfrmStuH::BuildDetail() {
  auto* top = new QGridLayout(Panel2);
  auto* left = new QFormLayout;
  auto* right = new QFormLayout;
  top->addLayout(left, 0, 0);
  top->addLayout(right, 0, 1);
  // A Fixed row lists text=code pairs, so Lelaki stands for the stored M, the same pairing that
  // the SEX field's OnGetText in TdmStuH displays. For a Lookup row the fourth entry, such as
  // CountryDesc below, names a lookup field that TdmStuH adds to tblStu. Renaming one side means
  // renaming the other.
  rows_.Add(left, {{"Student ID", "CODE", TRowKind::ReadOnly, nullptr, 8},
                   {"Name (B.Mal)", "NAME", TRowKind::Edit, "*!"},
                   {"Name (Chinese)", "CNAME"},
                   {"Sex", "SEX", TRowKind::Fixed, "Lelaki=M;Perempuan=F"},
                   {"I/C No.", "ICNO", TRowKind::Edit, "*[&,#,;#,;&]"},
                   {"Birth Certificate No.", "BCERT", TRowKind::Edit, "*[&,#,;/]"},
                   {"Date of Birth", "BDATE", TRowKind::Date}});
  rows_.Add(right, {{"Race", "RACE", TRowKind::List},
                    {"Religion", "RELIGION", TRowKind::List},
                    {"Nationality", "NATION", TRowKind::List},
                    {"Place of Birth", "BAREA", TRowKind::Edit, "*!"},
                    {"Seq No.", "SEQNO", TRowKind::ReadOnly},
                    {"Country", "COUNTRY", TRowKind::Lookup, "CountryDesc", 3}});
  // Finds the name box by the object name its row was given, so this has to come after rows_.Add.
  // The tag equals the one TdmStuH puts on the NAME field.
  SetTag(findChild<QWidget*>(QStringLiteral("edtNAME")), -2);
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
              {"Tel No.", "HTEL", TRowKind::Edit, "*[&,#,;#,;&]"},
              {"Poscode", "POSCOD", TRowKind::Edit, "#####"},
              {"Town", "DISTRICT", TRowKind::Edit, "*!"},
              {"State", "STATE", TRowKind::Lookup, "StateDesc"}});
  rows_.Page(PageControl2, QStringLiteral("Personal Info."),
             {{"Health Information", "HEALTHREM", TRowKind::Lookup, "SickDesc", 4},
              {"Distance house from school (KM)", "DISTCEKM", TRowKind::Number},
              {"Transport to school", "TRANSPORT", TRowKind::List},
              {"Hostel Type", "HOS_TYPE", TRowKind::List},
              {"Hostel Name", "HOS_NAME", TRowKind::Edit, "*!"},
              {"Hostel Address", "HOS_ADDR", TRowKind::Edit, "*!"},
              {"OKU", "OKU", TRowKind::Check},
              {"OKU Card No.", "OKUCARD"},
              {"OKU Category", "OKUCAT", TRowKind::List},
              {"Career", "JOBTYPE", TRowKind::Lookup, "CareerDesc", 2},
              {"Blood Type", "BLOODTYPE", TRowKind::List},
              {"Behaviour", "BEHAVIOUR", TRowKind::Fixed, "Amat Baik=A;Baik=B;Sederhana=C;Memuaskan=D;Buruk=E"},
              {"Position in house", "CHILDNO", TRowKind::Number},
              {"Orphan", "YATIM", TRowKind::Check}});

  // Family: each parent's IC looked up in the parent register, with the names beside it.
  {
    // Asked for with no rows, the page supplies just its form layout. The parent rows are then put
    // together by hand, because each holds three controls side by side.
    QWidget* page = rows_.Page(PageControl2, QStringLiteral("Family Info."), {}, 99);
    auto* form = page->findChild<QFormLayout*>();
    for (const auto& [caption, field, prefix] : {std::tuple{"Father I/C No.", "FICNO", "F"}, std::tuple{"Mother I/C No.", "MICNO", "M"},
                                                 std::tuple{"Guardian I/C No.", "GICNO", "G"}}) {
      // The row widget starts without a parent. form->addRow below places it in the page, which
      // then owns it along with the controls created on it.
      auto* row = new QWidget;
      auto* h = new QHBoxLayout(row);
      h->setContentsMargins(0, 0, 0, 0);
      auto* ic = Bound(new TLookupComboDlg(row), field);
      ic->setObjectName(QStringLiteral("cbo") + QString::fromLatin1(field));
      h->addWidget(ic, 2);
      // Prefix F gives FName and FCName, the lookup fields TdmStuH keys on FICNO. The names
      // therefore follow the IC number by themselves and are shown read-only, outside the tab
      // order. The stretch factors are 2 for the IC, 3 for the name and 1 for the CName box.
      for (const QString& n : {QString::fromLatin1(prefix) + QStringLiteral("Name"), QString::fromLatin1(prefix) + QStringLiteral("CName")}) {
        auto* name = new DBEdit(row);
        SetBoundField(name, n);
        name->setObjectName(QStringLiteral("edt") + n);
        name->setReadOnly(true);
        name->setFocusPolicy(Qt::NoFocus);
        h->addWidget(name, n.endsWith(QLatin1String("CName")) ? 1 : 3);
      }
      form->addRow(QString::fromLatin1(caption), row);
      // Collects the controls that SetEditMode enables and disables one by one. The name boxes
      // stay out of the list because they are read-only in both modes.
      familyEdits_ << ic;
    }
    familyEdits_ << rows_.Add(form, {{"Guardian Type", "GUARDTYPE", TRowKind::List}});
    familyEdits_ << rows_.Add(form, {{"Parent Income", "INCOME", TRowKind::Number}});
  }
  rows_.Page(PageControl2, QStringLiteral("School Info."),
             {{"Starting Date", "REGDATE", TRowKind::Date},
              {"Starting Std.", "REGSTD"},
              {"Next Year Class", "NEWCLASS", TRowKind::Lookup},
              {"Sport Group", "SGROUP", TRowKind::List},
              {"Transfer From", "TFFROM"},
              {"Current Duty:", "DUTY1"},
              {"", "DUTY2"},
              {"", "DUTY3"},
              {"Quit Date", "QDATE", TRowKind::Date},
              {"Transfer To", "QUITTO"},
              {"Reason", "QREM"},
              {"Old Code", "OLDCODE", TRowKind::ReadOnly},
              {"Transfer Class Date", "TDATE", TRowKind::Date},
              {"Quit Year", "GYEAR", TRowKind::Edit, "#[###]"},
              {"Secondary School", "SECDRSCH", TRowKind::LookupDlg, "SecSchDesc"},
              {"Librarian", "LIB", TRowKind::Check}});
  rows_.Page(PageControl2, QStringLiteral("UPSR Info."),
             {{"Year", "UPSRYEAR", TRowKind::Edit, "#[###]"},
              {"Candidate's No.", "UPSRNO"},
              {"Code", "UPSRKOD", TRowKind::Fixed, "011 & 012=1;021 & 022=2"},
              {"Bahasa Malaysia Comprehension", "UPSRB2", TRowKind::Edit, "&"},
              {"Bahasa Malaysia Composition", "UPSRB1", TRowKind::Edit, "&"},
              {"Bahasa Cina Comprehension", "UPSRC2", TRowKind::Edit, "&"},
              {"Bahasa Cina Composition", "UPSRC1", TRowKind::Edit, "&"},
              {"English Comprehension", "UPSRE", TRowKind::Edit, "&"},
              {"English Composition", "UPSRE1", TRowKind::Edit, "&"},
              {"Maths", "UPSRM", TRowKind::Edit, "&"},
              {"Science", "UPSRS", TRowKind::Edit, "&"},
              {"PAFA", "UPSRP"},
              {"PEKA", "UPSRSP"},
              {"Year 4 Pertuturan", "M4GRED4", TRowKind::Edit, "&"},
              {"Year 4 Penulisan", "M1GRED4", TRowKind::Edit, "&"},
              {"Year 5 Pertuturan", "M4GRED5", TRowKind::Edit, "&"},
              {"Year 5 Penulisan", "M1GRED5", TRowKind::Edit, "&"},
              {"Year 6 Pertuturan", "M4GRED6", TRowKind::Edit, "&"},
              {"Year 6 Penulisan", "M1GRED6", TRowKind::Edit, "&"}});

  // Co-curriculum: one row per group; the panel takes input only while editing.
  {
    QWidget* page = rows_.Page(PageControl2, QStringLiteral("Co-Curriculum"), {}, 99);
    auto* form = page->findChild<QFormLayout*>();
    pnlCoCurr = new QWidget;
    pnlCoCurr->setObjectName(QStringLiteral("pnlCoCurr"));
    form->addRow(pnlCoCurr);
    auto* g = new QGridLayout(pnlCoCurr);
    g->setContentsMargins(0, 0, 0, 0);
    // The index into heads is the grid column. Columns 0 and 1 hold the group caption and the code
    // with its description and have no heading, so the loop starts at 2. Grid row 0 is taken by
    // the headings, which is why the groups count from 1.
    const char* heads[] = {"", "", "Talented", "Grade of Interest", "Position Title", "Participation", "Achievement"};
    for (int c = 2; c < 7; ++c) g->addWidget(new QLabel(QString::fromLatin1(heads[c]), pnlCoCurr), 0, c);
    const char* groups[] = {"Uniform Troop", "Club / Society", "Sport / Games", "Others", ""};
    const char* talents[] = {"UNIFTAL", "SOCITAL", "SPORTAL"};
    const char* interests[] = {"UNIFINT", "SOCIINT", "SPORINT"};
    for (int i = 1; i <= 5; ++i) {
      // For i = 2 this gives EXC2 and ExC2Desc, which must match the lookup fields TdmStuH adds in
      // its own loop from 1 to 5. The byte arrays are named variables so that the constData()
      // pointers stay valid during rows_.Add.
      const QByteArray n = QByteArray::number(i);
      const QByteArray field = "EXC" + n, desc = "ExC" + n + "Desc";
      auto* inner = new QFormLayout;
      inner->setContentsMargins(0, 0, 0, 0);
      rows_.Add(inner, {{"", field.constData(), TRowKind::Lookup, desc.constData()}});
      // The row's code and description: the form row's field layout.
      g->addWidget(new QLabel(QString::fromLatin1(groups[i - 1]), pnlCoCurr), i, 0);
      g->addLayout(inner, i, 1);
      // Only the first three groups have a talent box, a grade and the three lists. talents and
      // interests hold three entries each, so going on with i = 4 would read past their ends.
      if (i > 3) continue;
      auto* tal = Bound(new DBCheckBox(QStringLiteral("(BKT)"), pnlCoCurr), talents[i - 1]);
      tal->setObjectName(QStringLiteral("chk") + QString::fromLatin1(talents[i - 1]));
      tal->ValueChecked = 1;
      tal->ValueUnchecked = 0;
      g->addWidget(tal, i, 2);
      auto* grade = Bound(new DBEdit(pnlCoCurr), interests[i - 1]);
      grade->setObjectName(QStringLiteral("edt") + QString::fromLatin1(interests[i - 1]));
      grade->SetPicture(QStringLiteral("&"));
      grade->setMaximumWidth(40);
      g->addWidget(grade, i, 3);
      int col = 4;
      // Columns 0 to 3 are taken, so the lists start at 4. For the first group the suffixes give
      // EXC1P, EXC1C and EXC1A in columns 4, 5 and 6, under Position Title, Participation and
      // Achievement. The order of the suffixes has to follow the order of heads.
      for (const char* suffix : {"P", "C", "A"}) {
        const QByteArray lf = field + suffix;
        auto* l = Bound(new DBComboBox(pnlCoCurr), lf.constData());
        l->setObjectName(QStringLiteral("cbo") + QString::fromLatin1(lf));
        // Combo boxes made by hand are entered in rows_.lists here, before the constructor calls
        // rows_.Setup.
        rows_.lists << l;
        g->addWidget(l, i, col++);
      }
    }
    // The five groups fill grid rows 1 to 5, so the two duties land in rows 6 and 7. The caption
    // stands beside the first one only.
    for (int i = 1; i <= 2; ++i) {
      const QByteArray n = QByteArray::number(i);
      const QByteArray field = "DUTYC" + n, desc = "DutyDesc" + n;
      auto* inner = new QFormLayout;
      inner->setContentsMargins(0, 0, 0, 0);
      rows_.Add(inner, {{"", field.constData(), TRowKind::Lookup, desc.constData()}});
      g->addWidget(new QLabel(i == 1 ? QStringLiteral("Duty 1:") : QString(), pnlCoCurr), 5 + i, 0);
      g->addLayout(inner, 5 + i, 1);
    }
    g->setColumnStretch(1, 1);
  }
  rows_.Page(PageControl2, QStringLiteral("Honour/Remarks"),
             {{"Remarks", "REMARK", TRowKind::Memo},
              {"Honour (Certificate)", "EXREMM", TRowKind::Memo},
              {"Honour (Semester 2)", "EXREM", TRowKind::Memo},
              {"Honour (Co-Curriculum)", "CCREM", TRowKind::Memo},
              {"Honour (Semester 1)", "EXREM1", TRowKind::Memo}},
             99);
  {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsLibraryInfo"));
    SetTag(page, 99);
    // The grid is for viewing only and gets its rows later, when CreateDataModule connects it to
    // dsLibrary.
    grdLibrary = new DBGrid(page);
    grdLibrary->setObjectName(QStringLiteral("grdLibrary"));
    grdLibrary->SetEditing(false);
    SetTag(grdLibrary, 99);
    (new QVBoxLayout(page))->addWidget(grdLibrary);
    PageControl2->addTab(page, QStringLiteral("Library Info."));
  }
}

// The panel goes in at position 1 of the window's vertical layout, directly after the first item,
// and stays hidden until sBtnRetClick shows it.
void TfrmStuH::BuildReturnPanel() {
  pnlRetTo = new QFrame(this);
  pnlRetTo->setObjectName(QStringLiteral("pnlRetTo"));
  pnlRetTo->setFrameShape(QFrame::StyledPanel);
  auto* h = new QHBoxLayout(pnlRetTo);
  cboClass = new QComboBox(pnlRetTo);
  cboClass->setObjectName(QStringLiteral("cboClass"));
  dtpStaDate = new qv::widgets::DateBox(pnlRetTo);
  dtpStaDate->setObjectName(QStringLiteral("dtpStaDate"));
  btnOK = new QPushButton(QStringLiteral("OK"), pnlRetTo);
  btnOK->setObjectName(QStringLiteral("btnOK"));
  btnCC = new QPushButton(QStringLiteral("Cancel"), pnlRetTo);
  btnCC->setObjectName(QStringLiteral("btnCC"));
  h->addWidget(new QLabel(QStringLiteral("Return back to class"), pnlRetTo));
  h->addWidget(cboClass);
  h->addWidget(new QLabel(QStringLiteral("Starting Date"), pnlRetTo));
  h->addWidget(dtpStaDate);
  h->addWidget(btnOK);
  h->addWidget(btnCC);
  h->addStretch();
  if (auto* lay = qobject_cast<QVBoxLayout*>(layout())) lay->insertWidget(1, pnlRetTo);
  pnlRetTo->hide();
  // OK runs inside Guarded because ReturnToClass reports refused input by throwing. Cancel only
  // hides the panel and has nothing to catch.
  connect(btnOK, &QPushButton::clicked, this, [this] { Guarded([this] { btnOKClick(); }); });
  connect(btnCC, &QPushButton::clicked, this, [this] { btnCCClick(); });
}

void TfrmStuH::CreateDataModule() {
  dm_ = new TdmStuH(main_, this);
  SetMasterSource(dm_->dsStu);
  grdList->SetColumns({{"CODE", 12, "Student ID"}, {"NAME", 55, "Student Name"}, {"SEX", 10, "Sex"}});
  // The controls were given only field names while building; this call connects them to dsStu. A
  // bound control created later would not be covered by it.
  BindFields(this, dm_->dsStu);
  for (const char* f : {"FICNO", "MICNO", "GICNO"}) {
    // The name must equal the one set in BuildDetail, for example cboFICNO, since the combo is
    // used straight away. All three combos share main_.sqlParent, which also feeds the name fields
    // beside them.
    auto* c = findChild<TLookupComboDlg*>(QStringLiteral("cbo") + QString::fromLatin1(f));
    c->SetLookupTable(main_.sqlParent);
    c->LookupField = QStringLiteral("IcNo");
    c->Caption = QStringLiteral("Lookup Parent");
    c->Selected = {{QStringLiteral("ICNo"), 17, QStringLiteral("I/C No.")}, {QStringLiteral("Name"), 40, QStringLiteral("Name-(B.Mal)")},
                   {QStringLiteral("CName"), 12, QStringLiteral("Name-(B.Cina)")}};
  }
  grdLibrary->SetDataSource(dm_->dsLibrary);
  grdLibrary->SetColumns({{"BOOKID", 12, "Book ID"}, {"NAME", 30, "Name"}, {"DATEOUT", 10, "Borrow"}, {"EXPDATE", 10, "Expire"},
                          {"DATERET", 10, "Return"}, {"PENALTY", 7, "Fine"}, {"PAYMENT", 7, "Payment"}});
  imgStu->SetDataSource(dm_->dsStu, QStringLiteral("CODE"));
  // sqlLookup selects with GYear<>0, the same condition as the filter on tblStu, so a student
  // picked in the dialog is one this window can show.
  dlgLookup->SetLookupTable(dm_->sqlLookup);
  dlgLookup->Selected = {{QStringLiteral("Code"), 12, QStringLiteral("Code")}, {QStringLiteral("Name"), 35, QStringLiteral("Name-(B.Mal)")},
                         {QStringLiteral("CName"), 14, QStringLiteral("Name-(B.Cina)")}};
  // A null field is taken as a change of the row as a whole. Changes to a single field are
  // ignored, so typing does not query the loans again.
  fdsMaster->OnDataChange = [this](DataSource&, Field* f) {
    if (!f) fdsMasterDataChange();
  };
}

// ---------------------------------------------------------------- modes

void TfrmStuH::SetEditMode(bool editing, DataSetState state) {
  if (dm_) edtTotStu->setText(QString::number(dm_->CountExStudents()));
  if (PageControl1->currentWidget() == tsDetail || PageControl1->currentWidget() == tsList) {
    EnableTabSheets(PageControl2, editing);
    pnlCoCurr->setEnabled(editing);
    for (QWidget* w : familyEdits_) w->setEnabled(editing);
    for (auto* m : PageControl2->findChildren<DBMemo*>()) m->setReadOnly(!editing);
  }
  TfrmDB::SetEditMode(editing, state);
  // Returning rewrites the same Student row that an edit holds, so the button is off during
  // editing and an open return panel is closed as well. Once editing ends the button comes back
  // only for a user with the right.
  sBtnRet->setEnabled(!editing && mayReturn());
  if (editing) pnlRetTo->hide();
}

// During an edit the row still belongs to the same student, so the loans shown stay valid. An
// empty table has no CODE to read; an empty code is passed instead, so the list is run again and
// does not keep the last student's loans.
void TfrmStuH::fdsMasterDataChange() {
  if (dm_->tblStu->IsEditing()) return;
  dm_->OpenLibrary(dm_->tblStu->IsEmpty() ? QString() : dm_->tblStu->FieldValue(QStringLiteral("CODE")).toString());
}

void TfrmStuH::changeEvent(QEvent* e) {
  TfrmDB::changeEvent(e);
  // Qt sends ActivationChange both when the window gains and when it loses activation; the
  // isActiveWindow() test keeps the gain only.
  if (e->type() == QEvent::ActivationChange && isActiveWindow()) Guarded([this] { FormActivate(); });
}

void TfrmStuH::FormActivate() {
  // A refresh is skipped while an edit holds unsaved changes. The null test covers activation
  // before the data module is there.
  if (!dm_ || dm_->tblStu->IsEditing()) return;
  // unasked must stay a named local: its scope then reaches past the Refresh below, whereas a
  // temporary would end with its own statement.
  const DbConnection::Unasked unasked(dm_->Db());  // read again as activated: nothing asked
  dm_->tblStu->Refresh();
}

void TfrmStuH::sBtnPrintClick() {
  // The class listing of the pupils this window holds: the former students.
  Guarded([this] {
    // If the window returned is not a TrepStuByClass the cast gives null and nothing is listed.
    if (auto* rep = qobject_cast<TrepStuByClass*>(ShowReportWindow(this, main_, QStringLiteral("repStuByClass"))))
      rep->ListExStudents();
  });
}

// ---------------------------------------------------------------- return to class

void TfrmStuH::sBtnRetClick() {
  if (!dm_->tblStu->Active() || dm_->tblStu->IsEmpty()) return;
  // findText gives -1 when the student's last class is not in the list, as with a class closed
  // since, and the box then shows no selection. Otherwise the old class is offered as the default.
  cboClass->setCurrentIndex(cboClass->findText(dm_->tblStu->FieldValue(QStringLiteral("CLASS")).toString()));
  dtpStaDate->setDate(main_.Session.Today());
  pnlRetTo->show();
  cboClass->setFocus();
}

void TfrmStuH::btnCCClick() { pnlRetTo->hide(); }

// The code is read at the click, not when the panel was opened, so the student returned is the one
// on the current row; the question names that code and class before anything is written. Declining
// it also closes the panel.
void TfrmStuH::btnOKClick() {
  const QString code = dm_->tblStu->FieldValue(QStringLiteral("CODE")).toString();
  const QString cls = qv::widgets::CurrentDesignText(cboClass);
  if (MessageDlg(TMsgKind::Confirmation, QStringLiteral("Return Student ") + code + QStringLiteral(" to Class ") + cls + QStringLiteral(" ?"),
                 QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok)
  {
    dm_->ReturnToClass(code, cls, dtpStaDate->date());  // an error keeps the panel open
    // The returned student no longer meets GYear<>0, so a total of 120 becomes 119.
    edtTotStu->setText(QString::number(dm_->CountExStudents()));
  }
  pnlRetTo->hide();
}
