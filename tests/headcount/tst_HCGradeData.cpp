// The arithmetic of Head Count (6): the classification of a student's target grade counts, and
// the digits, text and points of grade counts.
#include <QTest>

#include "headcount/HCGradeData.h"
#include "tests/support/TestRegistry.h"

Q_DECLARE_METATYPE(THCGradeCounts)

class tst_HCGradeData : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void classes_data() {
    QTest::addColumn<THCGradeCounts>("counts");
    QTest::addColumn<QStringList>("classes");
    const auto row = [](const char* name, THCGradeCounts c, QStringList cls) { QTest::newRow(name) << c << cls; };
    row("7 A", {7, 0, 0, 0, 0}, {"PassAll", "Pass7A"});
    row("8 graded, 7 A", {7, 1, 0, 0, 0}, {"PassAll", "Pass7A"});
    row("6 A 1 B", {6, 1, 0, 0, 0}, {"PassAll", "Pass6A", "P6A1Bs"});
    row("6 A 1 C", {6, 0, 1, 0, 0}, {"PassAll", "Pass6A", "P6A1Cs"});
    row("5 A 2 B", {5, 2, 0, 0, 0}, {"PassAll", "Pass5A", "P5A2Bs"});
    row("5 A 1 B 1 C", {5, 1, 1, 0, 0}, {"PassAll", "Pass5A", "P5A1B1Cs"});
    row("4 A 2 B 1 C", {4, 2, 1, 0, 0}, {"PassAll", "Pass4A", "P4A2B1Cs"});
    row("3 A 4 C", {3, 0, 4, 0, 0}, {"PassAll", "Pass3A", "P3A4Cs"});
    row("2 A 4 B 1 C", {2, 4, 1, 0, 0}, {"PassAll", "Pass2A", "P2A4B1Cs"});
    row("1 A 6 B", {1, 6, 0, 0, 0}, {"PassAll", "Pass1A", "P1A6Bs"});
    row("1 A 1 B 5 C", {1, 1, 5, 0, 0}, {"PassAll", "Pass1A", "P1A1B5Cs"});
    row("7 B", {0, 7, 0, 0, 0}, {"PassAll", "P7Bs"});
    row("6 B 1 C", {0, 6, 1, 0, 0}, {"PassAll", "P6B1Cs"});
    row("7 C", {0, 0, 7, 0, 0}, {"PassAll", "P7Cs"});
    row("7 D", {0, 0, 0, 7, 0}, {"FailAll", "P7Ds"});
    row("5 D 2 E", {0, 0, 0, 5, 2}, {"FailAll", "P5D2Es"});
    row("7 E", {0, 0, 0, 0, 7}, {"FailAll", "P7Es"});
    row("6 passed 1 D", {6, 0, 0, 1, 0}, {"PassFail", "P1Ds"});
    row("5 passed 1 E", {2, 2, 1, 0, 1}, {"PassFail", "P1Es"});
    row("4 passed 3 failed", {2, 2, 0, 2, 1}, {"PassFail", "Fail2T6"});
    row("fewer than seven graded", {6, 0, 0, 0, 0}, {"PassFail"});
    row("none graded", {0, 0, 0, 0, 0}, {"PassFail"});
  }
  void classes() {
    QFETCH(THCGradeCounts, counts);
    QFETCH(QStringList, classes);
    QCOMPARE(HCGradeClasses(counts), classes);
  }

  void texts() {
    QCOMPARE(HCGradeDigits({2, 1, 3, 0, 0}), QStringLiteral("21300"));
    QCOMPARE(HCGradeText({2, 1, 3, 0, 0}), QStringLiteral("2A 1B 3C "));
    QCOMPARE(HCGradeDigits({0, 0, 0, 0, 0}), QStringLiteral("00000"));
    QCOMPARE(HCGradeText({0, 0, 0, 0, 0}), QString());
    QCOMPARE(HCGradeText({0, 0, 0, 1, 2}), QStringLiteral("1D 2E "));
    QCOMPARE(HCGradePoints({2, 1, 3, 0, 1}), 24);
  }
};
QV_REGISTER_TEST(tst_HCGradeData)
#include "tst_HCGradeData.moc"
