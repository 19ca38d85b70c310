#include "kdPrt.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "framework/FieldBinding.h"
#include "framework/FormFuc.h"
#include "framework/LookCboDlg.h"
#include "framework/PhotoBox.h"
#include "framework/ProgressDlg.h"
#include "framework/kvMainDm.h"
#include "platform/core/Errors.h"
#include "platform/widgets/DBEdits.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/MsgDlg.h"
#include "platform/widgets/Tag.h"
#include "records/kdPrtDm.h"
#include "records/kdPrtLs.h"

using namespace qv::widgets;

std::function<std::optional<QString>(const QString&)> TfrmPrt::InputHook;

namespace {
constexpr int kApprovalRight = 1 << 5;  // the second extra right

// "Description<TAB>Code" items of a shared code table, the code stored; the table keeps its row.
void FillCodeCombo(DBComboBox* cbo, Dataset& table) {
  QStringList texts;
  QVariantList values;
  const Dataset::Bookmark here = table.GetBookmark();
  for (table.First(); !table.Eof(); table.Next()) {
    const QString code = table.FieldByName(QStringLiteral("CODE")).AsString();
    texts << table.FieldByName(QStringLiteral("DESCRIPTION")).AsString() + QLatin1Char('\t') + code;
    values << code;
  }
  if (here && table.BookmarkValid(here)) table.GotoBookmark(here);
  cbo->SetItems(texts, values);
}
}  // namespace

