// The monthly and the semester result sheets built on a real school database, without the report
// engine: the subject lines, totals and averages, pass or fail, the UPSR grade counts (GradeStr,
// GPI), the group summaries with their counts, percentages, pass categories and subject
// teachers, all-tests totals of a period, the grade written back, and the typed order; the
// six-year sheets (years, stored and live marks) and the sheet by next year's class.
#include <QTest>

#include "platform/core/Errors.h"
#include "results/ResultSheetData.h"
#include "tests/results/ResultSchool.h"
#include "tests/support/TestRegistry.h"

using qvtest::LineValue;

class tst_ResultSheetData : public QObject {
  Q_OBJECT
  qvtest::ResultSchool s_;

  TSheetBuild sheet(TSheetOptions o) {
    TStudentSelection sel;
    sel.FromCode = "";
    sel.ToCode = "ZZZZZZZZZZ";
    sel.FromClass = "4A";
    sel.ToClass = "6Z";
    sel.NotGraduated = true;
    o.Year = 2026;
    return BuildResultSheet(s_.db(), sel, o, {});
  }
  static TSheetOptions monthly(int test = 1) {
    TSheetOptions o;
    o.Test = test;
    return o;
  }
  static TSheetOptions period(int p) {
    TSheetOptions o;
    o.Sheet = TSheetOptions::PeriodSheet;
    o.Period = p;
    return o;
  }
  static QVariantHash row(const TSheetBuild& b, const QString& code) {
    for (const QVariantHash& r : b.Rows)
      if (r.value("CODE").toString() == code) return r;
    return {};
  }

 private Q_SLOTS:
  void init() { QVERIFY2(s_.Create(), qPrintable(qvtest::FbTestDb::SkipReason())); }
  void cleanup() { s_.school.reset(); }

  // One class: a student with 2 A and 1 C, one failing two subjects ("*D" counted as D), one
  // without any mark; the class summary counts and percentages.
  void monthlyClass() {
    for (const char* subject : {"BM", "BI", "SC"}) s_.Subject("4", subject, "M", 1, 1);
    s_.Student("S1", "4A", 1);
    s_.Student("S2", "4A", 2);
    s_.Student("S3", "4A", 3);
    s_.Mark("4A", "S1", "BM", 1, 85);
    s_.Mark("4A", "S1", "BI", 1, 90);
    s_.Mark("4A", "S1", "SC", 1, 45);
    s_.Mark("4A", "S2", "BM", 1, 30);
    s_.Mark("4A", "S2", "BI", 1, 50);
    s_.Mark("4A", "S2", "SC", 1, 35);
    s_.Mark("4A", "S1", "BM", 4, 10);  // another test
    const TSheetBuild b = sheet(monthly());
    QCOMPARE(b.Rows.size(), 3);
    const QVariantHash s1 = row(b, "S1");
    QCOMPARE(LineValue(s1.value("SubjStr").toString(), "BM_M"), "85");
    QCOMPARE(LineValue(s1.value("SubjStr").toString(), "SC_G"), "C");
    QCOMPARE(s1.value("TOTAL").toDouble(), 220.0);
    QCOMPARE(s1.value("AVERG").toDouble(), 73.333);
    QCOMPARE(s1.value("PorF").toString(), "L");
    QCOMPARE(s1.value("GradeStr").toString(), "2A  1C      ");
    QCOMPARE(s1.value("GPI").toDouble(), 1.6667);
    QCOMPARE(s1.value("PassAll").toInt(), 1);
    const QVariantHash s2 = row(b, "S2");
    QCOMPARE(LineValue(s2.value("SubjStr").toString(), "BM_M"), "*30");
    QCOMPARE(s2.value("PorF").toString(), "G");
    QCOMPARE(s2.value("PassAll").toInt(), 0);
    const QVariantHash s3 = row(b, "S3");
    QVERIFY(!s3.contains("PassAll"));
    QVERIFY(!s3.contains("GPI"));
    QVERIFY(!s3.contains("TOTAL"));

    QCOMPARE(b.Summary.size(), 1);
    const QVariantHash sum = b.Summary.first();
    QCOMPARE(sum.value("CLASS").toString(), "4A");
    QCOMPARE(sum.value("TotStu").toInt(), 3);
    QCOMPARE(sum.value("PassAll").toInt(), 1);
    QCOMPARE(sum.value("PassFail").toInt(), 1);
    QCOMPARE(sum.value("FailAll").toInt(), 0);
    QCOMPARE(sum.value("Pass2A").toInt(), 1);
    QCOMPARE(sum.value("PassAllP").toDouble(), 33.33);
    const QString lines = sum.value("SubjStr").toString();
    QCOMPARE(LineValue(lines, "BM_T"), "2");
    QCOMPARE(LineValue(lines, "BM_A"), "1");
    QCOMPARE(LineValue(lines, "BM_D"), "1");
    QCOMPARE(LineValue(lines, "BM_FAIL"), "1");
    QCOMPARE(LineValue(lines, "BM_AP"), "50");
    QCOMPARE(LineValue(lines, "BM_BP"), "0");
    QCOMPARE(LineValue(lines, "SC_CP"), "50");
  }

