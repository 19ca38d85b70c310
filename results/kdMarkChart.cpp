/*
 * Lets the user pick a standard, year, test and subject and draws the number of students at each
 * grade as bars, one group per class. The constructor only builds the criteria controls and the
 * chart page; counting and drawing happen in Run, which reads the controls afresh each time.
 * Changing the bar type repeats the run, but only once a chart is there.
 */
#include "kdMarkChart.h"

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

TbarMarkGrade::TbarMarkGrade(TdmMain& main, QWidget* owner) : TfrmChart(main, owner) {
  setObjectName(QStringLiteral("barMarkGrade"));
  setWindowTitle(QStringLiteral("Mark Analyse by Grade (Bar)"));
  spnStd = MakeSpin("spnStd", 1, 6, 1);
  spnYear = MakeSpin("spnYear", 1900, 2900, WorkYear(main));
  spnTest = MakeSpin("spnTest", 1, 6, 1);
  cboSubject = MakeMarkSubjectCombo();
  cboBarType = MakeBarTypeCombo({QStringLiteral("Side By Side"), QStringLiteral("Stack")}, 0);
  QGridLayout* g = CriteriaLayout();
  g->addWidget(new QLabel(QStringLiteral("Standard"), Criteria()), 0, 0);
  g->addWidget(spnStd, 0, 1);
  g->addWidget(new QLabel(QStringLiteral("Test Year"), Criteria()), 0, 2);
  g->addWidget(spnYear, 0, 3);
  g->addWidget(new QLabel(QStringLiteral("Test #"), Criteria()), 1, 0);
  g->addWidget(spnTest, 1, 1);
  g->addWidget(new QLabel(QStringLiteral("Subject"), Criteria()), 1, 2);
  g->addWidget(cboSubject, 1, 3);
  g->addWidget(new QLabel(QStringLiteral("Bar Type"), Criteria()), 2, 0);
  g->addWidget(cboBarType, 2, 1);
  AddChartPage();
  // Connected after the combo has been filled, so setting its initial choice does not start a run.
  // The HasSeries test keeps a change of bar type from querying before the user has run the chart.
  connect(cboBarType, &QComboBox::currentIndexChanged, this, [this] {
    if (HasSeries()) btnRunClick();
  });
}

// Clears the old chart before counting, so a selection without records leaves no bars from the
// previous one behind the message. The class limit of the current user is passed to the count.
void TbarMarkGrade::Run() {
  ClearChart();
  const QString subject = qv::widgets::CurrentDesignText(cboSubject).trimmed();
  const QList<TChartGroup> groups = chartcounts::MarkGradeByClass(*main_.db, QString::number(spnStd->value()), spnYear->value(),
                                                                  spnTest->value(), subject, TClassLimit::Of(main_));
  if (groups.isEmpty()) {
    ShowInfo(QStringLiteral("No record to print !"));
    return;
  }
  // The bar type is passed counted from 1: "Side By Side" at index 0 becomes 1 and "Stack" becomes
  // 2, so the combo's order must not change.
  FillBars(GradeSeries(chartcounts::MarkGradeLetters()), groups, false, cboBarType->currentIndex() + 1, 0, QStringLiteral("Class"),
           QStringLiteral("Number of Students"));
  SetTitle({SchoolName(), Tr(QStringLiteral("Mark Analysis by Grade - %1 Test : %2")).arg(spnYear->value()).arg(spnTest->value()),
            Tr(QStringLiteral("Subject : %1")).arg(SubjectDescription(subject))});
  SetFooter({Today()});
}
