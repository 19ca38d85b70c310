/*
 * Adds up the UPSR grades of one paper over a whole class range and draws them as a pie. Run reads
 * the controls, gets a single group of totals from chartcounts and splits it into one slice for
 * each grade. Rotation is the exception to this path: changing it turns the pie directly, without
 * a new query.
 */
#include "kdUPSRGradePie.h"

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

TpieUPSRGrade::TpieUPSRGrade(TdmMain& main, QWidget* owner) : TfrmChart(main, owner) {
  setObjectName(QStringLiteral("pieUPSRGrade"));
  setWindowTitle(QStringLiteral("UPSR Grade Analysis (Pie)"));
  rngClass = MakeClassRange(QStringLiteral("ClassStd = '6'"));
  spnYear = MakeSpin("spnYear", 1900, 2900, WorkYear(main));
  cboSubject = MakeUpsrPaperCombo();
  // Degrees from 0 to 359; 360 would look the same as 0.
  spnRotation = MakeSpin("spnRotation", 0, 359, 0);
  QGridLayout* g = CriteriaLayout();
  g->addWidget(new QLabel(QStringLiteral("Class From"), Criteria()), 0, 0);
  g->addWidget(rngClass, 0, 1, 1, 3);
  g->addWidget(new QLabel(QStringLiteral("Test Year"), Criteria()), 1, 0);
  g->addWidget(spnYear, 1, 1);
  g->addWidget(new QLabel(QStringLiteral("Subject"), Criteria()), 1, 2);
  g->addWidget(cboSubject, 1, 3);
  g->addWidget(new QLabel(QStringLiteral("Rotation"), Criteria()), 2, 0);
  g->addWidget(spnRotation, 2, 1);
  AddChartPage();
  connect(spnRotation, &QSpinBox::valueChanged, this, [this](int d) { SetRotation(d); });
}

void TpieUPSRGrade::Run() {
  ClearChart();
  // Filled by UpsrGradeTotal. A total comes back even when nothing matched, so this number decides
  // whether there is anything to draw.
  int rows = 0;
  const TChartGroup counts = chartcounts::UpsrGradeTotal(*main_.db, rngClass->From(), rngClass->To(), spnYear->value(),
                                                         cboSubject->currentData().toString(), &rows, TClassLimit::Of(main_));
  if (rows == 0) {
    ShowInfo(QStringLiteral("No record to print !"));
    return;
  }
  QList<TChartGroup> slices;
  QList<QColor> colours;
  const QStringList letters = chartcounts::UpsrGradeSeries();
  for (int i = 0; i < letters.size(); ++i) {
    // Letter, count and colour share the index i. Each slice is a group holding one count: counts
    // of 5 and 3 give a first slice of 5 and a second of 3. If there are fewer counts than
    // letters, value(i) gives a default instead of reading past the end.
    slices.append({letters.at(i), {counts.Counts.value(i)}});
    colours << GradeColour(i, true);
  }
  // The current angle is passed in, so a new pie keeps the rotation already set.
  FillPie(slices, colours, spnRotation->value());
  SetTitle({SchoolName(), Tr(QStringLiteral("UPSR Grade Analysis - %1")).arg(spnYear->value())});
  SetFooter({Tr(QStringLiteral("Report based on Number of Students")),
             Tr(QStringLiteral("Class: [%1] to [%2]")).arg(rngClass->From(), rngClass->To()),
             Tr(QStringLiteral("Subject: %1")).arg(qv::widgets::CurrentDesignText(cboSubject)), Tr(QStringLiteral("Date: %1")).arg(Today())});
}
