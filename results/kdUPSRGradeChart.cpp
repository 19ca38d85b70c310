/*
 * Counts the UPSR grades of one paper class by class and draws them as bars. The constructor
 * builds the criteria controls and a single chart page. Run reads the controls afresh, fetches the
 * counts through chartcounts and gives them to the base class, which draws the bars, title and
 * footer.
 */
#include "kdUPSRGradeChart.h"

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

TbarUPSRGrade::TbarUPSRGrade(TdmMain& main, QWidget* owner) : TfrmChart(main, owner) {
  setObjectName(QStringLiteral("barUPSRGrade"));
  setWindowTitle(QStringLiteral("UPSR Grade Analysis (Bar)"));
  rngClass = MakeClassRange(QStringLiteral("ClassStd = '6'"));
  spnYear = MakeSpin("spnYear", 1900, 2900, WorkYear(main));
  cboSubject = MakeUpsrPaperCombo();
  // FillBars receives the position in this list, not the text, so the order matters: 0 is None, 1
  // is Side By Side and 2 is Stack.
  cboBarType = MakeBarTypeCombo({QStringLiteral("None"), QStringLiteral("Side By Side"), QStringLiteral("Stack")}, 1);
  cboBarStyle = MakeBarStyleCombo();
  QGridLayout* g = CriteriaLayout();
  g->addWidget(new QLabel(QStringLiteral("Class From"), Criteria()), 0, 0);
  g->addWidget(rngClass, 0, 1, 1, 3);
  g->addWidget(new QLabel(QStringLiteral("Test Year"), Criteria()), 1, 0);
  g->addWidget(spnYear, 1, 1);
  g->addWidget(new QLabel(QStringLiteral("Subject"), Criteria()), 1, 2);
  g->addWidget(cboSubject, 1, 3);
  g->addWidget(new QLabel(QStringLiteral("Bar Type"), Criteria()), 2, 0);
  g->addWidget(cboBarType, 2, 1);
  g->addWidget(new QLabel(QStringLiteral("Bar Style"), Criteria()), 2, 2);
  g->addWidget(cboBarStyle, 2, 3);
  AddChartPage();
  connect(cboBarType, &QComboBox::currentIndexChanged, this, [this] {
    // A new bar type redraws a chart already on show; before the first run there is nothing to
    // redraw. The other criteria wait for the next run.
    if (HasSeries()) btnRunClick();
  });
}

void TbarUPSRGrade::Run() {
  // Cleared before the query, so that a selection without records does not leave the previous
  // chart standing under the new criteria.
  ClearChart();
  const QList<TChartGroup> groups = chartcounts::UpsrGradeByClass(*main_.db, rngClass->From(), rngClass->To(), spnYear->value(),
                                                                  cboSubject->currentData().toString(), TClassLimit::Of(main_));
  if (groups.isEmpty()) {
    ShowInfo(QStringLiteral("No record to print !"));
    return;
  }
  FillBars(GradeSeries(chartcounts::UpsrGradeSeries()), groups, true, cboBarType->currentIndex(), cboBarStyle->currentIndex(),
           QStringLiteral("Class"), QStringLiteral("Number of Students"));
  SetTitle({SchoolName(), Tr(QStringLiteral("UPSR Grade Analysis - %1")).arg(spnYear->value())});
  SetFooter({Tr(QStringLiteral("Subject: %1")).arg(qv::widgets::CurrentDesignText(cboSubject)), Tr(QStringLiteral("Date: %1")).arg(Today())});
}
