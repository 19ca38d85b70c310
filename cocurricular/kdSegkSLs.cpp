/*
 * Lets the user choose classes, students, a year and a semester, optionally over three years, and
 * prints the SEGAK score report. The constructor builds the controls, joins the master dataset of
 * data_ to the report and loads the code lists when a database is connected. On Print, PrepareData
 * turns the controls into one criteria record, has data_ build the rows from it and then fills the
 * report variables. Printing goes on in the base class only if that succeeded. A single pipeline
 * is used, so there is no detail dataset to reopen during the run.
 */
#include "kdSegkSLs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSpinBox>
#include <QSqlQuery>

#include "framework/CodeRange.h"
#include "framework/SqlFuc.h"
#include "framework/kvMainDm.h"
#include "platform/data/DatasetPipeline.h"
#include "platform/data/Dataset.h"
#include "platform/db/Connection.h"
#include "platform/widgets/DataLink.h"
#include "platform/widgets/Translatable.h"

TrepSegkSLs::TrepSegkSLs(TdmMain& main, QWidget* owner) : TrepRbRep(owner), main_(main), data_(main.db) {
  setObjectName(QStringLiteral("repSegkSLs"));
  SetConnection(main.db);
  setWindowTitle(QStringLiteral("Segak Skor Report"));

  QGridLayout* g = CriteriaLayout();
  rngClass = new TCodeRange(QStringLiteral("Class"), gbCriteria, 2, QStringLiteral("cboFromClass"), QStringLiteral("cboToClass"));
  rngClass->SetExistsCheck(QStringLiteral("Class"));
  rngCode = new TCodeRange(QStringLiteral("Student ID"), gbCriteria, 10);
  rngCode->SetExistsCheck(QStringLiteral("Student ID"), [this](const QString& code) {
    // Without a connection the test gives false before any query is run, so no code is accepted as
    // existing. The count covers the whole Student table, so a typed code passes even if the
    // student's GYear is not 0 and the list does not offer him.
    return main_.db && main_.db->Scalar(QStringLiteral("SELECT COUNT(*) FROM Student WHERE Code=?"), {code}).toInt() > 0;
  });
  const QDate work = main_.Session.Today();
  spnFromYear = new QSpinBox(gbCriteria);
  spnFromYear->setObjectName(QStringLiteral("spnFromYear"));
  // Set before the value, since the default limit of 99 in a QSpinBox would cut the year short.
  spnFromYear->setRange(1900, 2900);
  spnFromYear->setValue(work.year());
  cboSmesNo = new QComboBox(gbCriteria);
  cboSmesNo->setObjectName(QStringLiteral("cboSmesNo"));
  // The number stored with each item is the value Criteria passes on; the text is only for display
  // and for the range line of the report.
  cboSmesNo->addItem(QStringLiteral("Penggal 1"), 1);
  cboSmesNo->addItem(QStringLiteral("Penggal 2"), 2);
  qv::widgets::SetFixedItems(cboSmesNo);
  cboSmesNo->setCurrentIndex(0);
  chk3Yr = new QCheckBox(QStringLiteral("Print for 3 years"), gbCriteria);
  chk3Yr->setObjectName(QStringLiteral("chk3Yr"));
  g->addWidget(new QLabel(rngClass->Caption(), gbCriteria), 0, 0);
  g->addWidget(rngClass, 0, 1, 1, 3);
  g->addWidget(new QLabel(rngCode->Caption(), gbCriteria), 1, 0);
  g->addWidget(rngCode, 1, 1, 1, 3);
  g->addWidget(new QLabel(QStringLiteral("Year"), gbCriteria), 2, 0);
  g->addWidget(spnFromYear, 2, 1);
  g->addWidget(new QLabel(QStringLiteral("Semester #"), gbCriteria), 3, 0);
  g->addWidget(cboSmesNo, 3, 1);
  g->addWidget(chk3Yr, 4, 1, 1, 3);

  plMaster_ = std::make_unique<qv::report::DatasetPipeline>(QStringLiteral("plMaster"), data_.Master());
  AddPipeline(plMaster_.get());
  // The variables are declared here once with their type and size, and PrepareData gives them
  // their values before each print.
  AddReportVariable(QStringLiteral("Rep_Order"), FieldType::String, 20);
  for (const char* n : {"Range_Class", "Range_Subject", "Range_Test"})
    AddReportVariable(QLatin1String(n), FieldType::String, 100);

  FormCreate();

  // The lists need a live connection; without one the window still opens, with no codes loaded.
  if (DbConnection* db = main_.db; db && db->Connected()) {
    qv::widgets::Guarded([&] {
      main_.OpenOrRefresh({main_.tblSysCnf, main_.tblClass});
      rngClass->LoadCodes(*db, QStringLiteral("SELECT Code FROM Class ORDER BY Code"));
      // Only students with GYear 0 are offered, in code order.
      rngCode->LoadCodes(*db, QStringLiteral("SELECT Code FROM Student WHERE GYear=0 ORDER BY Code"));
    });
  }
}

TrepSegkSLs::~TrepSegkSLs() = default;

TSegkSLsCriteria TrepSegkSLs::Criteria() const {
  TSegkSLsCriteria c;
  c.FromClass = rngClass->From();
  c.ToClass = rngClass->To();
  c.FromCode = rngCode->From();
  c.ToCode = rngCode->To();
  c.Year = spnFromYear->value();
  // Reads the stored number, not the position in the list: "Penggal 2" is at index 1 but gives 2.
  c.SmesNo = cboSmesNo->currentData().toInt();
  c.ThreeYears = chk3Yr->isChecked();
  return c;
}

bool TrepSegkSLs::PrepareData() {
  // One snapshot of the controls serves both the build and the texts below, so the printed ranges
  // match the rows.
  const TSegkSLsCriteria c = Criteria();
  // Refreshed from main_ on each run, in case its connection is no longer the one passed at
  // construction.
  data_.SetConnection(main_.db);
  // The variables are filled only after a successful build; otherwise false tells btnPrintClick to
  // stop.
  if (!GatherReportData([&] { data_.Build(c); }, data_.Master())) return false;
  SetReportVariable(QStringLiteral("Rep_Title"), windowTitle());
  SetReportVariable(QStringLiteral("Rep_Order"), QString());
  SetReportVariable(QStringLiteral("Range_Class"), QStringLiteral("Class: From ") + c.FromClass + QStringLiteral(" To ") + c.ToClass);
  // This variable and Rep_Order do not apply to this report and are set to empty text, so that
  // they hold a defined value.
  SetReportVariable(QStringLiteral("Range_Subject"), QString());
  // The year and semester share one variable; for 2024 the text starts "Year: 2024; " and ends
  // with the semester's wording from the combo box.
  SetReportVariable(QStringLiteral("Range_Test"),
                    QStringLiteral("Year: ") + QString::number(c.Year) + QStringLiteral("; Smester#: ") + qv::widgets::CurrentDesignText(cboSmesNo));
  return true;
}

void TrepSegkSLs::btnPrintClick(QAbstractButton* sender) {
  // Stops the click before the base class is reached, so nothing is printed from an empty or
  // refused selection.
  if (!PrepareData()) return;
  SetPrintDialog(false);
  TrepRbRep::btnPrintClick(sender);
}
