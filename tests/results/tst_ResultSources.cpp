// The sorted name=value lines of the result reports, the stored-text readings, the flagged
// grades and the grade write-back column.
#include <QTest>

#include "results/ResultSources.h"
#include "tests/support/TestRegistry.h"

class tst_ResultSources : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  // Ascending without case; an identical line kept once; a counter raised in place; a name that
  // is a prefix of another found exactly.
  void nameValueLines() {
    TNameValueList l;
    l.Add("bm_T1M", "85");
    l.Add("BI_T1M", "60");
    l.Add("BM_T1", "x");
    l.Add("BI_T1M", "60");
    l.Add("BM_A", "0");
    QCOMPARE(l.Text(), QString("BI_T1M=60\nBM_A=0\nBM_T1=x\nbm_T1M=85"));
    QCOMPARE(l.Value("BM_T1M"), QString("85"));
    QCOMPARE(l.Value("BM_T1"), QString("x"));
    QCOMPARE(l.Value("BM_T"), QString());
    l.Increment("BM_A");
    l.Increment("BM_A");
    l.Increment("BM_B");  // not in the list: left alone
    QCOMPARE(l.Value("BM_A"), QString("2"));
    QVERIFY(!l.Has("BM_B"));
    QCOMPARE(l.Lines().size(), 4);
  }

  void storedTexts_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("number");
    QTest::addColumn<double>("value");
    QTest::newRow("mark") << "85.5" << true << 85.5;
    QTest::newRow("flagged") << "*38" << true << 38.0;
    QTest::newRow("empty") << "" << false << 0.0;
    QTest::newRow("text") << "ABS" << false << 0.0;
  }
  void storedTexts() {
    QFETCH(QString, text);
    QFETCH(bool, number);
    QFETCH(double, value);
    const std::optional<double> v = StoredNumber(text);
    QCOMPARE(v.has_value(), number);
    if (number) QCOMPARE(*v, value);
    QCOMPARE(StoredPresentDays("95/100"), std::optional<int>(95));
    QVERIFY(!StoredPresentDays("").has_value());
  }

  void gradesAndColumns() {
    QCOMPARE(StarredGrade("B", "ABC"), QString("B"));
    QCOMPARE(StarredGrade("D", "ABC"), QString("*D"));
    QCOMPARE(StarredGrade("", "ABC"), QString());
    QCOMPARE(GradeWriteBackColumn("MA04", "5"), QString("M4Gred5"));
    QCOMPARE(GradeWriteBackColumn("MA01", "3"), QString());
    QCOMPARE(GradeWriteBackColumn("MA02", "4"), QString());
    QCOMPARE(FigureText(85.456), QString("85.46"));
    QCOMPARE(FigureText(40), QString("40"));
  }
};

QV_REGISTER_TEST(tst_ResultSources)
#include "tst_ResultSources.moc"