TfrmPrt::TfrmPrt(TdmMain& main, QWidget* owner) : TfrmDB(owner), main_(main) {
  setObjectName(QStringLiteral("frmPrt"));
  setWindowTitle(QStringLiteral("Parent Maintenance"));

  btnChangeIC = new QPushButton(QStringLiteral("Change Parent I/C"), Panel1);
  btnChangeIC->setObjectName(QStringLiteral("btnChangeIC"));
  btnChangeIC->setToolTip(QStringLiteral("Change Parent I/C"));
  if (Panel1->layout()) Panel1->layout()->addWidget(btnChangeIC);
  edtTotal = new QLineEdit(Panel1);
  edtTotal->setObjectName(QStringLiteral("edtTotal"));
  edtTotal->setReadOnly(true);
  edtTotal->setMaximumWidth(80);
  if (Panel1->layout()) Panel1->layout()->addWidget(edtTotal);
  connect(btnChangeIC, &QPushButton::clicked, this, &TfrmPrt::btnChangeICClick);

  auto* g = new QGridLayout(Panel2);
  auto edit = [this](const char* name, int tag = 0) {
    auto* e = new DBEdit(Panel2);
    e->setObjectName(QLatin1String(name));
    if (tag) SetTag(e, tag);
    return e;
  };
  auto combo = [this](const char* name) {
    auto* c = new DBComboBox(Panel2);
    c->setObjectName(QLatin1String(name));
    return c;
  };
  int row = 0;
  auto put = [&](const QString& label, QWidget* w, int col = 0) {
    g->addWidget(new QLabel(label, Panel2), row, col);
    g->addWidget(w, row, col + 1);
  };
  edtIcNo = Bound(edit("edtIcNo", -1), "ICNO");
  edtIcNo->SetPicture(QStringLiteral("*[&,#,;#,;&]"));
  edtName = Bound(edit("edtName"), "NAME");
  put(QStringLiteral("Parent I/C"), edtIcNo);
  put(QStringLiteral("Ref No."), Bound(edit("edtRefNo"), "REFNO"), 2);
  ++row;
  put(QStringLiteral("Name (B.Mal)"), edtName);
  put(QStringLiteral("Name (Chinese)"), Bound(edit("edtCName"), "CNAME"), 2);
  ++row;
  cboRelation = Bound(combo("cboRelation"), "RELATION");
  cboNation = Bound(combo("cboNation"), "NATION");
  put(QStringLiteral("Relation"), cboRelation);
  put(QStringLiteral("Nationality"), cboNation, 2);
  ++row;
  edtNaCert = Bound(edit("edtNaCert"), "NACERT");
  edtNaCert->SetPicture(QStringLiteral("*[&,#,;/]"));
  put(QStringLiteral("Nationality Cert#"), edtNaCert);
  put(QStringLiteral("I/C No. (Old)"), Bound(edit("edtOldIC"), "OLDIC"), 2);
  ++row;
  auto lookup = [](QWidget* page, const char* name, const char* field) {
    auto* c = Bound(new TLookupComboDlg(page), field);
    c->setObjectName(QLatin1String(name));
    return c;
  };
  // A code edit with its description beside it (read-only, from the code table).
  auto withDesc = [](QWidget* page, TLookupComboDlg* code, const char* name, const char* descField) {
    auto* box = new QWidget(page);
    auto* h = new QHBoxLayout(box);
    h->setContentsMargins(0, 0, 0, 0);
    code->setMaximumWidth(110);
    h->addWidget(code);
    auto* desc = Bound(new DBEdit(box), descField);
    desc->setObjectName(QLatin1String(name));
    desc->setReadOnly(true);
    desc->setFocusPolicy(Qt::NoFocus);
    h->addWidget(desc, 1);
    return box;
  };
  cboOccup = lookup(Panel2, "cboOccup", "OCCUP");
  put(QStringLiteral("Occupation"), withDesc(Panel2, cboOccup, "edtOccupDesc", "OccupDesc"));
  put(QStringLiteral("Occupation LDesc."), Bound(edit("edtOccupLD"), "OCCUPLD"), 2);
  ++row;
  cboStatus = Bound(combo("cboStatus"), "PSTATUS");
  put(QStringLiteral("Income"), Bound(edit("edtIncome"), "INCOME"));
  put(QStringLiteral("Status"), cboStatus, 2);
  ++row;
  cboRace = Bound(combo("cboRace"), "RACE");
  cboReligion = Bound(combo("cboReligion"), "RELIGION");
  put(QStringLiteral("Family support#"), Bound(edit("edtTanggn"), "TANGGN"));
  put(QStringLiteral("Race"), cboRace, 2);
  ++row;
  put(QStringLiteral("Religion"), cboReligion);
  imgPhoto = new TPhotoBox(QStringLiteral("imgPhoto"), {110, 140}, Panel2);
  imgPhoto->DialogTitle = QStringLiteral("Editing Parent Image");
  g->addWidget(imgPhoto, 0, 4, 6, 1);

  // Inner pages: contact, employer, children.
  pcDetail = new QTabWidget(tsDetail);
  pcDetail->setObjectName(QStringLiteral("pcDetail"));
  tsContact = new QWidget;
  tsEmployer = new QWidget;
  tsStudent = new QWidget;
  auto* gc = new QGridLayout(tsContact);
  auto inner = [](QWidget* page, const char* name) {
    auto* e = new DBEdit(page);
    e->setObjectName(QLatin1String(name));
    return e;
  };
  int r = 0;
  auto putc = [&](QGridLayout* lay, QWidget* page, const QString& label, QWidget* w, int col = 0) {
    lay->addWidget(new QLabel(label, page), r, col);
    lay->addWidget(w, r, col + 1);
  };
  for (auto [n, field] : {std::pair{"edtAddr1", "ADDR1"}, std::pair{"edtAddr2", "ADDR2"}, std::pair{"edtAddr3", "ADDR3"}}) {
    putc(gc, tsContact, r == 0 ? QStringLiteral("Address") : QString(), Bound(inner(tsContact, n), field));
    ++r;
  }
  auto* edtPosCod = Bound(inner(tsContact, "edtPosCod"), "POSCOD");
  edtPosCod->SetPicture(QStringLiteral("#####"));
  putc(gc, tsContact, QStringLiteral("Poscode"), edtPosCod);
  putc(gc, tsContact, QStringLiteral("Town"), Bound(inner(tsContact, "edtDistrict"), "DISTRICT"), 2);
  ++r;
  cboState = lookup(tsContact, "cboState", "STATE");
  putc(gc, tsContact, QStringLiteral("State"), withDesc(tsContact, cboState, "edtStateDesc", "StateDesc"));
  putc(gc, tsContact, QStringLiteral("H/P No."), Bound(inner(tsContact, "edtHPhone"), "HPHONE"), 2);
  ++r;
  putc(gc, tsContact, QStringLiteral("Tel No. (Home)"), Bound(inner(tsContact, "edtHTel"), "HTEL"));
  cboCountry = lookup(tsContact, "cboCountry", "COUNTRY");
  putc(gc, tsContact, QStringLiteral("Country"), withDesc(tsContact, cboCountry, "edtCountryDesc", "CountryDesc"), 2);
  auto* ge = new QGridLayout(tsEmployer);
  r = 0;
  putc(ge, tsEmployer, QStringLiteral("Name"), Bound(inner(tsEmployer, "edtEpName"), "EPNAME"));
  ++r;
  for (auto [n, field] : {std::pair{"edtEpAddr1", "EPADDR1"}, std::pair{"edtEpAddr2", "EPADDR2"}, std::pair{"edtEpAddr3", "EPADDR3"}}) {
    putc(ge, tsEmployer, r == 1 ? QStringLiteral("Address") : QString(), Bound(inner(tsEmployer, n), field));
    ++r;
  }
  putc(ge, tsEmployer, QStringLiteral("Poscode"), Bound(inner(tsEmployer, "edtEpPosCod"), "EPPOSCOD"));
  putc(ge, tsEmployer, QStringLiteral("Town"), Bound(inner(tsEmployer, "edtEpDistrict"), "EPDISTRICT"), 2);
  ++r;
  cboEpState = lookup(tsEmployer, "cboEpState", "EPSTATE");
  putc(ge, tsEmployer, QStringLiteral("State"), withDesc(tsEmployer, cboEpState, "edtEpStateDesc", "EPStateDesc"));
  putc(ge, tsEmployer, QStringLiteral("Tel No. (Office)"), Bound(inner(tsEmployer, "edtOTel"), "OTEL"), 2);
  ++r;
  putc(ge, tsEmployer, QStringLiteral("Income Tax No."), Bound(inner(tsEmployer, "edtIncTaxNo"), "INCTAXNO"));
  grdStudent = new DBGrid(tsStudent);
  grdStudent->setObjectName(QStringLiteral("grdStudent"));
  grdStudent->SetEditing(false);
  (new QVBoxLayout(tsStudent))->addWidget(grdStudent);
  pcDetail->addTab(tsContact, QStringLiteral("Contact Info."));
  pcDetail->addTab(tsEmployer, QStringLiteral("Employer Info."));
  pcDetail->addTab(tsStudent, QStringLiteral("Student Info."));
  tsDetail->layout()->addWidget(pcDetail);

  cboNation->installEventFilter(this);

  FormCreate();
  // The rights are read at the end of FormCreate.
  btnChangeIC->setEnabled(dm && !dm->tblParent->IsEditing() && CanChangeIC());
}

