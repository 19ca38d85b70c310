/*
 * Shows the month and year criteria, has TEnrolStatData fill its table from them and prints that
 * table through the pipeline. One class serves the four reports: the kind given to the constructor
 * decides the columns and whether the absence box exists.
 */
#include "EnrolStatRep.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSpinBox>

#include "framework/kvMainDm.h"
#include "platform/data/DatasetPipeline.h"
#include "platform/db/Connection.h"
#include "platform/widgets/DataLink.h"

QString EnrolRaceTitle() { return QStringLiteral("Statistik Murid Warganegara & Warganegara Asing (Kaum & Jantina)"); }
QString EnrolReligionTitle() { return QStringLiteral("Statistik Murid Mengikut Agama & Jantina"); }

TrepEnrolStat::TrepEnrolStat(TdmMain& main, TEnrolStatKind kind, const QString& formName, const QString& caption,
                             const QString& title, QWidget* owner)
    : TrepRbRep(owner), data_(main, kind), title_(title) {
  setObjectName(formName);
  setWindowTitle(caption);
  SetConnection(main.db);
  QGridLayout* g = CriteriaLayout();
  const QDate today = main.Session.Today();
  spnMonth = new QSpinBox(gbCriteria);
  spnMonth->setObjectName(QStringLiteral("spnMonth"));
  spnMonth->setRange(1, 12);
  spnMonth->setValue(today.month());
  spnYear = new QSpinBox(gbCriteria);
  spnYear->setObjectName(QStringLiteral("spnYear"));
  // The limits of the two boxes let through only months and years that make a date, so
  // TMonthWindow::Of does not throw for them.
  spnYear->setRange(1900, 2900);
  spnYear->setValue(today.year());
  g->addWidget(new QLabel(QStringLiteral("Month"), gbCriteria), 0, 0);
  g->addWidget(spnMonth, 0, 1);
  g->addWidget(new QLabel(QStringLiteral("Year"), gbCriteria), 1, 0);
  g->addWidget(spnYear, 1, 1);
  // For the other kinds chkAbs stays null, which is why Criteria tests the pointer first.
  if (kind == TEnrolStatKind::RaceByClass) {
    chkAbs = new QCheckBox(QStringLiteral("Check with absent"), gbCriteria);
    chkAbs->setObjectName(QStringLiteral("chkAbs"));
    g->addWidget(chkAbs, 2, 1);
    // The school days of each class's standard read the calendar.
    if (main.db && main.db->Connected())
      qv::widgets::Guarded([&] { main.OpenOrRefresh({main.tblSysCnf, main.tblClass, main.tblHoliday}); });
  }
  // The pipeline can keep this dataset pointer for good, because Build refills the same table and
  // never replaces it.
  plMaster_ = std::make_unique<qv::report::DatasetPipeline>(QStringLiteral("plMaster"), data_.Master());
  AddPipeline(plMaster_.get());
  FormCreate();
}

TrepEnrolStat::~TrepEnrolStat() = default;

TEnrolStatCriteria TrepEnrolStat::Criteria() const {
  // The values go in by position: Month, Year, WithAbsent.
  return {spnMonth->value(), spnYear->value(), chkAbs && chkAbs->isChecked()};
}

bool TrepEnrolStat::PrepareData() {
  const TEnrolStatCriteria c = Criteria();
  return GatherReportData([&] { data_.Build(c); }, nullptr);
}

void TrepEnrolStat::btnPrintClick(QAbstractButton* sender) {
  // The table is filled anew at each print, and a failed preparation ends here, before the base
  // class prints.
  if (!PrepareData()) return;
  SetReportVariable(QStringLiteral("Rep_Title"), title_);
  SetPrintDialog(false);
  TrepRbRep::btnPrintClick(sender);
}
