/*
 * Builds the criteria window of the class analysis and prints its report. Criteria turns the
 * controls into one value, PrepareData checks the class range and has data_ build the rows, and
 * btnPrintClick then sets the titles and hands over to the base class. The pipeline is tied to
 * data_'s work table, so rows must be built before printing. The constructor registers the
 * pipeline and the report variables before it calls FormCreate.
 */
#include "kdClassA.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRegularExpressionValidator>
#include <QSqlQuery>

#include "framework/CodeRange.h"
#include "framework/SysMems.h"
#include "framework/kvMainDm.h"
#include "platform/data/DatasetPipeline.h"
#include "platform/db/Connection.h"
#include "platform/widgets/DataLink.h"
#include "platform/widgets/MsgDlg.h"
#include "platform/widgets/Translatable.h"

TrepClassA::TrepClassA(TdmMain& main, QWidget* owner) : TrepRbRep(owner), main_(main), data_(main) {
  setObjectName(QStringLiteral("repClassA"));
  setWindowTitle(QStringLiteral("Class Analysis"));
  SetConnection(main_.db);
  QGridLayout* g = CriteriaLayout();
  cboRepType = new QComboBox(gbCriteria);
  cboRepType->setObjectName(QStringLiteral("cboRepType"));
  // The enum value is kept as item data and Criteria casts it back, so the choice does not depend
  // on the wording shown.
  for (TClassAType t : {TClassAType::Gender, TClassAType::Race, TClassAType::Income, TClassAType::CoCurriculum})
    cboRepType->addItem(ClassATypeName(t), int(t));
  qv::widgets::SetFixedItems(cboRepType);
  rngClass = new TCodeRange(QStringLiteral("Class"), gbCriteria, 2);
  rngClass->SetExistsCheck(QStringLiteral("Code"));
  cboFromCode = rngClass->FromCombo();
  cboToCode = rngClass->ToCombo();
  cboSession = new QComboBox(gbCriteria);
  cboSession->setObjectName(QStringLiteral("cboSession"));
  // The letter is kept as item data and ALL carries an empty text; Criteria passes on the data,
  // not the caption.
  cboSession->addItem(QStringLiteral("Morning"), QStringLiteral("M"));
  cboSession->addItem(QStringLiteral("Afternoon"), QStringLiteral("A"));
  cboSession->addItem(QStringLiteral("ALL"), QString());
  qv::widgets::SetFixedItems(cboSession);
  auto* income = new QGroupBox(QStringLiteral("Income Range (RM)"), gbCriteria);
  auto* ig = new QGridLayout(income);
  const char* const labels[] = {"Range 1 up to ", "Range 2 up to ", "Range 3 up to ", "Range 4 above"};
  // Boxes 3 and 4 both start at 3000 because one is worded as an upper limit and the other as the
  // lower edge of the open band.
  const char* const defaults[] = {"1000", "2000", "3000", "3000"};
  for (int i = 0; i < 4; ++i) {
    auto* e = new QLineEdit(QString::fromLatin1(defaults[i]), income);
    e->setObjectName(QStringLiteral("edt%1").arg(i + 1));
    // Accepts up to six digits, so 999999 is the highest limit; an empty box is accepted too and
    // reaches Criteria as empty text.
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,6}")), e));
    edt[std::size_t(i)] = e;
    ig->addWidget(new QLabel(QString::fromLatin1(labels[i]), income), i, 0);
    ig->addWidget(e, i, 1);
  }
  int r = 0;
  g->addWidget(new QLabel(QStringLiteral("Analyse For"), gbCriteria), r, 0);
  g->addWidget(cboRepType, r++, 1);
  g->addWidget(new QLabel(rngClass->Caption(), gbCriteria), r, 0);
  g->addWidget(rngClass, r++, 1, 1, 3);
  g->addWidget(new QLabel(QStringLiteral("Session"), gbCriteria), r, 0);
  g->addWidget(cboSession, r++, 1);
  g->addWidget(income, r++, 0, 1, 4);

  plMaster_ = std::make_unique<qv::report::DatasetPipeline>(QStringLiteral("plMaster"), data_.Master());
  AddPipeline(plMaster_.get());
  AddReportVariable(QStringLiteral("Rep_Range"), FieldType::String, 100);
  AddReportVariable(QStringLiteral("Rep_Order"), FieldType::String, 20);
  AddReportVariable(QStringLiteral("Company_State"), FieldType::String, 35);
  AddReportVariable(QStringLiteral("Print_Date"), FieldType::Date);
  for (int i = 1; i <= 4; ++i) AddReportVariable(QStringLiteral("TitleCol%1").arg(i), FieldType::String, 20);
  // The key takes the type shown now ("Gender") and keeps it whatever type is chosen later.
  FormCreate();
  // Without a connection the window is still built, only with no class codes loaded into the
  // range.
  if (DbConnection* db = main_.db; db && db->Connected())
    qv::widgets::Guarded([&] {
      main_.OpenOrRefresh({main_.tblSysCnf, main_.tblClass});
      QStringList classes;
      QSqlQuery q = db->Execute(QStringLiteral("SELECT Code FROM Class ORDER BY Code"));
      while (q.next()) classes << q.value(0).toString();
      rngClass->SetCodes(classes);
    });
}

// Defined here, where DatasetPipeline is a complete type: the header only declares it, and
// unique_ptr needs the full type to delete it. Members are destroyed in reverse order, so the
// pipeline goes before the data it points to.
TrepClassA::~TrepClassA() = default;

TClassACriteria TrepClassA::Criteria() const {
  TClassACriteria c;
  c.FromClass = rngClass->From();
  c.ToClass = rngClass->To();
  c.Session = cboSession->currentData().toString();
  c.Type = TClassAType(cboRepType->currentData().toInt());
  for (std::size_t i = 0; i < 4; ++i) c.Limits[i] = edt[i]->text();
  return c;
}

bool TrepClassA::PrepareData() {
  if (const QString e = rngClass->RangeError(); !e.isEmpty()) {
    ShowError(e);
    return false;
  }
  const TClassACriteria c = Criteria();
  return GatherReportData([&] { data_.Build(c); }, data_.Master());
}

void TrepClassA::btnPrintClick(QAbstractButton* sender) {
  if (!PrepareData()) return;
  const TClassACriteria c = Criteria();
  SetReportVariable(QStringLiteral("Rep_Title"), windowTitle() + QStringLiteral(" By ") + qv::widgets::CurrentDesignText(cboRepType));
  SetReportVariable(QStringLiteral("Rep_Range"), QStringLiteral("Class: From ") + c.FromClass + QStringLiteral(" To ") + c.ToClass);
  // SysMem may be null; the state is then passed as a null value.
  SetReportVariable(QStringLiteral("Company_State"), SysMem ? QVariant(SysMem->CompanyInfo.State) : QVariant());
  // The headings depend on the type and, through the limits, on the income boxes, so they are
  // worked out at each print and set before the base call below.
  const std::array<QString, 4> titles = ClassAColumnTitles(c.Type, c.Limits);
  for (std::size_t i = 0; i < 4; ++i) SetReportVariable(QStringLiteral("TitleCol%1").arg(i + 1), titles[i]);
  SetPrintDialog(false);
  TrepRbRep::btnPrintClick(sender);
}
