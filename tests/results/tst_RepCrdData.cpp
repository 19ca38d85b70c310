// The report cards built on a real school database, without the report engine: the subject
// lines with their stars, weighted totals and averages, the semester's tests and periods, the
// stored results of a student kept under his old code, the yearly grade written to the printed
// student's own record only after a completed build, co-curricular marks, reading totals,
// positions, and the standards without result settings.
#include <QDir>
#include <algorithm>
#include <tuple>
#include <QFile>
#include <QSet>
#include <QTest>

#include "framework/kvCalendar.h"
#include "platform/core/Errors.h"
#include "results/RepCrdData.h"
#include "tests/results/ResultSchool.h"
#include "tests/support/TestRegistry.h"

using qvtest::LineValue;

class tst_RepCrdData : public QObject {
  Q_OBJECT
  qvtest::ResultSchool s_;

  TStudentSelection range(const QString& from = "4A", const QString& to = "6Z") {
    TStudentSelection sel;
    sel.FromCode = "";
    sel.ToCode = "ZZZZZZZZZZ";
    sel.FromClass = from;
    sel.ToClass = to;
    return sel;
  }
  TRepCrdBuild cards(int period, bool recalc = true, bool gradeForNotCalc = false, const TStudentSelection* sel = nullptr) {
    TRepCrdOptions o;
    o.Year = 2026;
    o.Period = period;
    o.Recalc = recalc;
    o.GradeForNotCalc = gradeForNotCalc;
    return BuildReportCards(s_.db(), sel ? *sel : range(), o, s_.school->folder.path());
  }
  static QVariantHash card(const TRepCrdBuild& b, const QString& code) {
    for (const QVariantHash& r : b.Rows)
      if (r.value("CODE").toString() == code) return r;
    return {};
  }

 private Q_SLOTS:
  void init() {
    QVERIFY2(s_.Create(), qPrintable(qvtest::FbTestDb::SkipReason()));
    s_.Subject("4", "BM");
    s_.Subject("4", "BI");
    s_.Subject("4", "PJ", "M", 0);
    s_.Subject("4", "BERSIH", "G");
    s_.Subject("4", "MA01", "G");
    s_.exec("INSERT INTO ClassD (Code, Subject, Percent) VALUES ('4A', 'BI', 50)");
    s_.Student("S1", "4A", 1);
  }
  void cleanup() { s_.school.reset(); }

  // Semester 1: tests 1-3 and period 1 only; a flagged mark below the pass level; a weight of
  // 50 halves the mark in the total and counts half a subject; a subject outside the totals;
  // a grade subject listed by grade, BERSIH by its grade line only.
  void liveSemesterOne() {
    for (const auto& [subject, test, mark] : std::initializer_list<std::tuple<const char*, int, double>>{
             {"BM", 1, 85}, {"BM", 2, 39.25}, {"BM", 3, 70}, {"BM", 4, 90}, {"BI", 1, 60}, {"PJ", 1, 55}})
      s_.Mark("4A", "S1", subject, test, mark);
    s_.Mark("4A", "S1", "BERSIH", 1, 0, "D");
    s_.Mark("4A", "S1", "MA01", 1, 0, "B");
    s_.Mark("4A", "S1", "MA01", 4, 0, "A");
    const TRepCrdBuild b = cards(1);
    QCOMPARE(b.Rows.size(), 1);
    const QVariantHash c = b.Rows.first();
    const QString lines = c.value("SubjStr").toString();
    QCOMPARE(LineValue(lines, "BM_T1M"), "85");
    QCOMPARE(LineValue(lines, "BM_T1G"), "A");
    QCOMPARE(LineValue(lines, "BM_T2M"), "*39.25");
    QCOMPARE(LineValue(lines, "BM_T2G"), "*D");
    QCOMPARE(LineValue(lines, "BM_T4M"), "<none>");
    QCOMPARE(LineValue(lines, "BI_T1M"), "60");  // printed unweighted
    QCOMPARE(LineValue(lines, "PJ_T1M"), "55");
    QCOMPARE(LineValue(lines, "BERSIH_T1G"), "*D");
    QCOMPARE(LineValue(lines, "BERSIH_T1M"), "<none>");
    QCOMPARE(LineValue(lines, "MA01_T1M"), "B");
    QCOMPARE(LineValue(lines, "MA01_S1G"), "B");
    QCOMPARE(LineValue(lines, "BM_S1M"), "64.75");
    QCOMPARE(LineValue(lines, "BM_S3M"), "<none>");
    // Sorted without case, one line each.
    QStringList sorted = lines.split('\n');
    std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    QCOMPARE(lines.split('\n'), sorted);
    // 85 + 60 x 0.5 over 1.5 subjects; PJ outside.
    QCOMPARE(c.value("TOTAL_T1").toDouble(), 115.0);
    QCOMPARE(c.value("AVERG_T1").toDouble(), 76.667);
    QCOMPARE(c.value("TOTAL_T2").toDouble(), 39.25);
    QVERIFY(!c.contains("TOTAL_T4"));
    QCOMPARE(c.value("TOTAL_S1").toDouble(), 94.75);
    QCOMPARE(c.value("AVERG_S1").toDouble(), 63.167);
    QVERIFY(!c.contains("TOTAL_S3"));
    QVERIFY(b.GradeWrites.isEmpty());  // semester 1 writes nothing

    // "Print not calculate as grade": PJ shows its grade.
    const QString asGrade = cards(1, true, true).Rows.first().value("SubjStr").toString();
    QCOMPARE(LineValue(asGrade, "PJ_T1M"), "C");
    QCOMPARE(LineValue(asGrade, "BM_T1M"), "85");
  }