  // A TP subject prints its level with the grade of the standard's TP bands (starred below the
  // TP pass level), and the class summary counts those grades, on the test and the period sheet.
  void tpLevelWithItsGrade_data() {
    QTest::addColumn<bool>("monthlySheet");
    QTest::newRow("monthly") << true;
    QTest::newRow("semester") << false;
  }
  void tpLevelWithItsGrade() {
    QFETCH(bool, monthlySheet);
    s_.exec("UPDATE ResultDef SET PassLevTP = 3 WHERE Standard = '4'");
    s_.exec("DELETE FROM TPGradeTbl WHERE Standard = '4'");
    const struct {
      const char* grade;
      int from, to;
    } bands[] = {{"A", 5, 6}, {"B", 4, 4}, {"C", 3, 3}, {"D", 1, 2}};
    for (const auto& b : bands)
      s_.exec("INSERT INTO TPGradeTbl (Standard, Grade, MarkFrom, MarkTo) VALUES ('4', ?, ?, ?)", {b.grade, b.from, b.to});
    s_.Subject("4", "BM", "M", 1, 1);
    s_.Subject("4", "TPSN", "T", 0, 0);
    s_.Student("S1", "4A", 1);
    s_.Student("S2", "4A", 2);
    s_.Mark("4A", "S1", "BM", 1, 70);
    s_.Mark("4A", "S1", "TPSN", 1, 6);
    s_.Mark("4A", "S2", "BM", 1, 50);
    s_.Mark("4A", "S2", "TPSN", 1, 2);
    const TSheetBuild b = sheet(monthlySheet ? monthly() : period(1));
    const QString s1 = row(b, "S1").value("SubjStr").toString();
    QCOMPARE(LineValue(s1, "TPSN_M"), "6");
    QCOMPARE(LineValue(s1, "TPSN_G"), "A");
    const QString s2 = row(b, "S2").value("SubjStr").toString();
    QCOMPARE(LineValue(s2, "TPSN_M"), "*2");
    QCOMPARE(LineValue(s2, "TPSN_G"), "*D");
    const QString lines = b.Summary.first().value("SubjStr").toString();
    QCOMPARE(LineValue(lines, "TPSN_A"), "1");
    QCOMPARE(LineValue(lines, "TPSN_D"), "1");
    QCOMPARE(LineValue(lines, "TPSN_E"), "0");
    QCOMPARE(LineValue(lines, "TPSN_P"), "1");
  }

  // Nine A in UPSR subjects count as eight or more; all A; failing every subject; one fail with
  // a D.
  void passCategories() {
    for (int i = 1; i <= 9; ++i) s_.Subject("4", QStringLiteral("U%1").arg(i), "M", 1, 1);
    s_.Student("S1", "4A", 1);
    s_.Student("S2", "4A", 2);
    s_.Student("S3", "4A", 3);
    for (int i = 1; i <= 9; ++i) {
      s_.Mark("4A", "S1", QStringLiteral("U%1").arg(i), 1, 90);
      s_.Mark("4A", "S2", QStringLiteral("U%1").arg(i), 1, 10);
      s_.Mark("4A", "S3", QStringLiteral("U%1").arg(i), 1, i == 1 ? 20 : 65);
    }
    const TSheetBuild b = sheet(monthly());
    const QVariantHash sum = b.Summary.first();
    QCOMPARE(sum.value("Pass8A").toInt(), 1);
    QCOMPARE(sum.value("AllAs").toInt(), 1);
    QCOMPARE(sum.value("PassAll").toInt(), 1);
    QCOMPARE(sum.value("FailAll").toInt(), 1);
    QCOMPARE(sum.value("PassFail").toInt(), 1);
    QCOMPARE(sum.value("P1Ds").toInt(), 1);
    QCOMPARE(row(b, "S1").value("GradeStr").toString(), "9A          ");
  }

