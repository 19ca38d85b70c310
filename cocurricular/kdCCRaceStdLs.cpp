/*
 * Gathers the month, year, group range and type from the criteria box and hands them to the data
 * object, which fills a work table for the report. The constructor ties the pipeline to that table
 * once, and each print run refills the same table. Printing always goes through PrepareData first,
 * and a false result ends the run before the base class prints.
 */
#include "kdCCRaceStdLs.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSpinBox>
#include <QSqlQuery>

#include "framework/CodeRange.h"
#include "framework/General.h"
#include "framework/kvMainDm.h"
#include "platform/data/DatasetPipeline.h"
#include "platform/db/Connection.h"
#include "platform/widgets/DataLink.h"
#include "platform/widgets/Translatable.h"

TrepCCRaceStdLs::TrepCCRaceStdLs(TdmMain& main, QWidget* owner) : TrepRbRep(owner), data_(main.db) {
  setObjectName(QStringLiteral("repCCRaceStdLs"));
  SetConnection(main.db);
  setWindowTitle(QStringLiteral("Co-Curriculum Statistic By Standard (Race)"));
  QGridLayout* g = CriteriaLayout();
  const QDate today = main.Session.Today();
  spnMonth = new QSpinBox(gbCriteria);
  spnMonth->setObjectName(QStringLiteral("spnMonth"));
  spnMonth->setRange(1, 12);
  spnMonth->setValue(today.month());
  spnYear = new QSpinBox(gbCriteria);
  spnYear->setObjectName(QStringLiteral("spnYear"));
  spnYear->setRange(1900, 2900);
  spnYear->setValue(today.year());
  rngGroup = new TCodeRange(QStringLiteral("Co-Curriculum"), gbCriteria, 6, QStringLiteral("cboFromClass"),
                            QStringLiteral("cboToClass"));
  // Without a connection the range lists stay unfilled, but the window still opens.
  if (main.db && main.db->Connected())
    qv::widgets::Guarded([&] { rngGroup->LoadCodes(*main.db, QStringLiteral("SELECT Code FROM ExClass ORDER BY Code")); });
  cboType = new QComboBox(gbCriteria);
  cboType->setObjectName(QStringLiteral("cboType"));
  // The first text is what the user sees and the second is the item data that Criteria returns, so
  // choosing "Club" sends "C".
  const std::pair<const char*, const char*> types[] = {{"Uniform", "U"}, {"Club", "C"}, {"Sport", "S"}};
  for (const auto& [text, value] : types) cboType->addItem(QString::fromLatin1(text), QString::fromLatin1(value));
  qv::widgets::SetFixedItems(cboType);
  g->addWidget(new QLabel(QStringLiteral("Month"), gbCriteria), 0, 0);
  g->addWidget(spnMonth, 0, 1);
  g->addWidget(new QLabel(QStringLiteral("Year"), gbCriteria), 0, 2);
  g->addWidget(spnYear, 0, 3);
  g->addWidget(new QLabel(QStringLiteral("Co-Curriculum"), gbCriteria), 1, 0);
  g->addWidget(rngGroup, 1, 1, 1, 3);
  g->addWidget(new QLabel(QStringLiteral("Type"), gbCriteria), 2, 0);
  g->addWidget(cboType, 2, 1);

  // The pipeline reads the table owned by data_, so it is a member too and is destroyed before
  // data_.
  plMaster_ = std::make_unique<qv::report::DatasetPipeline>(QStringLiteral("plMaster"), data_.Master());
  AddPipeline(plMaster_.get());
  AddReportVariable(QStringLiteral("Month_Title"), FieldType::String, 20);
  FormCreate();
}

TrepCCRaceStdLs::~TrepCCRaceStdLs() = default;

// The values are matched to the fields by position, so their order must follow the struct. The
// last field, Limit, stays empty here and PrepareData fills it in.
TCCRaceStdCriteria TrepCCRaceStdLs::Criteria() const {
  return {spnMonth->value(), spnYear->value(), rngGroup->From(), rngGroup->To(), cboType->currentData().toString(), {}};
}

bool TrepCCRaceStdLs::PrepareData() {
  TCCRaceStdCriteria c = Criteria();
  // An empty table prints an empty report.
  if (!GatherReportData(
          [&] {
            // Set inside the guarded step, so an error from ClassLimit stops the report just as
            // one from Build does.
            c.Limit = ClassLimit();
            data_.Build(c);
          },
          nullptr))
    return false;
  SetReportVariable(QStringLiteral("Rep_Title"),
                    QStringLiteral("Statistik Ko-Kurrikulum Murid Warganegara & Warganegara Asing (Kaum & Jantina)"));
  // Month 3 of 2024 gives the Malay name of March followed by ", 2024".
  SetReportVariable(QStringLiteral("Month_Title"), MalayMonthName(c.Month) + QStringLiteral(", ") + QString::number(c.Year));
  return true;
}

void TrepCCRaceStdLs::btnPrintClick(QAbstractButton* sender) {
  if (!PrepareData()) return;
  SetPrintDialog(false);
  TrepRbRep::btnPrintClick(sender);
}