  // A subject whose code goes on past another's with "_" (BM and BM_K): the card's lines stay in
  // the list's order, one each, and each subject row shows its own subject's marks.
  void linesOfSubjectsWithJoinedCodes() {
    s_.Subject("4", "BM_K");
    s_.Mark("4A", "S1", "BM", 1, 85);
    s_.Mark("4A", "S1", "BM_K", 1, 62);
    s_.Mark("4A", "S1", "BM_K", 4, 71);
    const TRepCrdBuild b = cards(2);
    QCOMPARE(b.Rows.size(), 1);
    const QString lines = b.Rows.first().value("SubjStr").toString();
    QCOMPARE(LineValue(lines, "BM_T1M"), "85");
    QCOMPARE(LineValue(lines, "BM_K_T1M"), "62");
    QCOMPARE(LineValue(lines, "BM_K_T4M"), "71");
    TNameValueList again;
    for (const QString& line : lines.split(u'\n')) again.Add(line.section(u'=', 0, 0), line.section(u'=', 1));
    QCOMPARE(lines, again.Text());
    QStringList rows;
    for (const QVariantHash& r : b.Subjects)
      if (r.value("SUBJECT").toString().startsWith(u"BM"))
        rows << r.value("SUBJECT").toString() + u' ' + r.value("T1M").toString() + u' ' + r.value("T4M").toString();
    rows.sort();
    QCOMPARE(rows, (QStringList{"BM 85 ", "BM_K 62 71"}));
  }

  // Semester 2 adds tests 4-6, semester 2 and the year, and collects the yearly grade of MA01.
  void liveSemesterTwo() {
    s_.Mark("4A", "S1", "BM", 1, 80);
    s_.Mark("4A", "S1", "BM", 4, 90);
    s_.Mark("4A", "S1", "MA01", 1, 0, "B");
    s_.Mark("4A", "S1", "MA01", 4, 0, "A");
    const TRepCrdBuild b = cards(2);
    const QString lines = b.Rows.first().value("SubjStr").toString();
    QCOMPARE(LineValue(lines, "BM_T4M"), "90");
    QCOMPARE(LineValue(lines, "BM_S2M"), "90");
    QCOMPARE(LineValue(lines, "BM_S3M"), "85");
    QCOMPARE(LineValue(lines, "MA01_S3G"), "A");
    QCOMPARE(b.Rows.first().value("TOTAL_T4").toDouble(), 90.0);
    QCOMPARE(b.GradeWrites, (QList<TGradeWriteBack>{{"S1", "M1Gred4", "A"}}));
  }

