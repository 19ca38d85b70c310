// The monthly and the semester result sheets built on a real school database, without the report
// engine: the subject lines, totals and averages, pass or fail, the UPSR grade counts (GradeStr,
// GPI), the group summaries with their counts, percentages, pass categories and subject
// teachers, all-tests totals of a period, the grade written back, and the typed order.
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
