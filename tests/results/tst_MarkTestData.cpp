// The data of Mark Analyse By Test: per class and subject the students with tests 1 to 6 side by
// side, marks in their result text (72.456 shows 72.46), an absent mark as -1, grade subjects by
// their letter, tests without a line empty; subjects not set up or not analysed left out.
#include <QTest>

#include "results/MarkTestData.h"
#include "tests/results/AnalysisFixture.h"
#include "tests/support/TestRegistry.h"

class tst_MarkTestData : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void testsSideBySide() {
    QV_ANALYSIS_SCHOOL(s, "marktest.fdb");
    s.Subject(QStringLiteral("BM"), QStringLiteral("Bahasa Melayu"));
    s.Subject(QStringLiteral("PS"), QStringLiteral("Seni"));
    s.Subject(QStringLiteral("NA"), QStringLiteral("Not analysed"));
    s.StdSubj(QStringLiteral("4"), QStringLiteral("BM"), QStringLiteral("M"));
    s.StdSubj(QStringLiteral("4"), QStringLiteral("PS"), QStringLiteral("G"));
    s.StdSubj(QStringLiteral("4"), QStringLiteral("NA"), QStringLiteral("M"), 1);
    s.Student(QStringLiteral("S1"), QStringLiteral("4A"), QStringLiteral("M"));
    s.Student(QStringLiteral("S2"), QStringLiteral("4A"), QStringLiteral("F"));
    const QString c = QStringLiteral("4A"), bm = QStringLiteral("BM");
    for (const char* subj : {"BM", "PS", "NA"}) s.Sheet(c, QString::fromLatin1(subj), 2026, 1);
    s.Line(c, bm, 2026, 1, 3, QStringLiteral("S1"), 72.456);
    s.Line(c, bm, 2026, 2, 3, QStringLiteral("S1"), 70);
    s.Line(c, bm, 2026, 4, 3, QStringLiteral("S1"), 0);
    s.Line(c, bm, 2026, 1, 1, QStringLiteral("S2"), -1);
    s.Line(c, bm, 2025, 3, 1, QStringLiteral("S2"), 50);  // another year
    s.Line(c, QStringLiteral("PS"), 2026, 1, 1, QStringLiteral("S2"), 0, QStringLiteral("B"));
    s.Line(c, QStringLiteral("NA"), 2026, 1, 1, QStringLiteral("S2"), 10);

    TMarkTestData data(*s.main);
    data.Build({QStringLiteral("1A"), QStringLiteral("6Z"), QStringLiteral("A"), QStringLiteral("ZZ"), 1, 6, 2026});
    QCOMPARE(resultstest::Column(*data.Master(), QStringLiteral("Subject")), (QStringList{"BM", "PS"}));
    QCOMPARE(resultstest::Column(*data.Master(), QStringLiteral("SubjDesc")), (QStringList{"Bahasa Melayu", "Seni"}));
    Dataset& d = *data.Detail();
    QStringList rows;
    for (d.First(); !d.Eof(); d.Next()) {
      QStringList t;
      for (int n = 1; n <= 6; ++n) t << d.FieldValue(QStringLiteral("Test%1").arg(n)).toString();
      rows << d.FieldValue(QStringLiteral("Subject")).toString() + u':' + d.FieldValue(QStringLiteral("StuID")).toString() + u':' +
                  d.FieldValue(QStringLiteral("Sex")).toString() + u':' + t.join(u',');
    }
    QCOMPARE(rows, (QStringList{"BM:S2:P:-1,,,,,", "BM:S1:L:72.46,70,,0,,", "PS:S2:P:B,,,,,"}));
  }
};

QV_REGISTER_TEST(tst_MarkTestData)
#include "tst_MarkTestData.moc"
