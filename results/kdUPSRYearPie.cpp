/*
 * Draws a pie of the UPSR passes in one paper, one slice for a year. The constructor builds the
 * criteria boxes and the chart page; Run reads them, fetches the counts and fills the pie from a
 * cleared chart. The rotation is used twice: Run draws with it, and a change of its box turns the
 * pie directly.
 */
#include "kdUPSRYearPie.h"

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

TpieUPSRYearly::TpieUPSRYearly(TdmMain& main, QWidget* owner) : TfrmChart(main, owner) {
  setObjectName(QStringLiteral("pieUPSRYearly"));
  setWindowTitle(QStringLiteral("UPSR Yearly Analyse (Pie)"));
  MakeYearRange();
  cboSubject = MakeUpsrPaperCombo();
  // 0 to 359 covers one full turn, since 360 would look the same as 0.
  spnRotation = MakeSpin("spnRotation", 0, 359, 0);
  QGridLayout* g = CriteriaLayout();
  g->addWidget(new QLabel(QStringLiteral("Test Year From"), Criteria()), 0, 0);
  g->addWidget(spnFromYear, 0, 1);
  g->addWidget(new QLabel(QStringLiteral("To"), Criteria()), 0, 2);
  g->addWidget(spnToYear, 0, 3);
  g->addWidget(new QLabel(QStringLiteral("Subject"), Criteria()), 1, 0);
  g->addWidget(cboSubject, 1, 1);
  g->addWidget(new QLabel(QStringLiteral("Rotation"), Criteria()), 1, 2);
  g->addWidget(spnRotation, 1, 3);
  AddChartPage();
  // Turning the pie needs no new counts, so this does not go through Run and the database is not
  // asked again.
  connect(spnRotation, &QSpinBox::valueChanged, this, [this](int d) { SetRotation(d); });
}

void TpieUPSRYearly::Run() {
  ClearChart();
  // Must come before the year boxes are read below: the query takes the range this call leaves in
  // them.
  KeepYearRange(true);
  const QList<TChartGroup> slices = chartcounts::UpsrPassesByYear(*main_.db, spnFromYear->value(), spnToYear->value(),
                                                                  cboSubject->currentData().toString(), TClassLimit::Of(main_));
  // Red, yellow, lime, aqua, blue, purple for the years in order.
  const QList<QColor> colours{Qt::red, Qt::yellow, QColor(0, 255, 0), Qt::cyan, Qt::blue, QColor(128, 0, 128)};
  FillPie(slices, colours, spnRotation->value());
  SetTitle({SchoolName(), Tr(QStringLiteral("UPSR Passes Analysis (Year Comparison)"))});
  SetFooter({Tr(QStringLiteral("Report based on Number of Students")), Tr(QStringLiteral("Subject: %1")).arg(qv::widgets::CurrentDesignText(cboSubject)),
             Tr(QStringLiteral("Date: %1")).arg(Today())});
}