  // A student kept under his old code prints from the stored results under that code; a student
  // with no stored rows still gets his card, with empty stored values.
  void storedResultsOfAnOldCode() {
    s_.Student("S2", "4A", 2, "OLD2");
    s_.Stored("OLD2", "BM", {"70", "", "", "", "", ""}, {"*38.5"}, {"B"}, {"D"});
    s_.Stored("OLD2", "TOTAL", {"70", "", "", "88"}, {"150"});
    s_.Stored("OLD2", "AVERG", {"70"}, {"75"});
    s_.Stored("OLD2", "HADIR", {}, {"50/100", "", "50/100"});
    s_.Stored("OLD2", "HEIGHT", {}, {"130.5", "131"});
    s_.Stored("OLD2", "WEIGHT", {}, {"0", "0"});  // not weighed
    s_.Stored("S2", "BM", {"10"}, {"10"});  // under his new code: not his
    const TRepCrdBuild b = cards(1, false);
    QCOMPARE(b.Rows.size(), 2);
    const QVariantHash c = card(b, "OLD2");
    const QString lines = c.value("SubjStr").toString();
    QCOMPARE(LineValue(lines, "BM_T1M"), "70");
    QCOMPARE(LineValue(lines, "BM_T1G"), "B");
    QCOMPARE(LineValue(lines, "BM_S1M"), "*38.5");
    QCOMPARE(c.value("TOTAL_T1").toDouble(), 70.0);
    QCOMPARE(c.value("TOTAL_T4").toDouble(), 88.0);  // stored, although semester 1 lists no test 4
    QCOMPARE(c.value("TOTAL_S1").toDouble(), 150.0);
    QCOMPARE(c.value("HADIR_S1").toString(), "50/100");
    const int days = CountSchoolDaysSem1(s_.db(), "4", QDate(2026, 1, 5));
    QCOMPARE(c.value("TDKHADIR_S1").toInt(), days - 50);
    QCOMPARE(c.value("HEIGHT_S1").toDouble(), 130.5);
    QCOMPARE(c.value("HEIGHT_S2").toDouble(), 131.0);
    QVERIFY(!c.contains("WEIGHT_S1"));
    const QVariantHash none = card(b, "S1");
    QVERIFY(!none.isEmpty());
    QVERIFY(!none.contains("HADIR_S1"));
    QVERIFY(!none.contains("TDKHADIR_S1"));
    QVERIFY(!none.contains("TOTAL_T1"));
  }

  // The yearly grade goes to the printed student's own record; a build that fails writes none.
  void gradeWriteBack() {
    s_.Student("S2", "4A", 2, "OLD2");
    s_.Student("OLD2", "3A", 1);  // another student whose code is the old code
    s_.Mark("4A", "OLD2", "MA01", 4, 0, "A");
    s_.Mark("4A", "S1", "MA01", 4, 0, "B");
    TRepCrdOptions o;
    o.Year = 2026;
    o.Period = 2;
    bool thrown = false;
    try {
      PrepareReportCards(s_.db(), range(), o, {}, [](int, const QString& text) {
        if (text == "Student ID: OLD2") throw EQuorvelError("stopped");
      });
    } catch (const EQuorvelError&) {
      thrown = true;
    }
    QVERIFY(thrown);
    QCOMPARE(s_.StudentText("S1", "M1Gred4"), QString());
    PrepareReportCards(s_.db(), range(), o, {});
    QCOMPARE(s_.StudentText("S1", "M1Gred4"), "B");
    QCOMPARE(s_.StudentText("S2", "M1Gred4"), "A");
    QCOMPARE(s_.StudentText("OLD2", "M1Gred4"), QString());
  }

