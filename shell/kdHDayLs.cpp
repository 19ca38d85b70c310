/*
 * Asks for a standard and two dates and prints the matching holidays. The constructor builds the
 * criteria and ties the rows of data_ to the report through a pipeline; the button then calls
 * PrepareData, which reads the rows and sets the report variables before the base class prints.
 * When there is nothing to print the run stops there.
 */
#include "kdHDayLs.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>

#include "framework/kvMainDm.h"
#include "platform/data/DatasetPipeline.h"
#include "platform/data/SqlDataset.h"
#include "shell/kdHDayDm.h"
#include "platform/widgets/DateBox.h"
#include "platform/widgets/Translatable.h"

TrepHDayLs::TrepHDayLs(TdmMain& main, QWidget* owner) : TrepRbRep(owner), data_(main.db) {
  setObjectName(QStringLiteral("repHDayLs"));
  SetConnection(main.db);
  setWindowTitle(QStringLiteral("Holiday Listing"));
  QGridLayout* g = CriteriaLayout();
  // The range starts as the full year of the session's date, which can differ from the computer's:
  // a session date in 2023 gives 01/01 to 31/12 of 2023.
  const int year = main.Session.Today().year();
  auto date = [this](const char* name, const QDate& d) {
    auto* e = new qv::widgets::DateBox(d, gbCriteria);
    e->setObjectName(QLatin1String(name));
    return e;
  };
  dtpStaDate = date("dtpStaDate", QDate(year, 1, 1));
  dtpEndDate = date("dtpEndDate", QDate(year, 12, 31));
  cboStd = new QComboBox(gbCriteria);
  cboStd->setObjectName(QStringLiteral("cboStd"));
  // The box shows the short listing text but carries the stored code, and Criteria reads the code.
  // The two can differ: "Teacher" stands for code 7.
  for (const THolidayStandard& s : HolidayStandards()) cboStd->addItem(s.ListText, s.Code);
  qv::widgets::SetFixedItems(cboStd);
  g->addWidget(new QLabel(QStringLiteral("Starting Date"), gbCriteria), 0, 0);
  g->addWidget(dtpStaDate, 0, 1);
  g->addWidget(new QLabel(QStringLiteral("To"), gbCriteria), 0, 2);
  g->addWidget(dtpEndDate, 0, 3);
  g->addWidget(new QLabel(QStringLiteral("Standard"), gbCriteria), 1, 0);
  g->addWidget(cboStd, 1, 1);

  plMaster_ = std::make_unique<qv::report::DatasetPipeline>(QStringLiteral("plMaster"), data_.Master());
  // The report gets a plain pointer; plMaster_ keeps the ownership.
  AddPipeline(plMaster_.get());
  AddReportVariable(QStringLiteral("Rep_Range"), FieldType::String, 100);
  AddReportVariable(QStringLiteral("Rep_Order"), FieldType::String, 20);
  FormCreate();
}

TrepHDayLs::~TrepHDayLs() = default;

THDayLsCriteria TrepHDayLs::Criteria() const {
  return {cboStd->currentData().toString(), dtpStaDate->date(), dtpEndDate->date()};
}

bool TrepHDayLs::PrepareData() {
  const THDayLsCriteria c = Criteria();
  // Set again at each run, so the rows come from the connection the window has now.
  data_.SetConnection(Connection());
  // The variables below are set only after the rows have been gathered; a false result leaves them
  // as they were.
  if (!GatherReportData([&] { data_.Build(c); }, data_.Master())) return false;
  SetReportVariable(QStringLiteral("Rep_Title"), windowTitle());
  // The range names the standard (or staff) the holidays are of: every standard's list looks alike.
  SetReportVariable(QStringLiteral("Rep_Range"), QStringLiteral("Date: From ") + dtpStaDate->text() +
                                                     QStringLiteral(" To ") + dtpEndDate->text() +
                                                     QStringLiteral(",  Standard: ") + cboStd->currentText());
  SetReportVariable(QStringLiteral("Rep_Order"), QString());
  return true;
}

void TrepHDayLs::btnPrintClick(QAbstractButton* sender) {
  // The base class prints whatever was prepared last, so a failed preparation must not reach it.
  if (!PrepareData()) return;
  TrepRbRep::btnPrintClick(sender);
}