  // "One fail with D" and "with E" count the grade of the one subject failed, not whichever D or
  // E the student has: with the pass mark at 20, C, D (20 to 39) and E (below 20) fail only
  // the E.
  void oneFailCountsTheFailedGrade_data() {
    QTest::addColumn<int>("passLevel");
    QTest::addColumn<QList<int>>("marks");
    QTest::addColumn<int>("withD");
    QTest::addColumn<int>("withE");
    QTest::newRow("D passes, E fails") << 20 << QList<int>{45, 30, 10} << 0 << 1;
    QTest::newRow("D fails") << 40 << QList<int>{45, 60, 30} << 1 << 0;
    QTest::newRow("E fails") << 40 << QList<int>{45, 60, 10} << 0 << 1;
    QTest::newRow("D and E fail: two fails") << 40 << QList<int>{45, 30, 10} << 0 << 0;
  }
  void oneFailCountsTheFailedGrade() {
    QFETCH(int, passLevel);
    QFETCH(QList<int>, marks);
    QFETCH(int, withD);
    QFETCH(int, withE);
    s_.exec("UPDATE ResultDef SET PassLev = ? WHERE Standard = '4'", {passLevel});
    s_.exec("UPDATE GradeTbl SET MarkFrom = 20 WHERE Standard = '4' AND Grade = 'D'");
    s_.exec("INSERT INTO GradeTbl (Standard, Grade, MarkFrom, MarkTo) VALUES ('4', 'E', 0, 19)");
    const char* const subjects[] = {"BM", "BI", "SC"};
    for (const char* subject : subjects) s_.Subject("4", subject, "M", 1, 1);
    s_.Student("S1", "4A", 1);
    for (int i = 0; i < 3; ++i) s_.Mark("4A", "S1", QLatin1String(subjects[i]), 1, marks[i]);
    const QVariantHash sum = sheet(monthly()).Summary.first();
    QCOMPARE(sum.value("P1Ds").toInt(), withD);
    QCOMPARE(sum.value("P1Es").toInt(), withE);
  }

  // A flagged "*B" (not a pass grade) is counted in neither B nor C, but as a fail.
  void flaggedGradeNotCounted() {
    s_.exec("UPDATE ResultDef SET PassGrd = 'AC' WHERE Standard = '4'");
    s_.Subject("4", "PK", "G");
    s_.Student("S1", "4A", 1);
    s_.Mark("4A", "S1", "PK", 1, 0, "B");
    const TSheetBuild b = sheet(monthly());
    QCOMPARE(LineValue(row(b, "S1").value("SubjStr").toString(), "PK_M"), "*B");
    const QString lines = b.Summary.first().value("SubjStr").toString();
    QCOMPARE(LineValue(lines, "PK_B"), "0");
    QCOMPARE(LineValue(lines, "PK_C"), "0");
    QCOMPARE(LineValue(lines, "PK_FAIL"), "1");
    QCOMPARE(LineValue(lines, "PK_T"), "1");
  }

