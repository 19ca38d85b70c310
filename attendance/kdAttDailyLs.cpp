/*
 * Prints the attendance analysis of a single day. The date box starts at the session's date, and a
 * print builds the data for the date chosen, sets the title and lets the base class do the
 * printing.
 */
#include "kdAttDailyLs.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>

#include "framework/kvMainDm.h"
#include "platform/data/Dataset.h"
#include "platform/data/DatasetPipeline.h"
#include "platform/widgets/DateBox.h"

TrepAttDailyLs::TrepAttDailyLs(TdmMain& main, QWidget* owner) : TrepRbRep(owner), main_(main), data_(main) {
  setObjectName(QStringLiteral("repAttDailyLs"));
  SetConnection(main.db);
  setWindowTitle(QStringLiteral("Daily Attendance Analysis"));
  dtpDate = new qv::widgets::DateBox(main.Session.Today(), gbCriteria);
  dtpDate->setObjectName(QStringLiteral("dtpDate"));
  QGridLayout* g = CriteriaLayout();
  g->addWidget(new QLabel(QStringLiteral("Date"), gbCriteria), 0, 0);
  g->addWidget(dtpDate, 0, 1);
  g->setColumnStretch(2, 1);
  plMaster_ = std::make_unique<qv::report::DatasetPipeline>(QStringLiteral("plMaster"), data_.Master());
  AddPipeline(plMaster_.get());
  FormCreate();
}

// The pipeline is declared after data_ in the class, so it is destroyed before the dataset it was
// made from.
TrepAttDailyLs::~TrepAttDailyLs() = default;

void TrepAttDailyLs::btnPrintClick(QAbstractButton* sender) {
  const QDate d = dtpDate->date();
  // When gathering fails the print ends here, before the title or the print dialog setting is
  // touched.
  if (!GatherReportData([&] { data_.Build(d); }, data_.Master())) return;
  SetReportVariable(QStringLiteral("Rep_Title"), windowTitle());
  SetPrintDialog(false);
  TrepRbRep::btnPrintClick(sender);
}
