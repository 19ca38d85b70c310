/*
 * Asks for a period, builds the lists of students who came and left in it, and prints them as two
 * pipelines of one report. btnPrintClick runs PrepareData first and goes on to the base class only
 * when it succeeds, with the period set as report variables. Both dates start at the session's
 * current day.
 */
#include "kdInOutLs.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>

#include "framework/kvMainDm.h"
#include "platform/data/DatasetPipeline.h"
#include "platform/data/SqlDataset.h"
#include "platform/widgets/DateBox.h"
#include "platform/widgets/MsgDlg.h"

TrepInOutLs::TrepInOutLs(TdmMain& main, QWidget* owner) : TrepRbRep(owner), data_(main) {
  setObjectName(QStringLiteral("repInOutLs"));
  setWindowTitle(QStringLiteral("Student In/Out Listing"));
  SetConnection(main.db);
  QGridLayout* g = CriteriaLayout();
  dtpFromDate = new qv::widgets::DateBox(main.Session.Today(), gbCriteria);
  dtpFromDate->setObjectName(QStringLiteral("dtpFromDate"));
  dtpToDate = new qv::widgets::DateBox(main.Session.Today(), gbCriteria);
  dtpToDate->setObjectName(QStringLiteral("dtpToDate"));
  g->addWidget(new QLabel(QStringLiteral("Date"), gbCriteria), 0, 0);
  g->addWidget(dtpFromDate, 0, 1);
  g->addWidget(new QLabel(QStringLiteral("To"), gbCriteria), 0, 2);
  g->addWidget(dtpToDate, 0, 3);
  plIn_ = std::make_unique<qv::report::DatasetPipeline>(QStringLiteral("plIn"), data_.In());
  plOut_ = std::make_unique<qv::report::DatasetPipeline>(QStringLiteral("plOut"), data_.Out());
  AddPipeline(plIn_.get());
  AddPipeline(plOut_.get());
  AddReportVariable(QStringLiteral("DateFrom"), FieldType::Date);
  AddReportVariable(QStringLiteral("DateTo"), FieldType::Date);
  FormCreate();
}

// Kept out of the header because deleting plIn_ and plOut_ needs the complete DatasetPipeline
// type.
TrepInOutLs::~TrepInOutLs() = default;

bool TrepInOutLs::PrepareData() {
  const QDate from = dtpFromDate->date(), to = dtpToDate->date();
  // No single table is handed over here, since one empty list is acceptable; the check below
  // refuses to print only when both are empty.
  if (!GatherReportData([&] { data_.Build(from, to); }, nullptr)) return false;
  if (data_.IsEmpty()) {
    ShowInfo(QStringLiteral("No record to print !"));
    return false;
  }
  return true;
}

void TrepInOutLs::btnPrintClick(QAbstractButton* sender) {
  if (!PrepareData()) return;
  SetReportVariable(QStringLiteral("DateFrom"), dtpFromDate->date());
  SetReportVariable(QStringLiteral("DateTo"), dtpToDate->date());
  SetPrintDialog(false);
  TrepRbRep::btnPrintClick(sender);
}
