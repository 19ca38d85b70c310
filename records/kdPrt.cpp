#include "kdPrt.h"

#include <QEvent>
#include <QFileDialog>
#include <QFile>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QShowEvent>
#include <QSqlQuery>
#include <QVBoxLayout>

#include "framework/Dialogs.h"
#include "framework/FormFuc.h"
#include "framework/SysMems.h"
#include "framework/kvCalendar.h"
#include "framework/PhotoBox.h"
#include "framework/kvMainDm.h"
#include "platform/data/Errors.h"
#include "platform/widgets/DBEdits.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DBNavigator.h"
#include "platform/widgets/Tag.h"
#include "records/kdParDm.h"
#include "records/kdPrtLs.h"
#include "platform/widgets/DataLink.h"

using namespace qv::widgets;

std::function<std::optional<QString>(const QString&)> TfrmPrt::InputHook;

namespace {
constexpr int kApprovalRight = 1 << 5;  // the second extra right

// "Description<TAB>Code" items of a code table, the code stored.
void FillCodeCombo(DBComboBox* cbo, DbConnection* db, const QString& table) {
  QStringList texts;
  QVariantList values;
  if (db && db->Connected()) {
    try {
      QSqlQuery q = db->Execute(QStringLiteral("SELECT Code, Description FROM %1 ORDER BY Code").arg(table));
      while (q.next()) {
        texts << q.value(1).toString() + QLatin1Char('\t') + q.value(0).toString();
        values << q.value(0).toString();
      }
    } catch (const std::exception&) {
    }
  }
  cbo->SetItems(texts, values);
}
}  // namespace

TfrmPrt::TfrmPrt(QWidget* owner) : TfrmDB(owner) {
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
  edtIcNo = edit("edtIcNo", -1);
  edtIcNo->SetPicture(QStringLiteral("*[&,#,;#,;&]"));
  edtName = edit("edtName");
  put(QStringLiteral("Parent I/C"), edtIcNo);
  put(QStringLiteral("Ref No."), edit("edtRefNo"), 2);
  ++row;
  put(QStringLiteral("Name (B.Mal)"), edtName);
  put(QStringLiteral("Name (Chinese)"), edit("edtCName"), 2);
  ++row;
  cboRelation = combo("cboRelation");
  cboNation = combo("cboNation");
  put(QStringLiteral("Relation"), cboRelation);
  put(QStringLiteral("Nationality"), cboNation, 2);
  ++row;
  edtNaCert = edit("edtNaCert");
  edtNaCert->SetPicture(QStringLiteral("*[&,#,;/]"));
  put(QStringLiteral("Nationality Cert#"), edtNaCert);
  put(QStringLiteral("I/C No. (Old)"), edit("edtOldIC"), 2);
  ++row;
  edtOccup = edit("edtOccup");
  put(QStringLiteral("Occupation"), edtOccup);
  put(QStringLiteral("Occupation LDesc."), edit("edtOccupLD"), 2);
  ++row;
  cboStatus = combo("cboStatus");
  put(QStringLiteral("Income"), edit("edtIncome"));
  put(QStringLiteral("Status"), cboStatus, 2);
  ++row;
  cboRace = combo("cboRace");
  cboReligion = combo("cboReligion");
  put(QStringLiteral("Family support#"), edit("edtTanggn"));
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
  for (const char* n : {"edtAddr1", "edtAddr2", "edtAddr3"}) {
    putc(gc, tsContact, r == 0 ? QStringLiteral("Address") : QString(), inner(tsContact, n));
    ++r;
  }
  auto* edtPosCod = inner(tsContact, "edtPosCod");
  edtPosCod->SetPicture(QStringLiteral("#####"));
  putc(gc, tsContact, QStringLiteral("Poscode"), edtPosCod);
  putc(gc, tsContact, QStringLiteral("Town"), inner(tsContact, "edtDistrict"), 2);
  ++r;
  edtState = inner(tsContact, "edtState");
  putc(gc, tsContact, QStringLiteral("State"), edtState);
  putc(gc, tsContact, QStringLiteral("H/P No."), inner(tsContact, "edtHPhone"), 2);
  ++r;
  putc(gc, tsContact, QStringLiteral("Tel No. (Home)"), inner(tsContact, "edtHTel"));
  edtCountry = inner(tsContact, "edtCountry");
  putc(gc, tsContact, QStringLiteral("Country"), edtCountry, 2);
  auto* ge = new QGridLayout(tsEmployer);
  r = 0;
  putc(ge, tsEmployer, QStringLiteral("Name"), inner(tsEmployer, "edtEpName"));
  ++r;
  for (const char* n : {"edtEpAddr1", "edtEpAddr2", "edtEpAddr3"}) {
    putc(ge, tsEmployer, r == 1 ? QStringLiteral("Address") : QString(), inner(tsEmployer, n));
    ++r;
  }
  putc(ge, tsEmployer, QStringLiteral("Poscode"), inner(tsEmployer, "edtEpPosCod"));
  putc(ge, tsEmployer, QStringLiteral("Town"), inner(tsEmployer, "edtEpDistrict"), 2);
  ++r;
  edtEpState = inner(tsEmployer, "edtEpState");
  putc(ge, tsEmployer, QStringLiteral("State"), edtEpState);
  putc(ge, tsEmployer, QStringLiteral("Tel No. (Office)"), inner(tsEmployer, "edtOTel"), 2);
  ++r;
  putc(ge, tsEmployer, QStringLiteral("Income Tax No."), inner(tsEmployer, "edtIncTaxNo"));
  grdStudent = new DBGrid(tsStudent);
  grdStudent->setObjectName(QStringLiteral("grdStudent"));
  grdStudent->SetEditing(false);
  (new QVBoxLayout(tsStudent))->addWidget(grdStudent);
  pcDetail->addTab(tsContact, QStringLiteral("Contact Info."));
  pcDetail->addTab(tsEmployer, QStringLiteral("Employer Info."));
  pcDetail->addTab(tsStudent, QStringLiteral("Student Info."));
  tsDetail->layout()->addWidget(pcDetail);

  // The code edits: a code the lookup table does not hold is refused when the edit is left.
  for (auto [e, table] : {std::pair{edtState, "STATE"}, std::pair{edtCountry, "COUNTRY"}, std::pair{edtEpState, "STATE"},
                          std::pair{edtOccup, "OCCUP"}}) {
    e->installEventFilter(this);
    e->setProperty("LookupTable", QLatin1String(table));
  }
  cboNation->installEventFilter(this);

  FormCreate();
  // The rights are read at the end of FormCreate.
  btnChangeIC->setEnabled(dm && !dm->tblParent->IsEditing() && CanChangeIC());
}

