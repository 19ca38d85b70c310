// The result-analysis and chart windows on a real school: each opens from its menu item; each
// factory layout prints (to a PDF file) from its window with the school's data; the windows'
// refusals ("No record to print !", "No Record to print !!!", the minimum distinctions, a code
// not on file); and each chart, offscreen: Run draws the expected points, Save writes a readable
// bitmap, Print a landscape PDF page.
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QFile>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QTextDocument>
#include <QImage>
#include <QDir>
#include <QImageReader>
#include <QListWidget>
#include <QPieSeries>
#include <QPieSlice>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "framework/CodeCombo.h"
#include "framework/CodeRange.h"
#include "framework/FormFuc.h"
#include "framework/RbRepIO.h"
#include "framework/SysMems.h"
#include "results/ChartFrm.h"
#include "results/ResultsForms.h"
#include "results/kdMarkGrade.h"
#include "results/kdMarkGredD.h"
#include "results/kdMarkTest.h"
#include "results/kdUPSRDistn.h"
#include "results/kdUPSRLs.h"
#include "shell/FormRegistry.h"
#include "shell/SecurDlg.h"
#include "shell/kdMain.h"
#include "tests/records/ListingPrintSupport.h"
#include "tests/results/AnalysisFixture.h"
#include "tests/support/MenuWindow.h"
#include "tests/support/TestRegistry.h"

namespace {

// Every value a chart draws: bar sets in order (value by value), or the pie's slices.
QList<int> Points(QChart* chart) {
  // Values come out set by set, not category by category: two bar sets over classes 1A and 6A give
  // set 1 for 1A, set 1 for 6A, then set 2 for 1A and 6A. The expected lists in charts_data are
  // written in this order. The cast to int drops any fraction, which suits charts that show
  // counts.
  QList<int> out;
  for (QAbstractSeries* s : chart->series()) {
    if (auto* bars = qobject_cast<QAbstractBarSeries*>(s))
      for (QBarSet* set : bars->barSets())
        for (int i = 0; i < set->count(); ++i) out << int(set->at(i));
    if (auto* pie = qobject_cast<QPieSeries*>(s))
      for (QPieSlice* slice : pie->slices()) out << int(slice->value());
  }
  return out;
}

// Takes the first horizontal axis that carries categories. A chart without such an axis, such as a
// pie, gives an empty list.
QStringList Categories(QChart* chart) {
  for (QAbstractAxis* a : chart->axes(Qt::Horizontal))
    if (auto* c = qobject_cast<QBarCategoryAxis*>(a)) return c->categories();
  return {};
}

}  // namespace

// One school, built in initTestCase, serves nearly all the slots, so a slot that adds rows must
// take them out again: later slots compare exact counts and class lists. Only the menu test builds
// a school of its own. Qt Test runs the slots in the order they are declared and calls a slot once
// for each row of its _data partner.
class tst_AnalysisWindows : public QObject {
  Q_OBJECT
  std::unique_ptr<resultstest::AnalysisSchool> school_;
  TdmMain& main() { return *school_->main; }

  // Opens a form by its registered name on the shared school's main window. The caller owns the
  // window, which is closed and freed when the pointer leaves scope.
  template <class W>
  std::unique_ptr<W> open(const QString& form) { return qvtest::OpenForm<W>(main(), form); }