  // The cards built a part at a time (the students of one class, at most partSize of them) are
  // those of the whole build: the same cards in the same order, the same subject rows, the same
  // yearly grades; students of a standard without settings are in no part.
  void partsEqualTheWholeBuild_data() {
    QTest::addColumn<int>("period");
    QTest::addColumn<bool>("recalc");
    QTest::addColumn<bool>("picked");
    QTest::addColumn<int>("partSize");
    QTest::addColumn<int>("partCount");
    QTest::newRow("semester 1, one student a part") << 1 << true << false << 1 << 4;
    QTest::newRow("semester 2, a class a part") << 2 << true << false << kRepCrdPartSize << 2;
    QTest::newRow("semester 2 stored, two a part") << 2 << false << false << 2 << 3;
    QTest::newRow("semester 2 picked, one a part") << 2 << true << true << 1 << 3;
  }
  void partsEqualTheWholeBuild() {
    QFETCH(int, period);
    QFETCH(bool, recalc);
    QFETCH(bool, picked);
    QFETCH(int, partSize);
    QFETCH(int, partCount);
    s_.Student("S2", "4A", 3);
    s_.Student("S3", "4A", 2, "OLD3");
    s_.Student("S4", "4B", 1);
    s_.Student("S5", "5A", 1);  // standard 5 has no result settings
    int m = 40;
    for (const char* stu : {"S1", "S2", "OLD3", "S4"})
      for (const char* subject : {"BM", "BI", "PJ"})
        for (int test = 1; test <= 6; ++test) s_.Mark(QString(stu) == u"S4" ? "4B" : "4A", stu, subject, test, (m += 7) % 100);
    s_.Mark("4A", "S2", "MA01", 4, 0, "A");
    s_.Mark("4B", "S4", "MA04", 5, 0, "B");
    s_.Subject("4", "MA04", "G");
    for (const char* stu : {"S1", "S2", "S3", "S4"}) s_.Stored(stu, "BM", {"50", "*30"}, {"45", "60", "52"}, {"C", "E"}, {"C", "B", "C"});
    TStudentSelection sel = range("4A", "5Z");
    if (picked) sel.Picked = QStringList{"S4", "S2", "S5", "S1"};
    TRepCrdOptions o;
    o.Year = 2026;
    o.Period = period;
    o.Recalc = recalc;
    const TRepCrdBuild whole = BuildReportCards(s_.db(), sel, o, s_.school->folder.path());
    QCOMPARE(whole.Rows.size(), picked ? 3 : 4);
    TRepCrdParts parts(s_.db(), sel, o, s_.school->folder.path(), partSize);
    QCOMPARE(parts.Printable(), whole.Rows.size());
    QCOMPARE(parts.MissingStandards(), QStringList{"5"});
    QCOMPARE(whole.MissingStandards, QStringList{"5"});
    // Walked twice, as a report of two passes walks them.
    for (int walk = 0; walk < 2; ++walk) {
      parts.Restart();
      TRepCrdBuild part, all;
      int count = 0;
      while (parts.Next(part)) {
        ++count;
        QSet<QString> classes;
        for (const QVariantHash& r : part.Rows) classes.insert(r.value("CLASS").toString());
        QVERIFY(part.Rows.size() <= partSize && classes.size() <= 1);
        all.Rows += part.Rows;
        all.Subjects += part.Subjects;
      }
      QCOMPARE(count, partCount);
      QCOMPARE(all.Rows.size(), whole.Rows.size());
      for (int i = 0; i < whole.Rows.size(); ++i) QCOMPARE(all.Rows[i], whole.Rows[i]);
      QCOMPARE(all.Subjects, whole.Subjects);
      QVERIFY(parts.Complete());
      QCOMPARE(parts.GradeWrites(), whole.GradeWrites);
    }
    QCOMPARE(whole.GradeWrites.isEmpty(), period == 1);
  }

  // Stored co-curricular marks: the two best kinds averaged plus the bonus, graded by the
  // standard's bands; assessed from the student's data, a group that never met gives the full
  // attendance part.
  void coCurricularMarks() {
    s_.exec("UPDATE Student SET ExBonus = 5, ExC1 = 'PK', UnifTal = 1 WHERE Code = 'S1'");
    s_.exec("INSERT INTO MarkCcD (Class, CcType, CcYear, ItemNo, StuID, MarkHd, MarkLb, MarkCp, MarkJw) VALUES ('PK', 'U', 2026, 1, 'S1', 30, 10, 10, 10)");
    s_.exec("INSERT INTO MarkCcD (Class, CcType, CcYear, ItemNo, StuID, MarkHd, MarkLb, MarkCp, MarkJw) VALUES ('KL', 'C', 2026, 1, 'S1', 50, 10, 10, 10)");
    s_.exec("INSERT INTO MarkCcD (Class, CcType, CcYear, ItemNo, StuID, MarkHd, MarkLb, MarkCp, MarkJw) VALUES ('SK', 'S', 2026, 1, 'S1', 40, 10, 10, 10)");
    QVariantHash c = cards(1).Rows.first();
    QCOMPARE(c.value("Mark_U").toDouble(), 60.0);
    QCOMPARE(c.value("Mark_C").toDouble(), 80.0);
    QCOMPARE(c.value("Mark_S").toDouble(), 70.0);
    QCOMPARE(c.value("Mark_A").toDouble(), 75.0);
    QCOMPARE(c.value("Mark_T").toDouble(), 80.0);
    QCOMPARE(c.value("Mark_B").toInt(), 5);
    QCOMPARE(c.value("Grade").toString(), "A");
    QCOMPARE(c.value("Grade_U").toString(), "B");
    QCOMPARE(c.value("UNIFTAL").toString(), "BKT");
    QVERIFY(!c.contains("SOCITAL"));  // no club

    s_.exec("UPDATE SysConfig SET CcAsses = 1");
    s_.exec("INSERT INTO ExStage (Code, Description, Mark) VALUES ('N', 'Negeri', 20)");
    s_.exec("UPDATE Student SET ExC1C = 'N' WHERE Code = 'S1'");
    c = cards(1).Rows.first();
    QCOMPARE(c.value("Mark_U").toDouble(), 70.0);  // 50 for attendance (never met) + 20 stage
    QVERIFY(!c.contains("Mark_C"));                // no club: no mark, no grade
    QVERIFY(!c.contains("Grade_C"));
    QCOMPARE(c.value("Mark_B").toInt(), 0);
  }

