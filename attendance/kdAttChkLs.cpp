/*
 * Prints the attendance check list as a daily or a monthly list. Both datasets have a pipeline
 * from the start; the Monthly box decides which report ID and layout are selected and, at
 * printing, which dataset is handed to GatherReportData along with the build.
 */
#include "kdAttChkLs.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>

#include "framework/kvMainDm.h"
#include "platform/data/Dataset.h"
#include "platform/data/DatasetPipeline.h"
#include "platform/db/Connection.h"
#include "platform/widgets/DateBox.h"

TrepAttChkLs::TrepAttChkLs(TdmMain& main, QWidget* owner) : TrepRbRep(owner), main_(main), data_(main) {
  setObjectName(QStringLiteral("repAttChkLs"));
  SetConnection(main.db);
  setWindowTitle(QStringLiteral("Attendance Check List"));
  dtpDate = new qv::widgets::DateBox(main.Session.Today(), gbCriteria);
  dtpDate->setObjectName(QStringLiteral("dtpDate"));
  chkMthly = new QCheckBox(QStringLiteral("Monthly"), gbCriteria);
  chkMthly->setObjectName(QStringLiteral("chkMthly"));
  QGridLayout* g = CriteriaLayout();
  g->addWidget(new QLabel(QStringLiteral("Date"), gbCriteria), 0, 0);
  g->addWidget(dtpDate, 0, 1);
  g->addWidget(chkMthly, 1, 1);
  g->setColumnStretch(2, 1);

  plMaster_ = std::make_unique<qv::report::DatasetPipeline>(QStringLiteral("plMaster"), data_.Master());
  plMthly_ = std::make_unique<qv::report::DatasetPipeline>(QStringLiteral("plMthly"), data_.Monthly());
  AddPipeline(plMaster_.get());
  AddPipeline(plMthly_.get());
  FormCreate();
  connect(chkMthly, &QCheckBox::toggled, this, [this] { chkMthlyClick(); });
  // An unchecked box sends no toggled signal at the start, so this call selects the daily ID and
  // layout.
  chkMthlyClick();
}

TrepAttChkLs::~TrepAttChkLs() = default;

TAttChkCriteria TrepAttChkLs::Criteria() const { return {dtpDate->date(), chkMthly->isChecked()}; }

void TrepAttChkLs::chkMthlyClick() {
  // The daily and the monthly list print with layouts of their own.
  const QString kind = chkMthly->isChecked() ? QStringLiteral("Monthly") : QStringLiteral("Daily");
  // Gives "repAttChkLs-Daily" or "repAttChkLs-Monthly". It is set before the connection test, so
  // the ID follows the box even without a database.
  SetReportID(objectName() + u'-' + kind);
  DbConnection* db = Connection();
  if (!db || !db->Connected()) return;
  const QString factory = u'*' + windowTitle() + QStringLiteral(" - ") + kind;
  // Only an empty name or one starting with '*' is replaced. "*Attendance Check List - Daily"
  // gives way to "*Attendance Check List - Monthly" when the box is ticked, while a layout named
  // "My list" stays selected; a name that already matches is not selected again.
  if (ppReport.TemplateName != factory && (ppReport.TemplateName.isEmpty() || ppReport.TemplateName.startsWith(u'*')))
    SelectReportFormat(factory, false);
}

void TrepAttChkLs::btnPrintClick(QAbstractButton* sender) {
  const TAttChkCriteria c = Criteria();
  // The dataset passed must match the kind that Build fills, so both come from the same copy of
  // the criteria.
  if (!GatherReportData([&] { data_.Build(c); }, c.Monthly ? data_.Monthly() : data_.Master())) return;
  SetReportVariable(QStringLiteral("Rep_Title"), windowTitle());
  SetPrintDialog(false);
  TrepRbRep::btnPrintClick(sender);
}