TfrmPrt::~TfrmPrt() = default;

void TfrmPrt::CreateDataModule() {
  if (!main_.db || !main_.db->Connected()) return;  // no school open: the window without data
  dm = new TdmPrt(main_, this);
  // A delete first scans where the parent is still named; the scan reports through the data
  // module's OnProgress, shown in the progress window while it runs.
  ShowProgressOnDelete(*dm->tblParent, dm->OnProgress, QStringLiteral("Delete Parent ID"));
  BindFields(this, dm->dsParent);
  // The total follows every post, delete and IC merge (a delete leaves the table browsing).
  connect(dm, &TdmPrt::RowsChanged, this, &TfrmPrt::RecountTotal);
  // The code edits: a code its table does not hold is refused when the edit is left.
  for (auto [c, table, caption] : {std::tuple{cboState, main_.tblState, "State"}, std::tuple{cboCountry, main_.tblCtry, "Country"},
                                   std::tuple{cboEpState, main_.tblState, "State"},
                                   std::tuple{cboOccup, main_.tblOccup, "Occupation"}}) {
    c->SetLookupTable(table);
    c->LookupField = QStringLiteral("CODE");
    c->NotFoundLabel = QStringLiteral("Code");
    c->Caption = QLatin1String(caption);
    c->Selected = {{QStringLiteral("CODE"), 10, QStringLiteral("Code")},
                   {QStringLiteral("DESCRIPTION"), 35, QStringLiteral("Description")}};
  }
  // Lists from the code tables.
  QStringList nations;
  const Dataset::Bookmark here = main_.tblNation->GetBookmark();
  for (main_.tblNation->First(); !main_.tblNation->Eof(); main_.tblNation->Next())
    nations << main_.tblNation->FieldByName(QStringLiteral("NATION")).AsString();
  if (here && main_.tblNation->BookmarkValid(here)) main_.tblNation->GotoBookmark(here);
  cboNation->SetItems(nations);
  FillCodeCombo(cboRelation, *main_.tblRelation);
  FillCodeCombo(cboStatus, *main_.tblPStatus);
  FillCodeCombo(cboRace, *main_.tblRace);
  FillCodeCombo(cboReligion, *main_.tblReligion);

  auto* dsStu = new DataSource(this);
  dsStu->SetDataSet(dm->sqlStu);
  grdStudent->SetDataSource(dsStu);
  grdStudent->SetColumns({{"CODE", 10, "Student ID"}, {"NAME", 35, "Student Name"},
                           {"CNAME", 12, "Name"}, {"SEX", 4, "Sex"},
                           {"CLASS", 5, "Class"}, {"QDATE", 10, "Quit Date"}});
  SetMasterSource(dm->dsParent);
  grdList->SetColumns({{"ICNO", 20, "Parent I/C"}, {"NAME", 40, "Parent Name"},
                        {"CNAME", 12, "Name"}, {"RELATION", 12, "Relation"}});
  dlgLookup->SetLookupTable(dm->sqlLookup);
  dlgLookup->Selected = {{QStringLiteral("CODE"), 20, QStringLiteral("Parent I/C")}, {QStringLiteral("NAME"), 40, QStringLiteral("Name-(B.Mal)")},
                         {QStringLiteral("CNAME"), 12, QStringLiteral("Name-(B.Cina)")}};
  imgPhoto->SetDataSource(dm->dsParent, QStringLiteral("ICNO"));
  disconnect(sBtnPrint, nullptr, nullptr, nullptr);
  connect(sBtnPrint, &QToolButton::clicked, this, &TfrmPrt::sBtnPrintClick);
}