  // "Summary by standard": 4A and 4B give one row S4 with the subject teacher of 4A only.
  void summaryByStandard() {
    s_.Subject("4", "BM");
    s_.exec("INSERT INTO Teacher (Code, Name, CName) VALUES ('T1', 'Cikgu Ali', 'AL')");
    s_.exec("INSERT INTO Teacher (Code, Name, CName) VALUES ('T2', 'Cikgu Abu', 'AB')");
    s_.exec("INSERT INTO ClassD (Code, Subject, SubjTch) VALUES ('4A', 'BM', 'T1')");
    s_.exec("INSERT INTO ClassD (Code, Subject, SubjTch) VALUES ('4B', 'BM', 'T2')");
    s_.Student("S1", "4A", 1);
    s_.Student("S2", "4B", 1);
    s_.Mark("4A", "S1", "BM", 1, 85);
    s_.Mark("4B", "S2", "BM", 1, 65);
    TSheetOptions o = monthly();
    QCOMPARE(sheet(o).Summary.size(), 2);
    o.SummaryByStandard = true;
    const TSheetBuild b = sheet(o);
    QCOMPARE(b.Summary.size(), 1);
    const QVariantHash sum = b.Summary.first();
    QCOMPARE(sum.value("CLASS").toString(), "S4");
    QCOMPARE(sum.value("TotStu").toInt(), 2);
    const QString lines = sum.value("SubjStr").toString();
    QCOMPARE(LineValue(lines, "BM_TN"), "Cikgu Ali");
    QCOMPARE(LineValue(lines, "BM_T"), "2");
    QCOMPARE(LineValue(lines, "BM_BP"), "50");
    QCOMPARE(lines.count("BM_TN="), 1);
  }

  void allTests_data() {
    QTest::addColumn<int>("allTestS");
    QTest::addColumn<double>("total");
    QTest::addColumn<double>("average");
    QTest::newRow("every test") << 1 << 210.0 << 70.0;
    QTest::newRow("subject averages") << 0 << 140.0 << 70.0;
  }
  // Marks 80 and 60 in one subject, 70 in another: in all-tests mode the total is that of the
  // three tests and the divisor three; otherwise the two subject averages.
  void allTests() {
    QFETCH(int, allTestS);
    QFETCH(double, total);
    QFETCH(double, average);
    s_.exec("UPDATE ResultDef SET AllTestS = ? WHERE Standard = '4'", {allTestS});
    s_.Subject("4", "BM");
    s_.Subject("4", "BI");
    s_.Student("S1", "4A", 1);
    s_.Mark("4A", "S1", "BM", 1, 80);
    s_.Mark("4A", "S1", "BM", 2, 60);
    s_.Mark("4A", "S1", "BI", 1, 70);
    const QVariantHash r = sheet(period(1)).Rows.first();
    QCOMPARE(LineValue(r.value("SubjStr").toString(), "BM_M"), "70");
    QCOMPARE(LineValue(r.value("SubjStr").toString(), "BI_M"), "70");
    QCOMPARE(r.value("TOTAL").toDouble(), total);
    QCOMPARE(r.value("AVERG").toDouble(), average);
    QCOMPARE(r.value("SemsNo").toInt(), 1);
  }

  // The period sheet collects MA01's grade for the printed student's own record (empty without a
  // grade); a marked MA01 is never written. Yearly reads the semester 2 growth record.
  void periodGradeAndGrowth() {
    s_.Standard("5");
    s_.Subject("5", "MA01", "G");
    s_.Subject("5", "MA04", "M");
    s_.Student("S1", "5A", 1, "OLD1");
    s_.Student("S2", "5A", 2);
    s_.Mark("5A", "OLD1", "MA01", 1, 0, "B");
    s_.Mark("5A", "OLD1", "MA04", 1, 50);
    s_.exec("INSERT INTO StuGrowD (Class, SmesYear, SmesNo, ItemNo, StuID, Height, Weight) VALUES ('5A', 2026, 2, 1, 'OLD1', 140, 35)");
    TSheetBuild b = sheet(period(1));
    QCOMPARE(b.GradeWrites, (QList<TGradeWriteBack>{{"S1", "M1Gred5", "B"}, {"S2", "M1Gred5", ""}}));
    QVERIFY(!row(b, "OLD1").contains("Height"));
    b = sheet(period(3));
    QCOMPARE(row(b, "OLD1").value("Height").toDouble(), 140.0);
    QCOMPARE(row(b, "OLD1").value("Weight").toDouble(), 35.0);
    WriteBackGrades(s_.db(), b.GradeWrites);
    QCOMPARE(s_.StudentText("S1", "M1Gred5"), "B");

    // Stored results: the period columns; no HEIGHT row leaves Height empty.
    s_.Stored("OLD1", "MA04", {}, {"55", "60", "57.5"}, {}, {"C", "B", "C"});
    s_.Stored("OLD1", "HADIR", {}, {"90/100", "80/90", "170/190"});
    TSheetOptions o = period(2);
    o.Recalc = false;
    b = sheet(o);
    const QVariantHash r = row(b, "OLD1");
    QCOMPARE(LineValue(r.value("SubjStr").toString(), "MA04_M"), "60");
    QCOMPARE(r.value("HADIR").toString(), "80/90");
    QVERIFY(!r.contains("Height"));
  }

