#include "kvUserLs.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QLabel>
#include <QShowEvent>
#include <QSqlQuery>

#include "Dialogs.h"
#include "SqlFuc.h"
#include "WaitDlg.h"
#include "platform/data/SqlDataset.h"
#include "platform/report/DatasetPipeline.h"

namespace {
// An editable combo of the users' codes; what is typed is upper case.
QComboBox* CodeCombo(QWidget* parent, const char* name) {
  auto* c = new QComboBox(parent);
  c->setObjectName(QLatin1String(name));
  c->setEditable(true);
  c->setInsertPolicy(QComboBox::NoInsert);
  QObject::connect(c, &QComboBox::editTextChanged, c, [c](const QString& t) {
    if (t != t.toUpper()) {
      const int pos = c->lineEdit()->cursorPosition();
      c->setEditText(t.toUpper());
      c->lineEdit()->setCursorPosition(pos);
    }
  });
  return c;
}
}  // namespace

TrepUserLs::TrepUserLs(QWidget* owner) : TrepRbRep(owner) {
  setObjectName(QStringLiteral("repUserLs"));
  setWindowTitle(QStringLiteral("User Listing"));

  QGridLayout* g = CriteriaLayout();
  cboFromCode = CodeCombo(gbCriteria, "cboFromCode");
  cboToCode = CodeCombo(gbCriteria, "cboToCode");
  cboOrderBy = new QComboBox(gbCriteria);
  cboOrderBy->setObjectName(QStringLiteral("cboOrderBy"));
  cboOrderBy->addItems({QStringLiteral("Code"), QStringLiteral("Name"), QStringLiteral("Group")});
  cboType = new QComboBox(gbCriteria);
  cboType->setObjectName(QStringLiteral("cboType"));
  cboType->addItem(QStringLiteral("Teacher"), QStringLiteral("T"));
  cboType->addItem(QStringLiteral("Others"), QStringLiteral("O"));
  cboType->addItem(QStringLiteral("ALL"), QStringLiteral("A"));
  cboType->setCurrentIndex(0);
  g->addWidget(new QLabel(QStringLiteral("Code"), gbCriteria), 0, 0);
  g->addWidget(cboFromCode, 0, 1);
  g->addWidget(new QLabel(QStringLiteral("To"), gbCriteria), 0, 2);
  g->addWidget(cboToCode, 0, 3);
  g->addWidget(new QLabel(QStringLiteral("Order By"), gbCriteria), 1, 0);
  g->addWidget(cboOrderBy, 1, 1);
  g->addWidget(new QLabel(QStringLiteral("Type"), gbCriteria), 1, 2);
  g->addWidget(cboType, 1, 3);

  sqlMaster = new SqlQuery(this);
  sqlMaster->Name = QStringLiteral("sqlMaster");
  sqlMaster->SetConnection(Connection());
  sqlMaster->SetSQL(QStringLiteral("SELECT Code,Name,User_Group\nFROM Users\nWHERE Code BETWEEN :sFromCode AND :sToCode"));
  designSQL_ = sqlMaster->SQL();
  plMaster_ = std::make_unique<qv::report::DatasetPipeline>(QStringLiteral("plMaster"), sqlMaster);
  AddPipeline(plMaster_.get());
  AddReportVariable(QStringLiteral("Rep_Range"), FieldType::String, 100);
  AddReportVariable(QStringLiteral("Rep_Order"), FieldType::String, 20);

  FormCreate();

  // The code range: every user, the codes offered in both combos.
  if (DbConnection* db = Connection(); db && db->Connected()) {
    try {
      QSqlQuery q = db->Execute(QStringLiteral("SELECT Code FROM Users ORDER BY Code"));
      QStringList codes;
      while (q.next()) codes << q.value(0).toString();
      cboFromCode->addItems(codes);
      cboToCode->addItems(codes);
      const QVariantList mm = GetMinMaxKey(*db, QStringLiteral("Users"), QStringLiteral("Code"), QString());
      cboFromCode->setEditText(mm.value(0).toString());
      cboToCode->setEditText(mm.value(1).toString());
    } catch (const std::exception& e) {
      ShowError(QString::fromUtf8(e.what()));
    }
  }
}

TrepUserLs::~TrepUserLs() = default;

void TrepUserLs::showEvent(QShowEvent* e) {
  TrepRbRep::showEvent(e);
  if (!e->spontaneous()) cboOrderBy->setCurrentIndex(0);
}

QString TrepUserLs::MasterSQL() const {
  QString sql = designSQL_;
  const QString type = cboType->currentData().toString();
  if (cboType->currentText() != QLatin1String("ALL")) {
    if (type == QLatin1String("T"))
      sql += QStringLiteral(" AND Code IN (SELECT Code FROM Teacher WHERE QDate is Null)");
    else
      sql += QStringLiteral(" AND Code NOT IN (SELECT Code FROM Teacher)");
  }
  switch (cboOrderBy->currentIndex()) {
    case 0: sql += QStringLiteral(" Order by Code"); break;
    case 1: sql += QStringLiteral(" Order by Name"); break;
    case 2: sql += QStringLiteral(" Order by User_Group,Code"); break;
    default: break;
  }
  return sql;
}

void TrepUserLs::btnPrintClick(QAbstractButton* sender) {
  const QString from = cboFromCode->currentText().trimmed();
  const QString to = cboToCode->currentText().trimmed();
  if (!CheckRange(from, to, QStringLiteral("Code"))) return;
  const bool found = GatherReportData(
      [&] {
        sqlMaster->Close();
        sqlMaster->SetConnection(Connection());
        sqlMaster->SetSQL(MasterSQL());
        sqlMaster->SetParam(QStringLiteral("sFromCode"), from);
        sqlMaster->SetParam(QStringLiteral("sToCode"), to);
        sqlMaster->Open();
      },
      sqlMaster);
  if (!found) return;
  SetReportVariable(QStringLiteral("Rep_Title"), windowTitle());
  SetReportVariable(QStringLiteral("Rep_Range"), QStringLiteral("Code: From ") + from + QStringLiteral(" To ") + to);
  SetReportVariable(QStringLiteral("Rep_Order"), QString());
  TrepRbRep::btnPrintClick(sender);
}