TfrmPrt::~TfrmPrt() = default;

void TfrmPrt::CreateDataModule() {
  DbConnection* db = Connection();
  if (!db) throw EQuorvelError(QStringLiteral("No school database is open."));
  dm = new TdmPrt(*db, this);
  const QList<std::pair<QString, QString>> binds = {
      {"edtIcNo", "ICNO"},         {"edtRefNo", "REFNO"},       {"edtName", "NAME"},         {"edtCName", "CNAME"},
      {"cboRelation", "RELATION"}, {"cboNation", "NATION"},     {"edtNaCert", "NACERT"},     {"edtOldIC", "OLDIC"},
      {"edtOccup", "OCCUP"},       {"edtOccupLD", "OCCUPLD"},   {"edtIncome", "INCOME"},     {"cboStatus", "PSTATUS"},
      {"edtTanggn", "TANGGN"},     {"cboRace", "RACE"},         {"cboReligion", "RELIGION"}, {"edtAddr1", "ADDR1"},
      {"edtAddr2", "ADDR2"},       {"edtAddr3", "ADDR3"},       {"edtPosCod", "POSCOD"},     {"edtDistrict", "DISTRICT"},
      {"edtState", "STATE"},       {"edtHPhone", "HPHONE"},     {"edtHTel", "HTEL"},         {"edtCountry", "COUNTRY"},
      {"edtEpName", "EPNAME"},     {"edtEpAddr1", "EPADDR1"},   {"edtEpAddr2", "EPADDR2"},   {"edtEpAddr3", "EPADDR3"},
      {"edtEpPosCod", "EPPOSCOD"}, {"edtEpDistrict", "EPDISTRICT"}, {"edtEpState", "EPSTATE"}, {"edtOTel", "OTEL"},
      {"edtIncTaxNo", "INCTAXNO"}};
  for (const auto& [name, field] : binds) {
    if (auto* e = findChild<DBEdit*>(name)) {
      e->SetDataSource(dm->dsParent);
      e->SetDataField(field);
    } else if (auto* c = findChild<DBComboBox*>(name)) {
      c->SetDataSource(dm->dsParent);
      c->SetDataField(field);
    }
  }
  // Lists from the code tables.
  QStringList nations;
  try {
    QSqlQuery q = db->Execute(QStringLiteral("SELECT Nation FROM Nation ORDER BY Nation"));
    while (q.next()) nations << q.value(0).toString();
  } catch (const std::exception&) {
  }
  cboNation->SetItems(nations);
  FillCodeCombo(cboRelation, db, QStringLiteral("RELATION"));
  FillCodeCombo(cboStatus, db, QStringLiteral("PSTATUS"));
  FillCodeCombo(cboRace, db, QStringLiteral("RACE"));
  FillCodeCombo(cboReligion, db, QStringLiteral("RELIGION"));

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
  dlgLookup->Selected = {QStringLiteral("CODE\t20\tParent I/C"), QStringLiteral("NAME\t40\tName-(B.Mal)"),
                         QStringLiteral("CNAME\t12\tName-(B.Cina)")};
  imgPhoto->SetDataSource(dm->dsParent, QStringLiteral("ICNO"));
  disconnect(sBtnPrint, nullptr, nullptr, nullptr);
  connect(sBtnPrint, &QToolButton::clicked, this, &TfrmPrt::sBtnPrintClick);
}