  // ---- Six-year sheets

  // A student of 6A (key OLD6) with Test Year 2026: 2021-2025 from the stored results, 2026 live
  // with its class weight; a stored "*38" re-graded and starred, "TH" kept and not counted, a
  // year without results empty; a grade subject only where graded. A student of 4A has nothing in
  // standards 5 and 6.
  void sixYearsMonthly() {
    s_.Standard("6", qvtest::kResultDefTest | (1 << 24));
    s_.Subject("6", "BM");
    s_.Subject("6", "SEJ", "G");
    s_.Subject("6", "HADIR");
    s_.Subject("4", "BM");
    s_.exec("INSERT INTO ClassD (Code, Subject, Percent) VALUES ('6A', 'BM', 50)");
    s_.Student("S6", "6A", 1, "OLD6");
    s_.Student("S4", "4A", 1);
    s_.Stored("OLD6", "BM", {"*38"}, {}, {"D"}, {}, 2021);
    s_.Stored("OLD6", "BM", {"TH"}, {}, {}, {}, 2022);
    s_.Stored("OLD6", "TOTAL", {"99"}, {}, {}, {}, 2022);
    s_.Stored("OLD6", "BM", {"75"}, {}, {"B"}, {}, 2023);
    s_.Stored("OLD6", "SEJ", {}, {}, {"D"}, {}, 2023);
    for (const auto& [pseudo, value] : {std::pair{"TOTAL", "150"}, {"AVERG", "75"}, {"CRANK", "3"}, {"SRANK", "12"}})
      s_.Stored("OLD6", pseudo, {value}, {}, {}, {}, 2023);
    s_.Stored("OLD6", "BM", {"55"}, {}, {}, {}, 2026);  // this year's stored row is not read
    s_.Mark("6A", "OLD6", "BM", 1, 80);
    s_.Mark("6A", "OLD6", "SEJ", 1, 0, "A");
    s_.Mark("6A", "OLD6", "HADIR", 1, 20);
    s_.Mark("4A", "S4", "BM", 1, 65);
    s_.Stored("S4", "BM", {"*38"}, {}, {}, {}, 2025);

    TSheetOptions o = monthly();
    o.SixYears = true;
    const TSheetBuild b = sheet(o);
    QCOMPARE(b.Rows.size(), 2);
    const QString lines = row(b, "OLD6").value("SubjStr").toString();
    const struct {
      const char* name;
      const char* value;
    } expected[] = {
        {"BM_M_T1", "*38"}, {"BM_G_T1", "*D"},                                          // 2021: re-graded, starred
        {"TOTAL_T1", ""},                                                                // counted, no stored total
        {"BM_M_T2", "TH"},   {"BM_G_T2", ""},    {"TOTAL_T2", "<none>"},                // counts nothing
        {"BM_M_T3", "75"},   {"BM_G_T3", "B"},   {"TOTAL_T3", "150"}, {"AVERG_T3", "75"},
        {"CRANK_T3", "3"},   {"SRANK_T3", "12"}, {"SEJ_M_T3", "*D"},  {"SEJ_G_T3", "*D"},
        {"BM_M_T4", ""},     {"BM_G_T4", ""},    {"SEJ_M_T4", "<none>"}, {"TOTAL_T4", "<none>"},  // 2024: nothing stored
        {"BM_M_T6", "80"},   {"BM_G_T6", "A"},   {"TOTAL_T6", "40"},  {"AVERG_T6", "80"},      // weight 50: 40 and 0.5
        {"CRANK_T6", ""},    {"SRANK_T6", ""},  // not ranked: no position   {"SEJ_M_T6", "A"},   {"HADIR_M_T6", ""},
        {"HADIR_T6", "<none>"}, {"HEIGHT_T6", "<none>"},
    };
    for (const auto& e : expected) QVERIFY2(LineValue(lines, e.name) == QLatin1String(e.value), e.name);
    QVERIFY(row(b, "OLD6").value("SubjText").toString().contains("Std 1 (2021): BM *38(*D)"));

    const QString four = row(b, "S4").value("SubjStr").toString();
    QCOMPARE(LineValue(four, "BM_M_T3"), "*38");  // 2025
    QCOMPARE(LineValue(four, "BM_M_T4"), "65");   // 2026
    QCOMPARE(LineValue(four, "BM_M_T5"), "");
    QCOMPARE(LineValue(four, "BM_M_T6"), "");
    QCOMPARE(LineValue(four, "TOTAL_T5"), "<none>");
  }

