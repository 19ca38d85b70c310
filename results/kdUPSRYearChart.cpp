/*
 * Draws a bar chart of the UPSR grades in one paper over a range of test years. The constructor
 * fills the base window's criteria area and adds the chart page; Run then reads those boxes,
 * fetches the grade counts per year, hands them to the chart and writes title and footer. Run
 * clears the chart first, so a second run replaces the first.
 */
#include "kdUPSRYearChart.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSpinBox>

#include "framework/CodeRange.h"
#include "framework/kvMainDm.h"
#include "platform/widgets/MsgDlg.h"
#include "results/AnalysisRep.h"
#include "results/ChartCounts.h"
#include "platform/widgets/Translatable.h"

TbarUPSRYearly::TbarUPSRYearly(TdmMain& main, QWidget* owner) : TfrmChart(main, owner) {
  setObjectName(QStringLiteral("barUPSRYearly"));
  setWindowTitle(QStringLiteral("UPSR Yearly Analyse (Bar)"));
  MakeYearRange();
  cboSubject = MakeUpsrPaperCombo();
  // The position of a text is its meaning: Run passes the combo's index to FillBars, so 0 is None,
  // 1 Side By Side and 2 Stack.
  cboBarType = MakeBarTypeCombo({QStringLiteral("None"), QStringLiteral("Side By Side"), QStringLiteral("Stack")}, 1);
  cboBarStyle = MakeBarStyleCombo();
  QGridLayout* g = CriteriaLayout();
  g->addWidget(new QLabel(QStringLiteral("Test Year From"), Criteria()), 0, 0);
  g->addWidget(spnFromYear, 0, 1);
  g->addWidget(new QLabel(QStringLiteral("To"), Criteria()), 0, 2);
  g->addWidget(spnToYear, 0, 3);
  g->addWidget(new QLabel(QStringLiteral("Subject"), Criteria()), 1, 0);
  g->addWidget(cboSubject, 1, 1);
  g->addWidget(new QLabel(QStringLiteral("Bar Type"), Criteria()), 2, 0);
  g->addWidget(cboBarType, 2, 1);
  g->addWidget(new QLabel(QStringLiteral("Bar Style"), Criteria()), 2, 2);
  g->addWidget(cboBarStyle, 2, 3);
  AddChartPage();
  // A new bar type redraws a chart that has been drawn; with no series yet the choice waits for
  // the first run.
  connect(cboBarType, &QComboBox::currentIndexChanged, this, [this] {
    if (HasSeries()) btnRunClick();
  });
}

void TbarUPSRYearly::Run() {
  ClearChart();
  // Comes before the year boxes are read, so the query uses the range as this call leaves it.
  KeepYearRange(true);
  const QList<TChartGroup> groups = chartcounts::UpsrGradeByYear(*main_.db, spnFromYear->value(), spnToYear->value(),
                                                                 cboSubject->currentData().toString(), TClassLimit::Of(main_));
  FillBars(GradeSeries(chartcounts::UpsrGradeSeries()), groups, true, cboBarType->currentIndex(), cboBarStyle->currentIndex(),
           QStringLiteral("Year"), QStringLiteral("Number of Students"));
  SetTitle({SchoolName(), Tr(QStringLiteral("UPSR Grade Analysis (Year Comparison)"))});
  SetFooter({Tr(QStringLiteral("Subject: %1")).arg(qv::widgets::CurrentDesignText(cboSubject)), Tr(QStringLiteral("Date: %1")).arg(Today())});
}
