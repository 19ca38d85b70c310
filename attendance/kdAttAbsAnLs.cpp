/*
 * Prints the absence analysis of one month. The constructor sets month and year from the session's
 * date and ties the master dataset to the report through a pipeline; a print reads the criteria,
 * builds the data, sets the title and then hands over to the base class.
 */
#include "kdAttAbsAnLs.h"

#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSpinBox>

#include "framework/kvMainDm.h"
#include "platform/data/Dataset.h"
#include "platform/data/DatasetPipeline.h"

TrepAttAbsAnLs::TrepAttAbsAnLs(TdmMain& main, QWidget* owner) : TrepRbRep(owner), main_(main), data_(main) {
  setObjectName(QStringLiteral("repAttAbsAnLs"));
  SetConnection(main.db);
  setWindowTitle(QStringLiteral("Monthly Absent Analysis"));
  const QDate today = main.Session.Today();
  spnMonth = new QSpinBox(gbCriteria);
  spnMonth->setObjectName(QStringLiteral("spnMonth"));
  // The range must come before the value: a new QSpinBox runs from 0 to 99, so a year set first
  // would be cut to 99.
  spnMonth->setRange(1, 12);
  spnMonth->setValue(today.month());
  spnYear = new QSpinBox(gbCriteria);
  spnYear->setObjectName(QStringLiteral("spnYear"));
  spnYear->setRange(1900, 2900);
  spnYear->setValue(today.year());
  QGridLayout* g = CriteriaLayout();
  g->addWidget(new QLabel(QStringLiteral("Month"), gbCriteria), 0, 0);
  g->addWidget(spnMonth, 0, 1);
  g->addWidget(new QLabel(QStringLiteral("Year"), gbCriteria), 1, 0);
  g->addWidget(spnYear, 1, 1);
  g->setColumnStretch(2, 1);
  plMaster_ = std::make_unique<qv::report::DatasetPipeline>(QStringLiteral("plMaster"), data_.Master());
  AddPipeline(plMaster_.get());
  FormCreate();
}

// Defined here because the header only declares DatasetPipeline, and unique_ptr needs the full
// type to delete it.
TrepAttAbsAnLs::~TrepAttAbsAnLs() = default;

TAttAbsAnCriteria TrepAttAbsAnLs::Criteria() const { return {spnMonth->value(), spnYear->value()}; }

void TrepAttAbsAnLs::btnPrintClick(QAbstractButton* sender) {
  // One copy of the criteria serves both the build and the title, so the two name the same month.
  const TAttAbsAnCriteria c = Criteria();
  if (!GatherReportData([&] { data_.Build(c); }, nullptr)) return;
  SetReportVariable(QStringLiteral("Rep_Title"), TAttAbsAnData::Title(c.Month, c.Year));
  SetPrintDialog(false);
  TrepRbRep::btnPrintClick(sender);
}