  void sixYearsSemester_data() {
    QTest::addColumn<int>("allTestS");
    QTest::addColumn<QString>("storedTotal");
    QTest::newRow("subject averages") << 0 << "150";
    QTest::newRow("every test counted") << 1 << "<none>";
  }
  // A student of 4A in semester 1: the stored year 2025 with its growth and attendance texts
  // unchanged, this year live (no position for a student left out of the ranking), growth and attendance;
  // the years to come present and empty. With every test counted only this year has a total.
  void sixYearsSemester() {
    QFETCH(int, allTestS);
    QFETCH(QString, storedTotal);
    s_.exec("UPDATE ResultDef SET DefTest = ?, AllTestS = ? WHERE Standard = '4'",
            {qvtest::kResultDefTest | (1 << 18) | (1 << 19), allTestS});
    s_.Subject("4", "BM");
    s_.Student("S4", "4A", 1);
    s_.Student("S5", "4A", 2);
    s_.Stored("S4", "BM", {}, {"*38", "", ""}, {}, {}, 2025);
    for (const auto& [pseudo, value] : {std::pair{"TOTAL", "150"}, {"HEIGHT", "130"}, {"HADIR", "90/95"}})
      s_.Stored("S4", pseudo, {}, {value}, {}, {}, 2025);
    s_.Mark("4A", "S4", "BM", 1, 80);
    s_.Mark("4A", "S4", "BM", 2, 60);
    s_.Rank("StuRank1", "S5", "4A", 70, 1, 1);
    s_.exec("INSERT INTO StuGrowD (Class, SmesYear, SmesNo, ItemNo, StuID, Height, Weight) VALUES ('4A', 2026, 1, 1, 'S4', 141.5, 35)");
    TSheetOptions o = period(1);
    o.SixYears = true;
    const QString lines = row(sheet(o), "S4").value("SubjStr").toString();
    QCOMPARE(LineValue(lines, "BM_M_S3"), "*38");
    QCOMPARE(LineValue(lines, "TOTAL_S3"), storedTotal);
    QCOMPARE(LineValue(lines, "HEIGHT_S3"), "130");
    QCOMPARE(LineValue(lines, "WEIGHT_S3"), "");
    QCOMPARE(LineValue(lines, "HADIR_S3"), "90/95");
    QCOMPARE(LineValue(lines, "BM_M_S4"), "70");
    QCOMPARE(LineValue(lines, "TOTAL_S4"), allTestS ? "140" : "70");
    QCOMPARE(LineValue(lines, "CRANK_S4"), "");  // S4 is not ranked: no position
    QCOMPARE(LineValue(lines, "SRANK_S4"), "");
    QCOMPARE(LineValue(lines, "HEIGHT_S4"), "141.5");
    QVERIFY(LineValue(lines, "HADIR_S4").contains(u'/'));
    for (const char* empty : {"HEIGHT_S5", "WEIGHT_S5", "HADIR_S6", "BM_M_S6"}) QVERIFY2(LineValue(lines, empty).isEmpty(), empty);
    QCOMPARE(LineValue(lines, "TOTAL_S6"), "<none>");
  }

  // ---- The sheet by next year's class

