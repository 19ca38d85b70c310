/*
 * Draws bar charts of student numbers per class on three pages: by gender, by race and in total.
 * Opening the window with a connected database, changing the page and changing the bar type all go
 * through btnRunClick. Run clears all three charts but counts and fills for the current page
 * alone, then sets the title and a footer with the number of students.
 */
#include "kdStuChart.h"

#include <QTabWidget>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSpinBox>

#include "framework/CodeRange.h"
#include "framework/Translat.h"
#include "framework/kvMainDm.h"
#include "platform/widgets/MsgDlg.h"
#include "results/AnalysisRep.h"
#include "results/ChartCounts.h"

namespace {
// A race as the chart's legend names it: "Chinese" and "Malay" name the languages too, so the
// dictionary holds the races as "Chinese (race)" ...
QString raceName(const char* english) {
  const QString name = QString::fromLatin1(english);
  // English shows the bare name; the suffix serves just to find the entry, so "Malay" is looked up
  // as "Malay (race)" in other languages. Without a translator the English name is used.
  if (!Translator || Translator->LanguageID() == TTranslator::English) return name;
  return Translator->Tr(name + QStringLiteral(" (race)"));
}
}  // namespace

TbarClassStu::TbarClassStu(TdmMain& main, QWidget* owner) : TfrmChart(main, owner) {
  setObjectName(QStringLiteral("barClassStu"));
  setWindowTitle(QStringLiteral("Bar Chart - Class vs Student"));
  rngClass = MakeClassRange();
  cboBarType = MakeBarTypeCombo({QStringLiteral("None"), QStringLiteral("Side"), QStringLiteral("Stacked")}, 1);
  cboBarStyle = MakeBarStyleCombo();
  QGridLayout* g = CriteriaLayout();
  g->addWidget(new QLabel(rngClass->Caption(), Criteria()), 0, 0);
  g->addWidget(rngClass, 0, 1, 1, 3);
  g->addWidget(new QLabel(QStringLiteral("Bar Type"), Criteria()), 1, 0);
  g->addWidget(cboBarType, 1, 1);
  g->addWidget(new QLabel(QStringLiteral("Bar Style"), Criteria()), 1, 2);
  g->addWidget(cboBarStyle, 1, 3);
  AddChartPage(QStringLiteral("Gender"));
  AddChartPage(QStringLiteral("Race"));
  AddChartPage(QStringLiteral("Total"));
  // Connected after the pages are added, so that adding them does not start a run before the
  // window is set up.
  connect(Pages(), &QTabWidget::currentChanged, this, [this] { btnRunClick(); });
  connect(cboBarType, &QComboBox::currentIndexChanged, this, [this] { btnRunClick(); });
  if (main_.db && main_.db->Connected()) btnRunClick();
}

void TbarClassStu::Run() {
  for (int p = 0; p < 3; ++p) ClearChart(p);
  const int page = Pages()->currentIndex();
  // Each count call below fills this through its pointer, and the footer prints it.
  int students = 0;
  QString title;
  if (page == 0) {
    FillBars({Tr(QStringLiteral("Male")), Tr(QStringLiteral("Female"))},
             chartcounts::StudentsBySex(*main_.db, rngClass->From(), rngClass->To(), &students, TClassLimit::Of(main_)), false,
             cboBarType->currentIndex(), cboBarStyle->currentIndex(), QStringLiteral("Class"), QStringLiteral("Total Students"));
    title = Tr(QStringLiteral("Class Analysis : By Gender"));
  } else if (page == 1) {
    // The names must stand in the order in which StudentsByRace returns its series, or the legend
    // would label the wrong bars.
    FillBars({raceName("Chinese"), raceName("Malay"), raceName("Indian"), Tr(QStringLiteral("Others"))},
             chartcounts::StudentsByRace(*main_.db, rngClass->From(), rngClass->To(), &students, TClassLimit::Of(main_)), false,
             cboBarType->currentIndex(), cboBarStyle->currentIndex(), QStringLiteral("Class"), QStringLiteral("Total Students"));
    title = Tr(QStringLiteral("Class Analysis : By Race"));
  } else {
    FillBars({Tr(QStringLiteral("Total"))}, chartcounts::StudentsInTotal(*main_.db, rngClass->From(), rngClass->To(), &students, TClassLimit::Of(main_)),
             false, cboBarType->currentIndex(), cboBarStyle->currentIndex(), QStringLiteral("Class"),
             QStringLiteral("Total Students"));
    title = Tr(QStringLiteral("Class Analysis : Total"));
  }
  SetTitle({SchoolName(), title});
  SetFooter({Today(), Tr(QStringLiteral("Total Students : %1")).arg(students)});
}