  void reading_data() {
    QTest::addColumn<bool>("settings");
    QTest::addColumn<int>("chinese");
    QTest::addColumn<int>("books");
    // 120 pages = 2 books, and a loan of 100 pages on the evening of 31 December.
    QTest::newRow("pages") << true << 4 << 4;
    // Without the standard's reading settings: counts are books and loans are not added.
    QTest::newRow("no settings") << false << 120 << 120;
  }
  void reading() {
    QFETCH(bool, settings);
    QFETCH(int, chinese);
    QFETCH(int, books);
    if (settings) s_.exec("INSERT INTO NilamDef (Standard, PageTot, ImpLib, CntPage) VALUES ('4', 50, 1, 1)");
    s_.exec("INSERT INTO ReadBk (Class, YyMmW, ItemNo, StuID, Chi_Bk) VALUES ('4A', '26031', 1, 'S1', 120)");
    s_.exec("INSERT INTO ReadBk (Class, YyMmW, ItemNo, StuID, Mal_Bk) VALUES ('4A', '25031', 1, 'S1', 3)");  // last year
    s_.exec("INSERT INTO Book (Code, Language, PageNo) VALUES ('B1', 'C', 100)");
    s_.exec("INSERT INTO BkTrx (StuID, BookID, DateOut) VALUES ('S1', 'B1', ?)", {QDateTime(QDate(2026, 12, 31), QTime(15, 0))});
    s_.exec("INSERT INTO ReadNm (Class, YyMmW, ItemNo, StuID, R1_10, G2) VALUES ('4A', '26031', 1, 'S1', 2, 5)");
    const QVariantHash c = cards(1).Rows.first();
    QCOMPARE(c.value("Chi_BK").toInt(), chinese);
    QCOMPARE(c.value("Tot_BK").toInt(), books);
    QCOMPARE(c.value("Tot_BK_LY").toInt(), settings ? 0 : 3);  // 3 books are 0 under 50-page counting
    QCOMPARE(c.value("TotalRG").toInt(), 3);  // (10 x 2 + 2 x 5) / 10
  }

  // Positions with the group's size under the ranking switches, the marks at both ends of the
  // class; a student absent from a table has no position there.
  void positions() {
    s_.exec("UPDATE ResultDef SET DefTest = ? WHERE Standard = '4'",
            {qvtest::kResultDefTest | (1 << 18) | (1 << 19) | (1 << 24)});
    s_.Student("S2", "4A", 2);
    s_.Rank("StuRank1", "S1", "4A", 80.5, 1, 1);
    s_.Rank("StuRank1", "S2", "4A", 60, 2, 3);
    s_.Rank("StuRank1", "S9", "4B", 70, 1, 2);
    s_.Rank("StuTsRnk1", "S2", "4A", 60, 1, 1);
    const TRepCrdBuild b = cards(1);
    const QVariantHash c = card(b, "S1");
    QCOMPARE(c.value("CLSRNK_S1").toString(), "1/2");
    QCOMPARE(c.value("STDRNK_S1").toString(), "1/3");
    QCOMPARE(c.value("ClsRnkF_S1").toDouble(), 80.5);
    QCOMPARE(c.value("ClsRnkL_S1").toDouble(), 60.0);
    QCOMPARE(c.value("StdRnkL_S1").toDouble(), 60.0);
    QVERIFY(!c.contains("CLSRNK_T1"));
    QVERIFY(!c.contains("STDRNK_T1"));
    QVERIFY(!c.contains("CLSRNK_S2"));
  }