  // Standard 6's settings grade this year's standard 5: N1 of 5B goes to 6A, N2 of 5A to 6B. A
  // mark in a standard-6 class of this year is not read. Grades collected for M1Gred6/M4Gred6 of
  // the printed student's own row; positions over this year's class and standard.
  void nextYearClass() {
    s_.Standard("6", qvtest::kResultDefTest | (1 << 18) | (1 << 19));
    s_.Subject("6", "BM", "M", 1, 1);
    s_.Subject("6", "MA01", "G", 1, 1);
    s_.Subject("6", "MA04", "G", 1, 1);
    s_.exec("INSERT INTO Class (Code, CDesc) VALUES ('6A', 'Enam Arif')");
    s_.Student("N1", "5B", 1);
    s_.Student("N2", "5A", 1);
    s_.Student("N3", "5A", 2);
    s_.exec("UPDATE Student SET NewClass = '6A' WHERE Code = 'N1'");
    s_.exec("UPDATE Student SET NewClass = '6B' WHERE Code = 'N2'");
    s_.exec("UPDATE Student SET NewClass = '4A' WHERE Code = 'N3'");  // out of range
    s_.Mark("5B", "N1", "BM", 1, 30);
    s_.Mark("6A", "N1", "BM", 2, 90);
    s_.Mark("5B", "N1", "MA01", 1, 0, "B");
    s_.Mark("5B", "N1", "MA04", 1, 0, "A");
    s_.Mark("5A", "N2", "BM", 1, 85);
    s_.Mark("5A", "N2", "MA01", 1, 0, "D");
    s_.Mark("5A", "N2", "MA04", 2, 0, "C");
    s_.Rank("StuRank1", "N1", "5B", 30, 1, 2);
    s_.Rank("StuRank1", "N2", "5A", 85, 1, 1);
    s_.Rank("StuRank1", "X9", "4A", 85, 1, 1);

    TStudentSelection sel;
    sel.FromCode = "";
    sel.ToCode = "ZZZZZZZZZZ";
    sel.FromClass = "6A";
    sel.ToClass = "6Z";
    sel.NotGraduated = true;
    sel.ByNewClass = true;
    TSheetOptions o = period(1);
    o.Year = 2026;
    o.ByNewClass = true;
    TSheetBuild b = BuildResultSheet(s_.db(), sel, o, {});
    QCOMPARE(b.Rows.size(), 2);
    const QVariantHash n1 = row(b, "N1");
    QCOMPARE(n1.value("CLASS").toString(), "5B");
    QCOMPARE(n1.value("Std").toString(), "S6");
    QCOMPARE(n1.value("CDesc").toString(), "Enam Arif");
    const QString lines = n1.value("SubjStr").toString();
    QCOMPARE(LineValue(lines, "BM_M"), "*30");
    QCOMPARE(LineValue(lines, "BM_G"), "*D");
    QCOMPARE(LineValue(lines, "MA04_M"), "A");
    QCOMPARE(n1.value("GradeStr").toString(), "1A1B    1D  ");
    QCOMPARE(n1.value("CLSRNK").toInt(), 1);
    QCOMPARE(n1.value("CLSTOT").toInt(), 1);   // the rows of 5B
    QCOMPARE(n1.value("STDRNK").toInt(), 2);
    QCOMPARE(n1.value("STDTOT").toInt(), 2);   // the rows of standard 5
    QCOMPARE(n1.value("PorF").toString(), "G");
    QCOMPARE(row(b, "N2").value("CLSTOT").toInt(), 1);
    QCOMPARE(b.GradeWrites, (QList<TGradeWriteBack>{{"N1", "M1Gred6", "B"}, {"N1", "M4Gred6", "A"},
                                                    {"N2", "M1Gred6", "D"}, {"N2", "M4Gred6", "C"}}));
    QCOMPARE(s_.StudentText("N1", "M4Gred6"), "");  // the build itself writes nothing

    QCOMPARE(b.Summary.size(), 2);
    QCOMPARE(b.Summary[0].value("CLASS").toString(), "6A");
    QCOMPARE(b.Summary[1].value("CLASS").toString(), "6B");

    o.SummaryByStandard = true;
    b = BuildResultSheet(s_.db(), sel, o, {});
    QCOMPARE(b.Summary.size(), 1);
    const QVariantHash sum = b.Summary.first();
    QCOMPARE(sum.value("CLASS").toString(), "6B");
    QCOMPARE(sum.value("TotStu").toInt(), 2);
    QCOMPARE(sum.value("PassFail").toInt(), 2);
    QCOMPARE(sum.value("P1Ds").toInt(), 2);
    const QString s = sum.value("SubjStr").toString();
    const struct {
      const char* name;
      const char* value;
    } expected[] = {{"MA04_T", "2"}, {"MA04_A", "1"}, {"MA04_C", "1"}, {"MA04_P", "2"}, {"MA04_F", "0"}, {"MA04_AP", "50"},
                    {"MA01_D", "1"}, {"MA01_F", "1"}, {"MA01_FP", "50"},  {"MA01_PP", "50"}, {"BM_D", "1"},   {"BM_F", "1"},
                    {"BM_AP", "50"}, {"BM_EP", "0"},  {"BM_FAIL", "<none>"}, {"BM_TN", "<none>"}};
    for (const auto& e : expected) QVERIFY2(LineValue(s, e.name) == QLatin1String(e.value), e.name);

    // Stored in one transaction: a failing write leaves none written.
    QVERIFY_THROWS_EXCEPTION(EQuorvelError, WriteBackGrades(s_.db(), {{"N1", "M4Gred6", "A"}, {"N2", "Name", "x"}}));
    QCOMPARE(s_.StudentText("N1", "M4Gred6"), "");
    WriteBackGrades(s_.db(), b.GradeWrites);
    QCOMPARE(s_.StudentText("N1", "M4Gred6"), "A");
    QCOMPARE(s_.StudentText("N2", "M1Gred6"), "D");
  }

