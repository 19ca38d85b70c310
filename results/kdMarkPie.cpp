/*
 * Draws the grade distribution of one subject in one test as a pie, for a range of classes. The
 * constructor places the criteria and then the chart page; Run counts the marks, turns each grade
 * letter into a slice and writes title and footer. Only the rotation acts at once, while the other
 * controls take effect at the next Run.
 */
#include "kdMarkPie.h"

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

TpieMarkGrade::TpieMarkGrade(TdmMain& main, QWidget* owner) : TfrmChart(main, owner) {
  setObjectName(QStringLiteral("pieMarkGrade"));
  setWindowTitle(QStringLiteral("Mark Analyse by Grade (Pie)"));
  // Limits the offered classes to codes from 1A to 6Z.
  rngClass = MakeClassRange(QStringLiteral("Code >= '1A' AND Code <= '6Z'"));
  spnYear = MakeSpin("spnYear", 1900, 2900, WorkYear(main));
  spnTest = MakeSpin("spnTest", 1, 6, 1);
  cboSubject = MakeMarkSubjectCombo();
  spnRotation = MakeSpin("spnRotation", 0, 359, 0);
  QGridLayout* g = CriteriaLayout();
  g->addWidget(new QLabel(rngClass->Caption(), Criteria()), 0, 0);
  g->addWidget(rngClass, 0, 1, 1, 3);
  g->addWidget(new QLabel(QStringLiteral("Test Year"), Criteria()), 1, 0);
  g->addWidget(spnYear, 1, 1);
  g->addWidget(new QLabel(QStringLiteral("Test #"), Criteria()), 1, 2);
  g->addWidget(spnTest, 1, 3);
  g->addWidget(new QLabel(QStringLiteral("Subject"), Criteria()), 2, 0);
  g->addWidget(cboSubject, 2, 1);
  g->addWidget(new QLabel(QStringLiteral("Rotation"), Criteria()), 2, 2);
  g->addWidget(spnRotation, 2, 3);
  AddChartPage();
  // Turns the chart without going through Run, so the marks are not counted again; Run passes the
  // same value to FillPie, which keeps the angle for a new chart.
  connect(spnRotation, &QSpinBox::valueChanged, this, [this](int d) { SetRotation(d); });
}

void TpieMarkGrade::Run() {
  // Cleared first, so a run without records leaves an empty chart and not the previous pie under
  // new criteria.
  ClearChart();
  const QString subject = qv::widgets::CurrentDesignText(cboSubject).trimmed();
  int rows = 0;
  const TChartGroup counts = chartcounts::MarkGradeTotal(*main_.db, rngClass->From(), rngClass->To(), spnYear->value(),
                                                         spnTest->value(), subject, &rows, TClassLimit::Of(main_));
  // The row count decides, not the grade counts, so the message means that nothing was read for
  // these criteria.
  if (rows == 0) {
    ShowInfo(QStringLiteral("No record to print !"));
    return;
  }
  QList<TChartGroup> slices;
  QList<QColor> colours;
  const QStringList letters = chartcounts::MarkGradeLetters();
  for (int i = 0; i < letters.size(); ++i) {
    // Letters, counts and colours are matched by index alone and must keep the same order. Each
    // slice is a group holding one count; value(i) supplies a default when there are fewer counts
    // than letters.
    slices.append({letters.at(i), {counts.Counts.value(i)}});
    colours << GradeColour(i, false);
  }
  FillPie(slices, colours, spnRotation->value());
  // The pattern is translated before the numbers go in, because the text with its %1 and %2 is
  // what Tr looks up.
  SetTitle({SchoolName(), Tr(QStringLiteral("Mark Analysis by Grade - %1 Test : %2")).arg(spnYear->value()).arg(spnTest->value())});
  SetFooter({Tr(QStringLiteral("Report based on Number of Students")),
             Tr(QStringLiteral("Class: [%1] to [%2]")).arg(rngClass->From(), rngClass->To()),
             Tr(QStringLiteral("Subject: %1")).arg(SubjectDescription(subject)), Tr(QStringLiteral("Date: %1")).arg(Today())});
}
