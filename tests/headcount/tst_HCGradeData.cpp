// Head Count (6): the classification of a student's target grade counts, the digits, text and
// points of grade counts; on a database a student's stored and computed subjects on one line, the
// orders, the summary row and a standard without settings.
#include <QTest>

#include "headcount/HCGradeData.h"
#include "platform/data/Dataset.h"
#include "tests/headcount/HCountSchool.h"
#include "tests/support/School.h"
#include "tests/support/TestRegistry.h"

using namespace hctest;

// QFETCH and addColumn pass the counts through QVariant, which needs this declaration for a type
// Qt does not know.
Q_DECLARE_METATYPE(THCGradeCounts)

class tst_HCGradeData : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  // Counts stand in the order A, B, C, D, E. A row expecting PassAll has at least seven graded
  // subjects and no D or E, and a row expecting FailAll has only D and E.
  void classes_data() {
    QTest::addColumn<THCGradeCounts>("counts");
    QTest::addColumn<QStringList>("classes");
    // The values are streamed in the order of the addColumn calls above; Qt Test checks their
    // types against those columns.
    const auto row = [](const char* name, THCGradeCounts c, QStringList cls) { QTest::newRow(name) << c << cls; };
    row("7 A", {7, 0, 0, 0, 0}, {"PassAll", "Pass7A"});
    // An eighth graded subject changes nothing here: seven A already decide the class.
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
    // One D among seven rules out PassAll, and with it Pass6A, although there are six A.
    row("6 passed 1 D", {6, 0, 0, 1, 0}, {"PassFail", "P1Ds"});
    row("5 passed 1 E", {2, 2, 1, 0, 1}, {"PassFail", "P1Es"});
    row("4 passed 3 failed", {2, 2, 0, 2, 1}, {"PassFail", "Fail2T6"});
    // Six A without a failure still land in PassFail, because PassAll needs seven graded subjects.
    row("fewer than seven graded", {6, 0, 0, 0, 0}, {"PassFail"});
    row("none graded", {0, 0, 0, 0, 0}, {"PassFail"});
  }
  // Runs once per row of classes_data. The lists are compared in order, so the overall class has
  // to come before the finer ones.
  void classes() {
    QFETCH(THCGradeCounts, counts);
    QFETCH(QStringList, classes);
    QCOMPARE(HCGradeClasses(counts), classes);
  }

  void texts() {
    QCOMPARE(HCGradeDigits({2, 1, 3, 0, 0}), QStringLiteral("21300"));
    // Each grade with a count leaves a trailing blank, and a zero count leaves no text, so five
    // zeros give an empty string.
    QCOMPARE(HCGradeText({2, 1, 3, 0, 0}), QStringLiteral("2A 1B 3C "));
    QCOMPARE(HCGradeDigits({0, 0, 0, 0, 0}), QStringLiteral("00000"));
    QCOMPARE(HCGradeText({0, 0, 0, 0, 0}), QString());
    QCOMPARE(HCGradeText({0, 0, 0, 1, 2}), QStringLiteral("1D 2E "));
    // A is worth 5, B 4, C 3 and E 1: 2*5 + 1*4 + 3*3 + 1*1 = 24.
    QCOMPARE(HCGradePoints({2, 1, 3, 0, 1}), 24);
  }

  // 4A: SAINS from a stored sheet (S01 B, S02 A), MATH computed (test 2: 41.. C, targets C),
  // AGAMA computed without marks (no TOV, target 0 E); 5A has no head-count settings.
  void build() {
    qvtest::School school(qvtest::School::RecordMessages);
    QVERIFY2(school.Create(QStringLiteral("hcgrade.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    TdmMain& main = *school.main;
    AddSchoolYear(main, 3);
    // 5A needs a student in a standard without a HeadCDef row, so that the run has something to
    // report as missing.
    AddStudent(main, QStringLiteral("C01"), QStringLiteral("5A"), 1);
    Exec(main, QStringLiteral("INSERT INTO HeadCnt (Class, Subject, TestYear) VALUES ('4A', 'SAINS', 2016)"));
    const QString line = QStringLiteral("INSERT INTO HeadCntD (Class, Subject, TestYear, ItemNo, StuID, TOV, ETR, Increase) "
                                        "VALUES ('4A', 'SAINS', 2016, ?, ?, ?, ?, 0)");
    // S03 is left off the sheet on purpose: a stored sheet replaces the computation for the whole
    // class, so he gets no SAINS grade.
    Exec(main, line, {1, "S01", 65, 70});
    Exec(main, line, {2, "S02", 85, 90});
    THCountCriteria c;
    c.FromClass = QStringLiteral("4A");
    c.ToClass = QStringLiteral("5A");
    // HADIR also lies between these codes but adds no grade; otherwise the targets below would
    // show a second E.
    c.FromSubject = QStringLiteral("AGAMA");
    c.ToSubject = QStringLiteral("SAINS");
    c.Year = 2016;
    THCGradeData data;
    data.Build(*main.db, c);
    QCOMPARE(data.MissingStandards(), QStringList{QStringLiteral("5")});
    // Rewinds and walks the live dataset, so each call shows the rows of the latest Build.
    const auto lines = [&] {
      QStringList out;
      Dataset& d = *data.Lines();
      for (d.First(); !d.Eof(); d.Next())
        out << d.FieldValues(QStringLiteral("StuID;TOVG;TOVGrd;ETRG;Marks")).toStringList().join(u':');
      return out;
    };
    // S01 has SAINS 65 (B) and MATH 41 (C), so 4 + 3 = 7 points; AGAMA adds an E to the target
    // digits only, as it has no starting mark.
    QCOMPARE(lines(), (QStringList{"S01:01100:1B 1C :01101:7", "S02:10100:1A 1C :10101:8", "S03:00100:1C :00101:3"}));
    Dataset& sum = *data.Summary();
    QCOMPARE(sum.RecordCount(), 1);
    QCOMPARE(sum.FieldValue(QStringLiteral("TotStu")).toInt(), 3);
    // The summary classifies the targets: each student has fewer than seven graded and exactly one
    // E, hence PassFail and P1Es for all three.
    QCOMPARE(sum.FieldValue(QStringLiteral("PassFail")).toInt(), 3);
    QCOMPARE(sum.FieldValue(QStringLiteral("P1Es")).toInt(), 3);
    QCOMPARE(sum.FieldValue(QStringLiteral("PassAll")).toInt(), 0);
    QCOMPARE(sum.FieldValue(QStringLiteral("P7EP")).toDouble(), 0.0);

    c.Order = QStringLiteral("Standard");
    data.Build(*main.db, c);
    // This order puts S02 with 8 points ahead of S01 with 7; the section call cuts out the first
    // line's student code.
    QCOMPARE(lines().join(u',').section(u':', 0, 0), QStringLiteral("S02"));

    // No students: a summary row of zeros without percentages.
    c.FromClass = c.ToClass = QStringLiteral("4B");
    // AddSchoolYear seats its students in 4A only, so 4B is empty. Reusing the object also shows
    // that Build drops the earlier rows.
    data.Build(*main.db, c);
    QCOMPARE(data.Lines()->RecordCount(), 0);
    QCOMPARE(data.Summary()->FieldValue(QStringLiteral("TotStu")).toInt(), 0);
    // With no students there is nothing to divide by, so the percentage is null, unlike the 0.0 of
    // P7EP above, which is none of three.
    QVERIFY(data.Summary()->FieldValue(QStringLiteral("PassAllP")).isNull());
  }
};
QV_REGISTER_TEST(tst_HCGradeData)
#include "tst_HCGradeData.moc"