bool TfrmPrt::CanChangeIC() const {
  return SysMem && (SysMem->Supervisor || SysMem->ServiceUser || (Rights & kApprovalRight));
}

void TfrmPrt::SetEditMode(bool editing, DataSetState state) {
  if (dm) {
    try {
      edtTotal->setText(QString::number(dm->ParentCount()));
    } catch (const std::exception&) {
    }
  }
  TfrmDB::SetEditMode(editing, state);
  if (PageControl1->currentWidget() == tsDetail) {
    for (int i = 0; i < pcDetail->count(); ++i)
      if (pcDetail->widget(i) != tsStudent) pcDetail->widget(i)->setEnabled(editing);
  }
  btnChangeIC->setEnabled(!editing && CanChangeIC());
}

void TfrmPrt::showEvent(QShowEvent* e) {
  TfrmDB::showEvent(e);
  // FormActivate: what other workstations wrote since.
  if (dm && dm->tblParent->State() == DataSetState::Browse) dm->tblParent->Refresh();
}

bool TfrmPrt::CheckLookupCode(DBEdit* edit, const QString& table) {
  const QString text = edit->text().trimmed();
  if (text.isEmpty() || !Connection()) return true;
  if (Connection()->Scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Code = ?").arg(table), {text}).toInt() > 0)
    return true;
  ShowError(QStringLiteral("Code ") + text + QStringLiteral(" Not Found !"));
  edit->setFocus();
  return false;
}

bool TfrmPrt::eventFilter(QObject* o, QEvent* e) {
  if (e->type() == QEvent::FocusOut) {
    if (auto* edit = qobject_cast<DBEdit*>(o); edit && edit->property("LookupTable").isValid() && dm &&
                                               dm->tblParent->IsEditing()) {
      CheckLookupCode(edit, edit->property("LookupTable").toString());
    } else if (o == cboNation && dm && dm->tblParent->IsEditing() && Connection()) {
      const QVariant smm = Connection()->Scalar(QStringLiteral("SELECT SMM FROM Nation WHERE Nation = ?"),
                                                {cboNation->currentText()});
      if (smm.toString().trimmed() != u"2") edtNaCert->setFocus();
    }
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
  qv::widgets::Guarded([&] { dm->ChangeParentIC(*answer); });
}

void TfrmPrt::sBtnPrintClick() {
  ShowForm(this, [](QWidget* owner) -> QWidget* { return new TrepPrtLs(owner); }, QStringLiteral("repPrtLs"));
}