  // A next year's class whose standard has no result settings is named and left out; the other
  // classes are built.
  void nextYearClassMissingSettings() {
    s_.Standard("6");
    s_.Subject("6", "BM");
    s_.Student("N1", "4A", 1);
    s_.Student("N2", "5A", 1);
    s_.exec("UPDATE Student SET NewClass = '5A' WHERE Code = 'N1'");
    s_.exec("UPDATE Student SET NewClass = '6A' WHERE Code = 'N2'");
    TStudentSelection sel;
    sel.ToCode = "ZZZZZZZZZZ";
    sel.FromClass = "5A";
    sel.ToClass = "6Z";
    sel.ByNewClass = true;
    TSheetOptions o = period(3);
    o.Year = 2026;
    o.ByNewClass = true;
    const TSheetBuild b = BuildResultSheet(s_.db(), sel, o, {});
    QCOMPARE(b.MissingStandards, QStringList{"5"});
    QCOMPARE(b.Rows.size(), 1);
    QCOMPARE(b.Rows.first().value("CODE").toString(), "N2");
    QCOMPARE(b.Summary.size(), 1);
  }

  void gradeStrings_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QList<int>>("counts");
    QTest::addColumn<QString>("text");
    QTest::newRow("period slots") << int(TSheetOptions::PeriodSheet) << QList<int>{3, 2, 0, 1, 0, 0} << "3A2B    1D  ";
    QTest::newRow("ten A cut") << int(TSheetOptions::PeriodSheet) << QList<int>{10, 1, 1, 1, 1, 0} << "10A1B1C  1D1";
  }
  void gradeStrings() {
    QFETCH(int, kind);
    QFETCH(QList<int>, counts);
    std::array<int, 6> c{};
    for (std::size_t i = 0; i < 6; ++i) c[i] = counts[qsizetype(i)];
    QTEST(SheetGradeString(TSheetOptions::Kind(kind), c), "text");
  }

  void typedOrder() {
    const QStringList fields{"CODE", "Class", "SeqNo", "GPI"};
    QCOMPARE(CheckedSheetOrder("class; seqno", fields), "Class;SeqNo");
    try {
      CheckedSheetOrder("Class;SeqNo DESC", fields);
      QFAIL("accepted");
    } catch (const EQuorvelError& e) {
      QCOMPARE(e.Message(), "Invalid Order Field : SeqNo DESC !");
    }
    QCOMPARE(SheetOrderFields(3), "Std;GPI;STDRNK");
  }
};

QV_REGISTER_TEST(tst_ResultSheetData)
#include "tst_ResultSheetData.moc"
