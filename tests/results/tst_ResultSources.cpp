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

  // A name is found whole and without regard to case beside names it begins, names that begin
  // it and names that go on past it with a sign sorting before or after "="; lines added already
  // in order are kept so, an identical one once.
  void nameValueLookups_data() {
    QTest::addColumn<QStringList>("added");  // lines "name=value", added in this order
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("before a longer name") << QStringList{"BM_T1=a", "BM_T1M=b"} << "BM_T1" << "a" << "BM_T1=a\nBM_T1M=b";
    QTest::newRow("between signed names") << QStringList{"BM_T1.5=c", "BM_T1-X=a", "BM_T1=b"} << "BM_T1" << "b"
                                           << "BM_T1-X=a\nBM_T1.5=c\nBM_T1=b";
    QTest::newRow("a signed name") << QStringList{"BM_T1=b", "BM_T1.5=c"} << "BM_T1.5" << "c" << "BM_T1.5=c\nBM_T1=b";
    QTest::newRow("a name begun only") << QStringList{"BM_T1M=b"} << "BM_T1" << "" << "BM_T1M=b";
    QTest::newRow("other case") << QStringList{"Bm_t1m=a"} << "BM_T1M" << "a" << "Bm_t1m=a";
    QTest::newRow("accented, other case") << QStringList{QString::fromUtf8("\u00c9T\u00c9_T1=b"), QString::fromUtf8("\u00c9T\u00c9_T1M=a")}
                                           << QString::fromUtf8("\u00e9t\u00e9_T1M") << "a"
                                           << QString::fromUtf8("\u00c9T\u00c9_T1=b\n\u00c9T\u00c9_T1M=a");
    QTest::newRow("a value holding =") << QStringList{"A=b=c", "B=d"} << "A" << "b=c" << "A=b=c\nB=d";
    QTest::newRow("in order, one twice") << QStringList{"A=1", "A=1", "B=2"} << "B" << "2" << "A=1\nB=2";
  }
  void nameValueLookups() {
    QFETCH(QStringList, added);
    QFETCH(QString, name);
    QFETCH(QString, value);
    QFETCH(QString, text);
    TNameValueList l;
    for (const QString& line : added) {
      const qsizetype eq = line.indexOf(u'=');
      l.Add(line.left(eq), line.mid(eq + 1));
    }
    QCOMPARE(l.Value(name), value);
    QCOMPARE(l.Has(name), !value.isEmpty());
    QCOMPARE(l.Text(), text);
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