  // Picked students whatever their class or status, in class and sequence order; otherwise the
  // code and class ranges with the status (and, for the sheets, only those not graduated).
  void studentSelection_data() {
    QTest::addColumn<QStringList>("picked");
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("notGraduated");
    QTest::addColumn<QStringList>("codes");
    QTest::newRow("picked") << QStringList{"Q1", "S1", "A6"} << "C" << false << QStringList{"S1", "Q1", "A6"};
    QTest::newRow("current") << QStringList{} << "C" << false << QStringList{"S1", "G1"};
    QTest::newRow("quit") << QStringList{} << "Q" << false << QStringList{"Q1"};
    QTest::newRow("all") << QStringList{} << "A" << false << QStringList{"S1", "Q1", "G1"};
    QTest::newRow("not graduated") << QStringList{} << "A" << true << QStringList{"S1", "Q1"};
  }
  void studentSelection() {
    QFETCH(QStringList, picked);
    QFETCH(QString, status);
    QFETCH(bool, notGraduated);
    s_.Student("Q1", "4B", 1);
    s_.Student("G1", "4C", 1);
    s_.Student("A6", "6A", 1);
    s_.exec("UPDATE Student SET QDate = ? WHERE Code = 'Q1'", {QDate(2026, 3, 1)});
    s_.exec("UPDATE Student SET GYear = 2025 WHERE Code = 'G1'");
    TStudentSelection sel = range("4A", "4Z");
    sel.Picked = picked;
    sel.Status = status;
    sel.NotGraduated = notGraduated;
    QStringList codes;
    for (const TPrintedStudent& st : LoadResultStudents(s_.db(), "Code, OldCode, Class", sel)) codes << st.Code();
    QTEST(codes, "codes");
  }

  // With SubjHLM every marked subject gets the standard's highest, lowest and average marks of
  // all six tests and three periods, also in semester 1 and from stored results.
  void highLowAverage_data() {
    QTest::addColumn<bool>("recalc");
    QTest::newRow("live") << true;
    QTest::newRow("stored") << false;
  }
  void highLowAverage() {
    QFETCH(bool, recalc);
    s_.exec("UPDATE ResultDef SET SubjHLM = 1 WHERE Standard = '4'");
    s_.exec("UPDATE StdSubj SET Test1HM = 95, Test6LM = 12.5, Smes1AM = 70.456, YearyHM = 99 WHERE Standard = '4' AND Subject = 'BM'");
    const QString lines = cards(1, recalc).Rows.first().value("SubjStr").toString();
    QCOMPARE(LineValue(lines, "BM_T1HM"), "95");
    QCOMPARE(LineValue(lines, "BM_T6LM"), "12.5");
    QCOMPARE(LineValue(lines, "BM_S1AM"), "70.46");
    QCOMPARE(LineValue(lines, "BM_S3HM"), "99");
    QCOMPARE(LineValue(lines, "BI_T2AM"), "0");
    QCOMPARE(LineValue(lines, "MA01_T1HM"), "<none>");  // a grade subject
    QCOMPARE(lines.split(u'\n').size(), 3 * 27);  // BM, BI and PJ; no marks
  }

  // Identity, class details and photo; a standard without result settings is named and its
  // students left out.
  void studentDetailsAndMissingSettings() {
    s_.exec("INSERT INTO Teacher (Code, Name, CName) VALUES ('T1', 'Cikgu Ali', 'AL')");
    s_.exec("INSERT INTO Class (Code, CDesc, FormTch) VALUES ('4A', 'Empat Amanah Panjang', 'T1')");
    s_.exec("INSERT INTO Class (Code, CDesc, Session) VALUES ('5A', 'Lima', 'M')");
    s_.exec("UPDATE Student SET NewClass = '5A', OldCode = 'A/1' WHERE Code = 'S1'");
    s_.Student("S5", "5A", 1);
    QDir(s_.school->folder.path()).mkpath("Image");
    QFile photo(s_.school->folder.path() + "/Image/A-1.JPG");
    QVERIFY(photo.open(QIODevice::WriteOnly));
    photo.write("jpeg");
    photo.close();
    const TRepCrdBuild b = cards(1);
    QCOMPARE(b.Rows.size(), 1);
    QCOMPARE(b.MissingStandards, QStringList{"5"});
    const QVariantHash c = b.Rows.first();
    QCOMPARE(c.value("CODE").toString(), "A/1");
    QCOMPARE(c.value("SEX").toString(), "L");
    QCOMPARE(c.value("ClassDesc").toString(), "Empat Amanah Panjang");  // whole, as the class table holds it
    QCOMPARE(c.value("ClassTeacher").toString(), "Cikgu Ali");
    QCOMPARE(c.value("Session").toString(), "Pg");
    QCOMPARE(c.value("Photo").toByteArray(), QByteArray("jpeg"));
    QCOMPARE(c.value("NxtYearSDate").toDate(), QDate(2027, 1, 4));
  }
};

QV_REGISTER_TEST(tst_RepCrdData)
#include "tst_RepCrdData.moc"