bool TfrmPrt::CanChangeIC() const {
  return main_.Session.Privileged() || (Rights & kApprovalRight);
}

void TfrmPrt::RecountTotal() {
  if (dm) Guarded([this] { edtTotal->setText(QString::number(dm->ParentCount())); });
}

void TfrmPrt::SetEditMode(bool editing, DataSetState state) {
  RecountTotal();
  TfrmDB::SetEditMode(editing, state);
  if (PageControl1->currentWidget() == tsDetail) {
    for (int i = 0; i < pcDetail->count(); ++i)
      if (pcDetail->widget(i) != tsStudent) pcDetail->widget(i)->setEnabled(editing);
  }
  btnChangeIC->setEnabled(!editing && CanChangeIC());
}

void TfrmPrt::changeEvent(QEvent* e) {
  TfrmDB::changeEvent(e);
  // FormActivate: what other workstations wrote since.
  if (e->type() == QEvent::ActivationChange && isActiveWindow() && dm &&
      dm->tblParent->State() == DataSetState::Browse)
    Guarded([this] { dm->tblParent->Refresh(); });
}

bool TfrmPrt::eventFilter(QObject* o, QEvent* e) {
  // Leaving the nationality while editing: unless its NATION row's SMM is "2", on to the
  // nationality certificate.
  if (e->type() == QEvent::FocusOut && o == cboNation && dm && dm->tblParent->IsEditing()) {
    Guarded([this] {
      const QVariant smm = dm->Db().Scalar(QStringLiteral("SELECT SMM FROM Nation WHERE Nation = ?"),
                                           {cboNation->currentText()});
      if (smm.toString().trimmed() != u"2") edtNaCert->setFocus();
    });
  }
  return TfrmDB::eventFilter(o, e);
}

void TfrmPrt::btnChangeICClick() {
  if (!dm || dm->tblParent->IsEmpty() || !CanChangeIC()) return;
  const QString oldIc = dm->tblParent->FieldByName(QStringLiteral("ICNO")).AsString();
  std::optional<QString> answer;
  if (InputHook) {
    answer = InputHook(QStringLiteral("Parent I/C No."));
  } else {
    bool ok = false;
    const QString text = QInputDialog::getText(this, QStringLiteral("Change Parent I/C"), QStringLiteral("Parent I/C No."),
                                               QLineEdit::Normal, QString(), &ok);
    if (ok) answer = text;
  }
  if (!answer || answer->isEmpty() || *answer == oldIc) return;
  if (MessageDlg(TMsgKind::Confirmation,
                 QStringLiteral("Change Parent I/C No. from ") + oldIc + QStringLiteral(" to ") + *answer + QStringLiteral(" ?"),
                 QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok)
    return;
  Guarded([&] { dm->ChangeParentIC(*answer); });
}

void TfrmPrt::sBtnPrintClick() {
  ShowForm(this, [this](QWidget* owner) -> QWidget* { return new TrepPrtLs(main_, owner); }, QStringLiteral("repPrtLs"));
}
