// The mark-and-grade rule of the stored results (rounding to four decimals half to even, then to
// two with halves away from zero; the shortest text; "*" below the pass level, on the text and the
// grade, but not on the stored grade letter), and the result calculator hook.
#include <QTest>

#include "framework/ResultCalc.h"
#include "framework/StdSettings.h"
#include "framework/kvMainDm.h"
#include "tests/support/TestRegistry.h"

class tst_ResultCalc : public QObject {
  Q_OBJECT

  static TStandardSettings Standard(int passLev) {
    TStandardSettings s;
    s.Standard = QStringLiteral("4");
    s.HasResultDef = true;
    s.PassLev = passLev;
    s.Grades = {{"A", 80, 100}, {"B", 60, 79}, {"C", 40, 59}, {"D", 0, 39}};
    return s;
  }

 private Q_SLOTS:
  void formatMarkAndGrade_data() {
    QTest::addColumn<int>("passLev");
    QTest::addColumn<double>("mark");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("grade");
    QTest::addColumn<QString>("stored");
    QTest::newRow("rounds up to the pass level") << 40 << 39.995 << "40" << "C" << "C";
    QTest::newRow("just below the pass level") << 40 << 39.994 << "*39.99" << "*D" << "D";
    QTest::newRow("whole") << 40 << 85.0 << "85" << "A" << "A";
    QTest::newRow("one decimal") << 40 << 85.5 << "85.5" << "A" << "A";
    QTest::newRow("two decimals below") << 40 << 39.25 << "*39.25" << "*D" << "D";
    QTest::newRow("second decimal half away from zero") << 40 << 85.125 << "85.13" << "A" << "A";
    QTest::newRow("at the pass level") << 40 << 40.0 << "40" << "C" << "C";
    QTest::newRow("zero below a pass level") << 40 << 0.0 << "*0" << "*D" << "D";
    QTest::newRow("zero without a pass level") << 0 << 0.0 << "0" << "D" << "D";
    QTest::newRow("graded by its whole part") << 40 << 100.5 << "100.5" << "A" << "A";
    QTest::newRow("above every band") << 0 << 101.0 << "101" << "" << "";
    QTest::newRow("below the pass level, no band") << 120 << 101.0 << "*101" << "*" << "*";
  }
  void formatMarkAndGrade() {
    QFETCH(int, passLev);
    QFETCH(double, mark);
    QFETCH(QString, text);
    QFETCH(QString, grade);
    QFETCH(QString, stored);
    const TMarkAndGrade r = FormatMarkAndGrade(Standard(passLev), mark);
    QCOMPARE(r.MarkText, text);
    QCOMPARE(r.Grade, grade);
    QCOMPARE(r.StoredGrade(), stored);
  }

  // The hook: nothing installed is an error; an installed calculator gets the arguments as given.
  void calculatorHook() {
    SetResultCalculator({});
    TdmMain main;
    QVERIFY(!HasResultCalculator());
    QVERIFY_THROWS_EXCEPTION(EQuorvelError, CalculateResults(main, "1A", "6Z", 2026, 2));
    QStringList seen;
    SetResultCalculator([&seen, &main](TdmMain& m, const QString& from, const QString& to, int year, int period,
                                       const TProgressFn& progress) {
      seen << from << to << QString::number(year) << QString::number(period) << QString::number(&m == &main);
      if (progress) progress(50, "half");
      TResultRun run;
      run.Calculated = true;
      run.Students = 3;
      return run;
    });
    QString told;
    const TResultRun run = CalculateResults(main, "2A", "3C", 2025, 1, [&told](int, const QString& t) { told = t; });
    SetResultCalculator({});
    QVERIFY(run.Calculated);
    QCOMPARE(run.Students, 3);
    QCOMPARE(seen, (QStringList{"2A", "3C", "2025", "1", "1"}));
    QCOMPARE(told, QStringLiteral("half"));
  }
};

QV_REGISTER_TEST(tst_ResultCalc)
#include "tst_ResultCalc.moc"