 private Q_SLOTS:
  // Builds the data that the expected figures below are counted from. A student, mark or grade
  // added here changes the points in charts_data and may change the texts in layoutsPrint_data.
  void initTestCase() {
    school_ = std::make_unique<resultstest::AnalysisSchool>();
    QVERIFY2(school_->Create(QStringLiteral("windows.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    // The layouts have to be in the database before a report can load one by its folder and name,
    // and the forms have to be registered before open() can find them by name.
    SeedReportLayouts(*main().db, QString());
    RegisterResultsForms();
    // A fixed work date makes the chart footers predictable: charts() looks for 01/06/2026 in
    // them.
    main().Session.WorkDate = QDate(2026, 6, 1);
    resultstest::AnalysisSchool& s = *school_;
    s.ResultDef(QStringLiteral("1"), QStringLiteral("ABC"));
    s.ResultDef(QStringLiteral("6"), QStringLiteral("ABC"));
    // Lower bounds only; each band ends one below the bound before it. This gives A 80-100, B
    // 65-79, C 50-64, D 40-49 and E 0-39, so S1's 85 is an A and S2's 72.456 a B.
    s.Bands(QStringLiteral("GradeTbl"), QStringLiteral("1"), {80, 65, 50, 40, 0});
    s.Subject(QStringLiteral("BM"), QStringLiteral("Bahasa Melayu"), 1);
    s.StdSubj(QStringLiteral("1"), QStringLiteral("BM"), QStringLiteral("M"));
    s.Exec(QStringLiteral("INSERT INTO Class (Code, CDesc, ClassStd) VALUES ('1A', 'Satu A', '1')"));
    s.Exec(QStringLiteral("INSERT INTO Class (Code, CDesc, ClassStd) VALUES ('6A', 'Enam A', '6')"));
    s.Student(QStringLiteral("S1"), QStringLiteral("1A"), QStringLiteral("M"));
    s.Student(QStringLiteral("S2"), QStringLiteral("1A"), QStringLiteral("F"));
    s.Sheet(QStringLiteral("1A"), QStringLiteral("BM"), 2026, 1);
    s.Line(QStringLiteral("1A"), QStringLiteral("BM"), 2026, 1, 1, QStringLiteral("S1"), 85);
    // The third decimal is there on purpose: the by-test report has to show this mark as 72.46,
    // which tells a rounded figure from a cut one (72.45).
    s.Line(QStringLiteral("1A"), QStringLiteral("BM"), 2026, 1, 2, QStringLiteral("S2"), 72.456);
    const QStringList allA{"A", "A", "A", "A", "A", "A", "A", "A"};
    s.UpsrStudent(QStringLiteral("U1"), QStringLiteral("6A"), 2026, QStringLiteral("1"), allA);
    // With U1 this gives one A and one C in Matematik, the seventh paper, and both grades lie
    // within the pass grades ABC of standard 6, so the passes analysis shows 2/2.
    s.UpsrStudent(QStringLiteral("U2"), QStringLiteral("6A"), 2026, QStringLiteral("1"), {"B", "C", "C", "C", "C", "C", "C", "C"});
    // The grades go by position: A is the first paper and B the seventh, Matematik. The list stops
    // at seven, and the fixture fills the eighth paper with an empty text. Each of the four years
    // thus has one candidate, with one B in Matematik, which the yearly charts count.
    for (int y : {2001, 2002, 2003, 2004})
      s.UpsrStudent(QStringLiteral("Y%1").arg(y), QStringLiteral("6A"), y, QStringLiteral("2"), {"A", "", "", "", "", "", "B"});
  }
  void cleanupTestCase() {
    // The forms work on the main window and database that the school owns, so they are closed
    // before the school is destroyed.
    CloseAllForms(false);
    school_.reset();
  }

  void opensFromItsMenuItem_data() {
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("title");
    QTest::newRow("barClassStu") << "barClassStu" << "Bar Chart - Class vs Student";
    QTest::newRow("repMarkGrade") << "repMarkGrade" << "Mark Analyse By Grade";
    QTest::newRow("repMarkGradeD") << "repMarkGradeD" << "Mark Analyse By Grade (Individual)";
    QTest::newRow("repMarkTest") << "repMarkTest" << "Mark Analyse By Test";
    QTest::newRow("barMarkGrade") << "barMarkGrade" << "Mark Analyse by Grade (Bar)";
    QTest::newRow("pieMarkGrade") << "pieMarkGrade" << "Mark Analyse by Grade (Pie)";
    QTest::newRow("repUPSRAchie") << "repUPSRAchie" << "UPSR Achievement";
    QTest::newRow("repUPSRDistn") << "repUPSRDistn" << "UPSR Distinction Analysis";
    QTest::newRow("barUPSRGrade") << "barUPSRGrade" << "UPSR Grade Analysis (Bar)";
    QTest::newRow("pieUPSRGrade") << "pieUPSRGrade" << "UPSR Grade Analysis (Pie)";
    QTest::newRow("barUPSRYearly") << "barUPSRYearly" << "UPSR Yearly Analyse (Bar)";
    QTest::newRow("pieUPSRYearly") << "pieUPSRYearly" << "UPSR Yearly Analyse (Pie)";
  }
  void opensFromItsMenuItem() {
    QFETCH(QString, form);
    // A separate school with its own database, made anew for each row, so the menu is tried
    // without the rows and open forms of the shared one.
    qvtest::School school;
    QVERIFY2(school.Create(QStringLiteral("menu.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    qvtest::MenuWindow menu(school);
    QVERIFY(menu.Available(form));
    QWidget* w = menu.Open(form);
    QVERIFY(w);
    // QTEST compares with the "title" column of the current data row, so the title needs no
    // QFETCH.
    QTEST(w->windowTitle(), "title");
  }

  // A layout is named with a leading "*", which layoutsPrint takes off again to find the matching
  // report type. "shows" is a text that can only come from the school's data or the report's own
  // lines, so a blank printout fails.
  void layoutsPrint_data() {
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QString>("shows");
    // Each grade report order has its own layout, found by the order's index, so the row follows
    // the list if an order is added.
    for (const QString& o : TMarkGradeData::Orders())
      QTest::newRow(qPrintable(o)) << "repMarkGrade" << "Mark Analyse By Grade" << (u'*' + TrepMarkGrade::LayoutName(TMarkGradeData::Orders().indexOf(o))) << "BM";
    QTest::newRow("individual") << "repMarkGradeD" << "Mark Analyse By Grade (Individual)" << "*Mark Analyse By Grade (Individual)" << "Name S1";
    QTest::newRow("by test") << "repMarkTest" << "Mark Analyse By Test" << "*Mark Analyse By Test" << "72.46";
    // The passes analysis prints papers and not pupils, so a paper's name is looked for there, and
    // a student's name in the other types.
    for (const QString& t : TrepUPSRAchie::ReportTypes())
      QTest::newRow(qPrintable(t)) << "repUPSRAchie" << "UPSR Achievement" << (u'*' + t)
                                   << (t == u"UPSR Passes Analysis" ? QStringLiteral("Matematik") : QStringLiteral("Name U1"));
    // The types with "Subject" in their name list papers. The others count distinctions per pupil,
    // where U1 with eight A grades gives "8 A, 0 B".
    for (const QString& t : TUpsrDistnData::ReportTypes())
      QTest::newRow(qPrintable(t)) << "repUPSRDistn" << "UPSR Distinction Analysis" << (u'*' + t)
                                   << (t.contains(QStringLiteral("Subject")) ? QStringLiteral("BM (Penulisan)") : QStringLiteral("8 A, 0 B"));
  }
  // One body serves four forms. Each control is looked up by object name and set only where the
  // form has it, so a form without a year, type or date box simply skips that step.
  void layoutsPrint() {
    QFETCH(QString, form);
    QFETCH(QString, folder);
    QFETCH(QString, layout);
    QFETCH(QString, shows);
    qvtest::MessageRecorder msgs;
    std::unique_ptr<TrepRbRep> rep = open<TrepRbRep>(form);
    QVERIFY(rep);
    if (auto* year = rep->findChild<QSpinBox*>(QStringLiteral("spnFromYear"))) year->setValue(2026);
    if (auto* type = rep->findChild<QComboBox*>(QStringLiteral("cboRepType"))) {
      // The type names equal the layout names without the "*". Where the box holds no such entry
      // the type stays as the form opened it.
      const int i = type->findText(layout.mid(1));
      if (i >= 0) type->setCurrentIndex(i);
    }
    if (auto* date = rep->findChild<QDateEdit*>(QStringLiteral("dtpPrintDate"))) date->setDate(QDate(2026, 12, 1));
    QTemporaryDir out;
    const recordstest::TListingPrint job =
        recordstest::PrintWithAskingLayout(*rep, folder, layout, out.filePath(QStringLiteral("report.pdf")));
    QVERIFY(job.loaded);
    // Checked before the printed flag, so that a refusal is reported with its message text and not
    // just as a print that did not happen.
    QVERIFY2(msgs.Texts.isEmpty(), qPrintable(msgs.Texts.join(QStringLiteral("; "))));
    QVERIFY(job.printed);
    QString text;
    // The text is read from the report's last rendered output and not from the PDF, where text is
    // not stored as plain searchable lines.
    const auto& rendered = rep->ppReport.LastOutput();
    for (int p = 0; p < rendered.pageCount(); ++p) text += rendered.pageLines(p).join(u'\n');
    QVERIFY2(text.contains(shows), qPrintable(text.left(600)));
  }

  // The passes analysis of 2026 against 2025 printed: the heading dated by the Print Date box,
  // "-" for a paper or a year nobody sat, the Malay papers' figures of both code groups together.
  void passesAnalysisPrints() {
    // Only U1 and U2 have results in 2026 and nobody has any in 2025. Both carry code group 1, so
    // the 011 and 012 lines show 2/2 while 021 has "-" in both years. The lines without a paper
    // number join the two groups and give the percentage alone.
    qvtest::MessageRecorder msgs;
    std::unique_ptr<TrepRbRep> rep = open<TrepRbRep>(QStringLiteral("repUPSRAchie"));
    QVERIFY(rep);
    auto* type = rep->findChild<QComboBox*>(QStringLiteral("cboRepType"));
    type->setCurrentIndex(type->findText(QStringLiteral("UPSR Passes Analysis")));
    // Chosen to differ from the work date of 1 June, so the heading can only match if it takes the
    // Print Date box.
    rep->findChild<QDateEdit*>(QStringLiteral("dtpPrintDate"))->setDate(QDate(2026, 6, 15));
    QTemporaryDir out;
    const recordstest::TListingPrint job = recordstest::PrintWithAskingLayout(
        *rep, QStringLiteral("UPSR Achievement"), QStringLiteral("*UPSR Passes Analysis"), out.filePath(QStringLiteral("passes.pdf")));
    QVERIFY(job.loaded && job.printed);
    QVERIFY2(msgs.Texts.isEmpty(), qPrintable(msgs.Texts.join(QStringLiteral("; "))));
    const QStringList lines = rep->ppReport.LastOutput().pageLines(0);
    const QString text = lines.join(u'\n');
    QVERIFY2(text.contains(QStringLiteral("15/06/2026")), qPrintable(text));
    // Today's date must not appear, but on the print date itself the two are the same text, so the
    // check is left out on that day.
    if (QDate::currentDate() != QDate(2026, 6, 15))
      QVERIFY2(!text.contains(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"))), qPrintable(text));
    //  paper                                        2025  2026
    for (const QString& row : {QStringLiteral("Bahasa Melayu (Pemahaman) 011 - 2/2  100%"),
                               QStringLiteral("Bahasa Melayu (Pemahaman) 021 - -"),
                               QStringLiteral("Bahasa Melayu (Pemahaman) - 100%"),
                               QStringLiteral("Bahasa Melayu (Penulisan) 012 - 2/2  100%"),
                               QStringLiteral("Bahasa Melayu (Penulisan) - 100%"),
                               QStringLiteral("Matematik - 2/2  100%")})
      QVERIFY2(lines.contains(row), qPrintable(row + QStringLiteral(" not printed in:\n") + text));
    // A year without candidates has a total of nought; it must be printed as "-" and not as a
    // fraction.
    QVERIFY2(!text.contains(QStringLiteral("0/0")), qPrintable(text));
  }

  // A class and subject whose pupils run onto another page are headed there again with the
  // class and subject line and the column titles; each pupil's Chinese name is printed.
  void markAnalyseByTestHeadsEveryPage() {
    // Seventy pupils are enough to run past one page. The codes are padded to P01 to P70 so that
    // text order equals number order, and the marks 40 + i % 50 run from 40 (i = 50) to 89 (i =
    // 49), all within the mark range.
    resultstest::AnalysisSchool& s = *school_;
    s.Exec(QStringLiteral("INSERT INTO Class (Code, CDesc, ClassStd) VALUES ('1B', 'Satu B', '1')"));
    s.Sheet(QStringLiteral("1B"), QStringLiteral("BM"), 2026, 1);
    for (int i = 1; i <= 70; ++i) {
      const QString code = QStringLiteral("P%1").arg(i, 2, 10, QChar(u'0'));
      s.Student(code, QStringLiteral("1B"), i % 2 ? QStringLiteral("M") : QStringLiteral("F"));
      s.Line(QStringLiteral("1B"), QStringLiteral("BM"), 2026, 1, i, code, 40 + i % 50);
    }
    // The fixture stores the code as the Chinese name, so one pupil gets real Chinese characters
    // to prove that they survive to the page.
    s.Exec(QStringLiteral("UPDATE Student SET CName = ? WHERE Code = 'P01'"), {QStringLiteral("李小明")});
    // A failed check returns from the slot at once; the guard still runs then. Without it class 1B
    // would stay in the shared school and show up beside 1A in the charts that list classes.
    // Details are deleted before the rows they belong to.
    auto restore = qScopeGuard([&s] {
      s.Exec(QStringLiteral("DELETE FROM MarkShD WHERE Class = '1B'"));
      s.Exec(QStringLiteral("DELETE FROM MarkSh WHERE Class = '1B'"));
      s.Exec(QStringLiteral("DELETE FROM Student WHERE Class = '1B'"));
      s.Exec(QStringLiteral("DELETE FROM Class WHERE Code = '1B'"));
    });
    qvtest::MessageRecorder msgs;
    std::unique_ptr<TrepRbRep> rep = open<TrepRbRep>(QStringLiteral("repMarkTest"));
    QVERIFY(rep);
    rep->findChild<QSpinBox*>(QStringLiteral("spnFromYear"))->setValue(2026);
    // The range is narrowed to 1B at both ends, so every page belongs to this one class and must
    // carry its headings.
    rep->findChild<TCodeCombo*>(QStringLiteral("cboFromClass"))->SetCode(QStringLiteral("1B"));
    rep->findChild<TCodeCombo*>(QStringLiteral("cboToClass"))->SetCode(QStringLiteral("1B"));
    QTemporaryDir out;
    const recordstest::TListingPrint job = recordstest::PrintWithAskingLayout(
        *rep, QStringLiteral("Mark Analyse By Test"), QStringLiteral("*Mark Analyse By Test"), out.filePath(QStringLiteral("bytest.pdf")));
    QVERIFY(job.printed);
    QVERIFY2(msgs.Texts.isEmpty(), qPrintable(msgs.Texts.join(QStringLiteral("; "))));
    const auto& rendered = rep->ppReport.LastOutput();
    // With a single page the loop below would pass without showing that the headings are repeated.
    QVERIFY(rendered.pageCount() >= 2);
    for (int p = 0; p < rendered.pageCount(); ++p) {
      const QString page = rendered.pageLines(p).join(u'\n');
      for (const char* heading : {"Class: 1B  Satu B", "Subject: BM Bahasa Melayu", "Student Name", "Chinese Name", "Test 1"})
        QVERIFY2(page.contains(QLatin1String(heading)), qPrintable(QStringLiteral("page %1 lacks %2:\n").arg(p + 1).arg(QLatin1String(heading)) + page));
    }
    // P01 is the first line of the mark sheet and P70 the last, so finding them on the first and
    // last page also shows that the list is printed in order through to its end.
    QVERIFY(rendered.pageLines(0).join(u'\n').contains(QStringLiteral("李小明")));
    QVERIFY(rendered.pageLines(rendered.pageCount() - 1).join(u'\n').contains(QStringLiteral("Name P70")));
  }

  // Every refusal goes into one recorder and the whole list is compared at the end, so the order
  // of the steps matters and an extra message fails the test just as a lacking one does.
  void refusals() {
    qvtest::MessageRecorder msgs;
    {
      auto rep = open<TrepMarkGrade>(QStringLiteral("repMarkGrade"));
      // No marks exist for 1999, which gives the first message. The second comes from a multiple
      // pick whose subject list has been emptied, with the year put back to 2026 so that the year
      // is not the cause.
      rep->findChild<QSpinBox*>(QStringLiteral("spnFromYear"))->setValue(1999);
      rep->btnPrint->click();
      rep->findChild<QSpinBox*>(QStringLiteral("spnFromYear"))->setValue(2026);
      rep->findChild<QCheckBox*>(QStringLiteral("chkMultiSel"))->click();
      rep->findChild<QListWidget*>(QStringLiteral("clbSubject"))->clear();
      rep->btnPrint->click();
    }
    {
      auto rep = open<TrepUPSRDistn>(QStringLiteral("repUPSRDistn"));
      // Raising A to 1 is enough to pass the limit of 8, so this step relies on the other grade
      // boxes already adding up to at least 8 when the form opens.
      rep->findChild<QSpinBox*>(QStringLiteral("spedtA"))->setValue(1);
      rep->btnPrint->click();
    }
    {
      auto rep = open<TrepUPSRAchie>(QStringLiteral("repUPSRAchie"));
      // The multiple pick is switched on and nothing is chosen in it before printing, which gives
      // the fourth message.
      rep->findChild<QCheckBox*>(QStringLiteral("chkMultiSel"))->click();
      rep->btnPrint->click();
      // The range control is reached through the parent of its From box; the cast gives null if
      // that parent is another kind of widget.
      auto* range = qobject_cast<TCodeRange*>(rep->findChild<TCodeCombo*>(QStringLiteral("cboFromCode"))->parentWidget());
      QVERIFY(range);
      range->FromCombo()->setEditText(QStringLiteral("NOBODY"));
      // The second click turns the multiple pick off again. The unknown code is typed both before
      // and after, yet just one "Not Found" message is expected, the one from CheckExists.
      rep->findChild<QCheckBox*>(QStringLiteral("chkMultiSel"))->click();
      range->FromCombo()->setEditText(QStringLiteral("NOBODY"));
      QVERIFY(!range->CheckExists(range->FromCombo()));
    }
    QCOMPARE(msgs.Texts, (QStringList{"No record to print !", "No Record to print !!!", "A + B + C + D + E must not greater than 8",
                                      "No Record to print !!!", "Code NOBODY Not Found !"}));
  }


  // A pick of many subjects names them all in a text longer than the report variable: the print
  // goes on with the text cut to its size.
  void longPickPrints() {
    // Adds P01 to P25 beside BM, which makes the 26 entries expected in the pick list.
    for (int i = 1; i <= 25; ++i) school_->StdSubj(QStringLiteral("1"), QStringLiteral("P%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("M"));
    qvtest::MessageRecorder msgs;
    auto rep = open<TrepMarkGrade>(QStringLiteral("repMarkGrade"));
    rep->findChild<QCheckBox*>(QStringLiteral("chkMultiSel"))->click();
    QCOMPARE(rep->findChild<QListWidget*>(QStringLiteral("clbSubject"))->count(), 26);
    QTemporaryDir out;
    const recordstest::TListingPrint job = recordstest::PrintWithAskingLayout(
        *rep, QStringLiteral("Mark Analyse By Grade"), u'*' + TrepMarkGrade::LayoutName(0), out.filePath(QStringLiteral("pick.pdf")));
    // The pattern matches the 25 added subjects and leaves BM, which the other tests need.
    school_->Exec(QStringLiteral("DELETE FROM StdSubj WHERE Subject LIKE 'P%'"));
    QVERIFY(job.printed);
    QVERIFY2(msgs.Texts.isEmpty(), qPrintable(msgs.Texts.join(QStringLiteral("; "))));
    // Exactly 100 characters shows that the text was both long enough to be cut and cut at the
    // size of the variable, not emptied.
    QCOMPARE(rep->ReportVariable(QStringLiteral("Range_Subject")).toString().size(), 100);
  }

  void charts_data() {
    // The points are in the order Points() returns them. An empty category list marks a pie, for
    // which charts() skips the category check.
    QTest::addColumn<QString>("form");
    QTest::addColumn<QList<int>>("points");
    QTest::addColumn<QStringList>("categories");
    // Mark grades of 1A in test 1: 85 A, 72.456 B.
    QTest::newRow("barMarkGrade") << "barMarkGrade" << QList<int>{1, 1, 0, 0, 0, 0} << QStringList{"1A"};
    // The same six grade counts as the bar chart, as slices. Slices of value nought are expected
    // too, so the list keeps its full length.
    QTest::newRow("pieMarkGrade") << "pieMarkGrade" << QList<int>{1, 1, 0, 0, 0, 0} << QStringList();
    // Matematik of 2026: U1 A, U2 C.
    QTest::newRow("barUPSRGrade") << "barUPSRGrade" << QList<int>{1, 0, 1, 0, 0, 0, 0} << QStringList{"6A"};
    // One slice for each of the seven groups that the bar chart has, with those of nought kept.
    QTest::newRow("pieUPSRGrade") << "pieUPSRGrade" << QList<int>{1, 0, 1, 0, 0, 0, 0} << QStringList();
    // Matematik 2001-2004: one B a year: four groups.
    QTest::newRow("barUPSRYearly") << "barUPSRYearly" << QList<int>{0, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}
                                   << QStringList{"2001", "2002", "2003", "2004"};
    // The bar chart of the same years has 7 sets of 4 values, 28 in all, with the ones in the
    // second set, grade B. The pie has just four slices, one for each year's single B.
    QTest::newRow("pieUPSRYearly") << "pieUPSRYearly" << QList<int>{1, 1, 1, 1} << QStringList();
    // Gender: 1A one boy, one girl; 6A: the UPSR candidates are boys.
    QTest::newRow("barClassStu") << "barClassStu" << QList<int>{1, 6, 1, 0} << QStringList{"1A", "6A"};
  }
  // Takes each chart through the whole path a user would: choose, Run, Save, Print. Save and Print
  // use the chart that Run drew, so the order cannot be changed.
  void charts() {
    QFETCH(QString, form);
    QFETCH(QList<int>, points);
    QFETCH(QStringList, categories);
    qvtest::MessageRecorder msgs;
    std::unique_ptr<TfrmChart> w = open<TfrmChart>(form);
    QVERIFY(w);
    w->show();
    QCoreApplication::processEvents();
    // Only the UPSR charts offer Matematik. A subject box without that entry keeps its own choice.
    if (auto* subject = w->findChild<QComboBox*>(QStringLiteral("cboSubject")))
      if (subject->findText(QStringLiteral("Matematik")) >= 0) subject->setCurrentIndex(subject->findText(QStringLiteral("Matematik")));
    // Only the yearly charts have a range of years. 2001 to 2004 takes in the four Y pupils and
    // leaves out U1 and U2 of 2026.
    if (auto* from = w->findChild<QSpinBox*>(QStringLiteral("spnFromYear"))) {
      auto* to = w->findChild<QSpinBox*>(QStringLiteral("spnToYear"));
      to->setValue(2004);
      from->setValue(2001);
    }
    w->btnRun->click();
    QVERIFY2(msgs.Texts.isEmpty(), qPrintable(msgs.Texts.join(QStringLiteral("; "))));
    QCOMPARE(Points(w->Chart()), points);
    if (!categories.isEmpty()) QCOMPARE(Categories(w->Chart()), categories);
    // The charts that print a date print the work date.
    if (form == QLatin1String("barMarkGrade") || form == QLatin1String("pieMarkGrade") || form == QLatin1String("barClassStu"))
      QVERIFY2(w->Footer().contains(QStringLiteral("01/06/2026")), qPrintable(w->Footer()));

    QTemporaryDir out;
    const QString bmp = out.filePath(QStringLiteral("chart1.bmp"));
    // Stands in for the file dialog, which would otherwise wait for a user: it fills in the path
    // and returns true as if the user had accepted.
    w->SaveDialogHook = [&](QString& file) {
      file = bmp;
      return true;
    };
    w->btnSave->click();
    QImageReader reader(bmp);
    // The format is empty when the file is absent or cannot be read as a picture, so this also
    // proves that Save wrote something.
    QCOMPARE(reader.format(), QByteArray("bmp"));
    const QImage image = reader.read();
    QVERIFY(!image.isNull());
    QVERIFY(image.width() > 100 && image.height() > 100);

    const QString pdf = out.filePath(QStringLiteral("chart.pdf"));
    // Sends the page to a PDF file, so the test needs no printer and can look at the result.
    w->PrinterHook = [&](QPrinter& p) {
      p.setOutputFormat(QPrinter::PdfFormat);
      p.setOutputFileName(pdf);
    };
    w->btnPrint->click();
    QFile f(pdf);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    QVERIFY(bytes.startsWith("%PDF-"));
    // MediaBox holds the page size in the PDF, here as "0 0 width height", and the first match is
    // used. Latin-1 turns each byte into one character, so the binary parts of the file cannot
    // upset the search.
    const QRegularExpressionMatch box = QRegularExpression(QStringLiteral("/MediaBox \\[0 0 ([0-9.]+) ([0-9.]+)\\]")).match(QString::fromLatin1(bytes));
    QVERIFY(box.hasMatch());
    QVERIFY2(box.captured(1).toDouble() > box.captured(2).toDouble(), "the page is not landscape");
    // Save and Print must have been silent as well; the earlier check covered Run alone.
    QVERIFY(msgs.Texts.isEmpty());
  }

  // Each bar shows its count: above it, or in the middle of its part of a stack. Read from the
  // saved picture of the chart: dark figures over (or in) the Grade A bar, the red one.
  void barsShowTheirCounts_data() {
    QTest::addColumn<QString>("barType");
    QTest::newRow("side by side: above the bar") << "Side By Side";
    QTest::newRow("stacked: in its part") << "Stack";
  }
  void barsShowTheirCounts() {
    QFETCH(QString, barType);
    qvtest::MessageRecorder msgs;
    std::unique_ptr<TfrmChart> w = open<TfrmChart>(QStringLiteral("barUPSRGrade"));
    w->show();
    auto* subject = w->findChild<QComboBox*>(QStringLiteral("cboSubject"));
    subject->setCurrentIndex(subject->findText(QStringLiteral("Matematik")));
    auto* type = w->findChild<QComboBox*>(QStringLiteral("cboBarType"));
    type->setCurrentIndex(type->findText(barType));
    w->btnRun->click();
    QVERIFY2(msgs.Texts.isEmpty(), qPrintable(msgs.Texts.join(QStringLiteral("; "))));
    // The chart lays itself out when the window next paints.
    QTest::qWait(100);
    QTemporaryDir out;
    const QString png = out.filePath(QStringLiteral("chart.png"));
    w->SaveDialogHook = [&](QString& file) {
      file = png;
      return true;
    };
    // Saved as PNG because it keeps colours exactly. In a JPEG the pure red searched for below
    // would be blurred into near shades.
    w->btnSave->click();
    // RGB32 has a full alpha in every pixel, so a pixel can be compared directly with qRgb(255, 0,
    // 0).
    const QImage image = QImage(png).convertToFormat(QImage::Format_RGB32);
    QVERIFY(!image.isNull());
    QRect bar;  // the red bar, in the plot (the legend's red mark is beside it)
    // The plot area comes in chart coordinates and is used on the picture's pixels, so the search
    // needs the picture to be saved at the chart's own size. The margin of 10 allows for a bar
    // that touches the edge.
    const QRect plot = w->Chart()->plotArea().toAlignedRect().adjusted(-10, -10, 10, 10);
    // Each red pixel widens the rectangle, which ends as the bounds of the whole Grade A bar. U1
    // is the only A, so there is one such bar.
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (image.pixel(x, y) == qRgb(255, 0, 0) && plot.contains(x, y)) bar |= QRect(x, y, 1, 1);
    // If no red was found the rectangle is still empty, and the search area below would mean
    // nothing.
    QVERIFY(bar.width() > 5 && bar.height() > 5);
    // In a stack the count is looked for inside the bar, 2 pixels in from its edge. Side by side
    // it is a strip above the bar: with the top at row 200 it covers rows 170 to 197, clear of the
    // bar's own outline.
    const QRect where = barType == u"Stack" ? bar.adjusted(2, 2, -2, -2) : QRect(bar.left(), bar.top() - 30, bar.width(), 28);
    int dark = 0;
    // For a tall bar the strip can start above the picture, so the first row is held at 0 or more.
    for (int y = std::max(0, where.top()); y <= where.bottom(); ++y)
      for (int x = where.left(); x <= where.right(); ++x) {
        const QRgb c = image.pixel(x, y);
        // All three channels must be low. The red of the bar fails on its first channel, so only
        // the dark figure is counted.
        if (qRed(c) < 90 && qGreen(c) < 90 && qBlue(c) < 90) ++dark;
      }
    // Five pixels are fewer than a readable digit has, which leaves room for soft edges, and more
    // than a stray dot.
    QVERIFY2(dark >= 5, qPrintable(QStringLiteral("no figure at %1,%2 %3x%4").arg(where.x()).arg(where.y()).arg(where.width()).arg(where.height())));
  }

  // Narrow bars side by side (twelve classes of five grades, ten to twelve pupils each) never
  // print their counts into one another: each count stands clear of its neighbours, in a smaller
  // font or, where even that is too wide, on fewer bars, and every class keeps counts over it.
  // Counts alike stand side by side at one height.
  void barCountsNeverTouch_data() {
    QTest::addColumn<QString>("barType");
    QTest::newRow("side by side") << "Side By Side";
    QTest::newRow("stacked") << "Stack";
  }
  void barCountsNeverTouch() {
    QFETCH(QString, barType);
    resultstest::AnalysisSchool& s = *school_;
    // A year no other test uses, so these marks do not mix with the shared ones and can be deleted
    // by year alone.
    const int year = 2030;
    const auto cleanup = qScopeGuard([&] { s.Exec(QStringLiteral("DELETE FROM MarkShD WHERE TestYear = 2030")); });
    const double marks[] = {90, 70, 55, 45, 20};  // one in each grade A to E
    int item = 0;
    // Classes 1B to 1M. g / 4 is 0 for grades A to D and 1 for E, so class 1B has 10, 10, 10, 10,
    // 11 and class 1D has 12, 12, 12, 12, 10. This puts four equal counts side by side with a
    // different one next to them, all two digits wide.
    for (int c = 0; c < 12; ++c) {
      const QString cls = QStringLiteral("1%1").arg(QChar(u'B' + c));
      for (int g = 0; g < 5; ++g)
        for (int n = 0; n < 10 + (c + g / 4) % 3; ++n) {
          ++item;
          // The running number makes both the item and the student code unique over all classes.
          // No class, sheet or student rows are added: the chart has to count the mark lines by
          // themselves.
          s.Line(cls, QStringLiteral("BM"), year, 1, item, QStringLiteral("N%1").arg(item), marks[g]);
        }
    }
    qvtest::MessageRecorder msgs;
    std::unique_ptr<TfrmChart> w = open<TfrmChart>(QStringLiteral("barMarkGrade"));
    // A fixed size fixes the width of the bars. Sixty filled bars across less than 1000 pixels
    // leave too little room for full-size figures.
    w->resize(1000, 700);
    w->show();
    w->findChild<QSpinBox*>(QStringLiteral("spnYear"))->setValue(year);
    auto* type = w->findChild<QComboBox*>(QStringLiteral("cboBarType"));
    type->setCurrentIndex(type->findText(barType));
    w->btnRun->click();
    QVERIFY2(msgs.Texts.isEmpty(), qPrintable(msgs.Texts.join(QStringLiteral("; "))));
    QCOMPARE(Categories(w->Chart()).size(), 12);
    QTest::qWait(100);
    // The counts: the figures the chart shows in its plot (the axes' labels stand outside it).
    QChart* chart = w->Chart();
    // Raised by 40 pixels so that counts standing above the tallest bars are taken in. The other
    // edges stay, which keeps the axis labels out.
    const QRectF plot = chart->plotArea().adjusted(0, -40, 0, 0);
    QList<QRectF> counts;
    QList<double> xs;
    static const QRegularExpression figure(QStringLiteral("^[0-9]+$"));
    for (QGraphicsItem* item : chart->scene()->items()) {
      // A count dropped for want of room may still be in the scene, hidden, and must not be taken
      // for a shown one.
      if (!item->isVisible()) continue;
      QRectF r;
      QString text;
      if (auto* t = qgraphicsitem_cast<QGraphicsTextItem*>(item)) {
        text = t->toPlainText();
        // A text item's rectangle includes the margin of its document. It is taken off so that two
        // neighbours are compared by their text and not by empty space.
        const qreal m = t->document()->documentMargin();
        r = t->mapRectToScene(t->boundingRect().adjusted(m, m, -m, -m));
      } else if (auto* t = qgraphicsitem_cast<QGraphicsSimpleTextItem*>(item)) {
        text = t->text();
        r = t->sceneBoundingRect();
      }
      // Items of any other kind leave the text empty and fail the match, as do titles and legend
      // texts that are not pure digits.
      if (!figure.match(text.trimmed()).hasMatch() || !plot.contains(r.center())) continue;
      // Glyphs, not the line's full height: the figures' own width and their cap height.
      counts << r.adjusted(1, r.height() / 4, -1, -r.height() / 6);
      xs << r.center().x();
    }
    // Fewer than one count for each class would let the pair check below pass with little or
    // nothing to compare.
    QVERIFY(counts.size() >= 12);
    // Each pair is compared once. Every count is checked against all the others, since in a stack
    // the near one may be above or below and not beside it.
    for (qsizetype i = 0; i < counts.size(); ++i)
      for (qsizetype j = i + 1; j < counts.size(); ++j)
        QVERIFY2(!counts[i].intersects(counts[j]),
                 qPrintable(QStringLiteral("counts at %1 and %2 run together").arg(counts[i].x()).arg(counts[j].x())));
    // Every class keeps a count: one within each twelfth of the plot.
    for (int c = 0; c < 12; ++c) {
      // Class c owns the band from c to c + 1 twelfths of the plot's width: in a plot 960 wide,
      // starting at 60, class 2 (the third) runs from 220 to 300. The right end is left out, so a
      // count on a border belongs to one class only.
      const double from = chart->plotArea().left() + c * chart->plotArea().width() / 12, to = from + chart->plotArea().width() / 12;
      QVERIFY2(std::any_of(xs.begin(), xs.end(), [&](double x) { return x >= from && x < to; }), qPrintable(QStringLiteral("class %1 shows no count").arg(c + 1)));
    }
  }

  // Save writes the file a clerk names: ".bmp" added to a name without a picture type, a PNG or
  // JPEG where the name says so.
  void chartSaveNamesItsFile_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QByteArray>("format");
    QTest::newRow("no extension") << "chart1" << "chart1.bmp" << QByteArray("bmp");
    QTest::newRow("bitmap in capitals") << "CHART.BMP" << "CHART.BMP" << QByteArray("bmp");
    QTest::newRow("png") << "chart.png" << "chart.png" << QByteArray("png");
    QTest::newRow("jpeg") << "chart.jpeg" << "chart.jpeg" << QByteArray("jpeg");
    // ".A" looks like an extension but names no picture type, so it stays part of the name and
    // ".bmp" is added after it.
    QTest::newRow("dot in the name") << "kelas 1.A" << "kelas 1.A.bmp" << QByteArray("bmp");
  }
  void chartSaveNamesItsFile() {
    QFETCH(QString, typed);
    QFETCH(QString, written);
    QFETCH(QByteArray, format);
    qvtest::MessageRecorder msgs;
    std::unique_ptr<TfrmChart> w = open<TfrmChart>(QStringLiteral("barClassStu"));
    QVERIFY(w);
    w->show();
    w->btnRun->click();
    QTemporaryDir out;
    w->SaveDialogHook = [&](QString& file) {
      // Hands over the name just as typed, without any extension being completed, so what is found
      // on disk shows what Save itself made of it.
      file = out.filePath(typed);
      return true;
    };
    w->btnSave->click();
    QVERIFY2(msgs.Texts.isEmpty(), qPrintable(msgs.Texts.join(QStringLiteral("; "))));
    // The folder is new and empty, so this single entry proves both the exact name, capitals
    // included, and that no second file was left under the typed one.
    QCOMPARE(QDir(out.path()).entryList(QDir::Files), QStringList{written});
    QImageReader reader(out.filePath(written));
    // The name alone could be right over the wrong kind of data, so the format the reader reports
    // is checked too.
    QCOMPARE(reader.format(), format);
  }

  void chartWithoutRowsSaysSo() {
    qvtest::MessageRecorder msgs;
    std::unique_ptr<TfrmChart> w = open<TfrmChart>(QStringLiteral("barUPSRGrade"));
    // No candidate has results for 1999, so Run finds nothing to draw.
    w->findChild<QSpinBox*>(QStringLiteral("spnYear"))->setValue(1999);
    w->btnRun->click();
    QCOMPARE(msgs.Texts, QStringList{QStringLiteral("No record to print !")});
    // The refusal must leave an empty chart behind and not one with series full of noughts.
    QVERIFY(w->Chart()->series().isEmpty());
  }
};

// The moc file is included below because the Q_OBJECT class is declared in this source file and
// not in a header; without it the class's meta-object code would be undefined at link time.
QV_REGISTER_TEST(tst_AnalysisWindows)
#include "tst_AnalysisWindows.moc"
