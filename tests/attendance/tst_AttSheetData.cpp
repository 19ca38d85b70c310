// The monthly attendance sheet on a real school database, without a window: the month's position
// in the school year, the absence marks, the rates of the summary, the title; the month tally by
// its count query and by the day walk; the sheet of a class of 30 (marks, daily totals, the
// earlier months, the summary, holidays written down their day column), the school year's first
// month, blank lines numbered on from the last seat, a transfer between two classes, a class with
// nobody; and the summary of a class range.
#include <QTest>
#include <cmath>

#include "attendance/AttSheetData.h"
#include "attendance/AttSheetSumData.h"
#include "framework/General.h"
#include "framework/SysSettings.h"
#include "framework/kvCalendar.h"
#include "framework/kvMainDm.h"
#include "platform/core/Errors.h"
#include "platform/data/Dataset.h"
#include "platform/db/Connection.h"
#include "platform/db/FbShim.h"
#include "tests/attendance/AttRepTestSupport.h"
#include "tests/support/School.h"
#include "tests/support/TestRegistry.h"

namespace {
const QDate kStDate1(2026, 1, 2);

QStringList Column(Dataset& ds, const QString& field) {
  QStringList out;
  for (ds.First(); !ds.Eof(); ds.Next()) out << ds.FieldValue(field).toString();
  return out;
}

using attrep::Days;

bool SheetNear(double a, double b) { return std::abs(a - b) < 0.005; }
}  // namespace

class tst_AttSheetData : public QObject {
  Q_OBJECT
  qvtest::School school_;
  TdmMain& main() { return *school_.main; }
  DbConnection& db() { return *main().db; }
  void exec(const QString& sql, const QVariantList& params = {}) { db().ExecuteNonQuery(sql, params); }
  void student(const QString& code, const QString& cls, int seq, const QString& sex, const QDate& reg, const QDate& quit = {},
               const QDate& transfer = {}, const QString& oldCode = {}) {
    exec(QStringLiteral("INSERT INTO Student (Code, Name, Class, SeqNo, Sex, RegDate, QDate, TDate, OldCode, GYear) "
                        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 0)"),
         {code, QStringLiteral("Murid ") + code, cls, seq, sex, reg, quit.isValid() ? QVariant(quit) : QVariant(QMetaType(QMetaType::QDate)),
          transfer.isValid() ? QVariant(transfer) : QVariant(QMetaType(QMetaType::QDate)), oldCode});
  }
  void absent(const QString& cls, const QDate& d, const QString& stuId, const QString& type) {
    if (!db().Scalar(QStringLiteral("SELECT COUNT(*) FROM Absent WHERE Class = ? AND AbsDate = ?"), {cls, d}).toInt())
      exec(QStringLiteral("INSERT INTO Absent (Class, AbsDate) VALUES (?, ?)"), {cls, d});
    const int item = db().Scalar(QStringLiteral("SELECT COUNT(*) FROM AbsentD WHERE Class = ? AND AbsDate = ?"), {cls, d}).toInt() + 1;
    exec(QStringLiteral("INSERT INTO AbsentD (Class, AbsDate, ItemNo, StuID, AbsType) VALUES (?, ?, ?, ?, ?)"),
         {cls, d, item, stuId, type});
  }

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY2(school_.Create(QStringLiteral("attsheet.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    main().Session.WorkDate = QDate(2026, 12, 31);
    for (const char* t : {"AbsentD", "Absent", "Student", "Class", "Holiday", "Teacher"})
      exec(QStringLiteral("DELETE FROM ") + QLatin1String(t));
    UpsertSingleRow(db(), QStringLiteral("SysConfig"),
                    {QStringLiteral("StDate1"), QStringLiteral("EnDate1"), QStringLiteral("StDate2"), QStringLiteral("EnDate2"),
                     QStringLiteral("AbsInit")},
                    {kStDate1, QDate(2026, 5, 29), QDate(2026, 6, 15), QDate(2026, 11, 20), 0});
    exec(QStringLiteral("INSERT INTO Teacher (Code, Name, CName) VALUES ('T01', 'Cikgu Aminah', 'AM')"));
    exec(QStringLiteral("INSERT INTO Class (Code, CDesc, FormTch) VALUES ('4A', 'Empat Amanah', 'T01')"));
    for (const char* c : {"4B", "4C", "5A", "6A"}) exec(QStringLiteral("INSERT INTO Class (Code, CDesc) VALUES (?, ?)"), {QLatin1String(c), QLatin1String(c)});
    for (QDate d(2026, 3, 1); d.month() == 3; d = d.addDays(1))
      if (d.dayOfWeek() >= 6)
        exec(QStringLiteral("INSERT INTO Holiday (Standard, HDate, DateDesc) VALUES ('4', ?, ?)"),
             {d, d.dayOfWeek() == 6 ? QStringLiteral("Sabtu") : QStringLiteral("Ahad")});
    // 4A: 30 students on roll all year, 40 counted absences in March and 3 that do not count, 2
    // counted absences in February.
    for (int i = 1; i <= 30; ++i)
      student(QStringLiteral("S%1").arg(i, 2, 10, QChar(u'0')), QStringLiteral("4A"), i, i % 2 ? QStringLiteral("M") : QStringLiteral("F"),
              QDate(2025, 1, 2));
    const QStringList types{QStringLiteral("0"), QStringLiteral("S"), QStringLiteral("C"), QStringLiteral("B"), QStringLiteral("P")};
    int n = 0;
    for (QDate d(2026, 3, 2); n < 40; d = d.addDays(1)) {
      if (d.dayOfWeek() >= 6) continue;
      for (int k = 0; k < 4 && n < 40; ++k, ++n)
        absent(QStringLiteral("4A"), d, QStringLiteral("S%1").arg(k * 7 + 1 + (n % 3), 2, 10, QChar(u'0')), types[n % 5]);
    }
    absent(QStringLiteral("4A"), QDate(2026, 3, 2), QStringLiteral("S30"), QStringLiteral("L"));
    absent(QStringLiteral("4A"), QDate(2026, 3, 3), QStringLiteral("S30"), QStringLiteral("W"));
    absent(QStringLiteral("4A"), QDate(2026, 3, 4), QStringLiteral("S30"), QStringLiteral("K"));
    absent(QStringLiteral("4A"), QDate(2026, 2, 10), QStringLiteral("S01"), QStringLiteral("S"));
    absent(QStringLiteral("4A"), QDate(2026, 2, 11), QStringLiteral("S01"), QStringLiteral("0"));
    // T1 moves from 4B to 4C on 10 March: the copy left in 4B carries his first ID.
    student(QStringLiteral("T1B"), QStringLiteral("4B"), 1, QStringLiteral("M"), QDate(2025, 1, 2), QDate(2026, 3, 10), {},
            QStringLiteral("T1"));
    student(QStringLiteral("T1"), QStringLiteral("4C"), 1, QStringLiteral("M"), QDate(2025, 1, 2), {}, QDate(2026, 3, 10));
    absent(QStringLiteral("4B"), QDate(2026, 3, 5), QStringLiteral("T1"), QStringLiteral("S"));
    absent(QStringLiteral("4C"), QDate(2026, 3, 12), QStringLiteral("T1"), QStringLiteral("C"));
    // 5A: 32 students, the last of them in seat 40.
    for (int i = 1; i <= 32; ++i)
      student(QStringLiteral("F%1").arg(i, 2, 10, QChar(u'0')), QStringLiteral("5A"), i == 32 ? 40 : i, QStringLiteral("F"),
              QDate(2025, 1, 2));
  }

  void monthIndex_data() {
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("year");
    QTest::addColumn<QDate>("stDate1");
    QTest::addColumn<int>("index");
    QTest::newRow("the year's first month") << 1 << 2026 << kStDate1 << 1;
    QTest::newRow("march") << 3 << 2026 << kStDate1 << 3;
    QTest::newRow("over the new year") << 2 << 2027 << QDate(2026, 9, 1) << 6;
    QTest::newRow("before the year") << 12 << 2025 << kStDate1 << 0;
    QTest::newRow("no year start") << 3 << 2026 << QDate() << 1;
  }
  void monthIndex() {
    QFETCH(int, month);
    QFETCH(int, year);
    QFETCH(QDate, stDate1);
    QTEST(MonthIndex(month, year, stDate1), "index");
  }

  // Only the marks of an absence count: present, late, representing the school, with permission
  // and no mark at all do not.
  void absentMarks() {
    for (const char* m : {"0", "S", "C", "B", "P"}) QVERIFY2(IsAbsentMark(QLatin1String(m)), m);
    for (const char* m : {"1", "L", "W", "K", ""}) QVERIFY2(!IsAbsentMark(QLatin1String(m)), m);
  }

  void summaryRates_data() {
    QTest::addColumn<int>("present");
    QTest::addColumn<int>("expected");
    QTest::addColumn<int>("days");
    QTest::addColumn<double>("avrAttd");
    QTest::addColumn<double>("avrStud");
    QTest::addColumn<double>("pctAttd");
    QTest::newRow("620 of 660 over 22 days") << 620 << 660 << 22 << 28.1818 << 30.0 << 93.9394;
    QTest::newRow("no school day") << 0 << 0 << 0 << 0.0 << 0.0 << 0.0;
    QTest::newRow("days but nobody on roll") << 0 << 0 << 20 << 0.0 << 0.0 << 0.0;
  }
  void summaryRates() {
    QFETCH(int, present);
    QFETCH(int, expected);
    QFETCH(int, days);
    const TAttSummary s = TAttSummary::FromTally({expected, present, expected - present}, days, 40);
    QFETCH(double, avrAttd);
    QFETCH(double, avrStud);
    QFETCH(double, pctAttd);
    QVERIFY2(SheetNear(s.AvrAttd, avrAttd), qPrintable(QString::number(s.AvrAttd)));
    QVERIFY2(SheetNear(s.AvrStud, avrStud), qPrintable(QString::number(s.AvrStud)));
    QVERIFY2(SheetNear(s.PctAttd, pctAttd), qPrintable(QString::number(s.PctAttd)));
    QCOMPARE(s.TotSchDays, days + 40);
  }

  void title() {
    QCOMPARE(AttSheetTitle(3, 2026), QStringLiteral("Jadual Kedatangan Murid Bagi Bulan Mac, Tahun 2026"));
    QCOMPARE(AttSheetTitle(12, 2025), QStringLiteral("Jadual Kedatangan Murid Bagi Bulan Disember, Tahun 2025"));
    QCOMPARE(MalayMonthNames().size(), 12);
    QCOMPARE(MalayMonthName(8), QStringLiteral("Ogos"));
    QVERIFY(MalayMonthName(0).isEmpty() && MalayMonthName(13).isEmpty());
  }

  // A month nobody joined or left is counted by its count query; the day walk over the same
  // roll gives the same figures. A month with a transfer is walked: the student counts from the
  // day he came.
  void monthTally() {
    const QDate start(2026, 3, 1), end(2026, 3, 31);
    const QDate work = main().Session.WorkDate;
    const TAttTally byCount = MonthAttendanceTally(db(), QStringLiteral("4A"), start, end, work);
    QCOMPARE(byCount, (TAttTally{660, 620, 40}));
    const TAttTally walked =
        WalkAttendanceDays(db(), QStringLiteral("4A"), start, end, AttendanceRoll(db(), QStringLiteral("4A"), start, true, end), work);
    QCOMPARE(walked, byCount);
    // 16 weekdays from the 10th; his leave on the 12th counts.
    QCOMPARE(MonthAttendanceTally(db(), QStringLiteral("4C"), start, end, work), (TAttTally{16, 15, 1}));
    // In 4B up to the 9th: 6 weekdays, sick on the 5th.
    QCOMPARE(MonthAttendanceTally(db(), QStringLiteral("4B"), start, end, work), (TAttTally{6, 5, 1}));
    // The school year's first month counts from its first day; a month after the year none.
    QCOMPARE(MonthAttendanceTally(db(), QStringLiteral("4A"), QDate(2026, 1, 1), QDate(2026, 1, 31), work), (TAttTally{900, 900, 0}));
    QCOMPARE(MonthAttendanceTally(db(), QStringLiteral("4A"), QDate(2026, 12, 1), QDate(2026, 12, 31), work), (TAttTally{}));
  }

  // The sheet of 4A for March: a line per student with his marks, his absences of the month, of
  // the year before it and in total; the daily totals; January and February as the earlier
  // months; the summary of 620 present of 660 over 22 school days.
  void sheetOfTheMonth() {
    TAttSheetData data(main());
    data.Build({QStringLiteral("4A"), 3, 2026, 30});
    MemDataset& m = *data.Master();
    QCOMPARE(m.RecordCount(), 30);
    QCOMPARE(Column(m, QStringLiteral("SeqNo")).first(), QStringLiteral("1"));
    // S30: late, representing the school and with permission on the 2nd to 4th; the weekends
    // carry the holidays' letters only on the first lines.
    QCOMPARE(Days(m, QStringLiteral("S30")), QStringLiteral(".LWK11..11111..11111..11111..11"));
    QVERIFY(m.Locate(QStringLiteral("STUID"), QStringLiteral("S01")));
    QCOMPARE(m.FieldValue(QStringLiteral("NAME")).toString(), QStringLiteral("Murid S01"));
    QCOMPARE(m.FieldValue(QStringLiteral("SEX")).toString(), QStringLiteral("L"));
    QCOMPARE(m.FieldValue(QStringLiteral("CDesc")).toString(), QStringLiteral("Empat Amanah"));
    QCOMPARE(m.FieldValue(QStringLiteral("TchName")).toString(), QStringLiteral("Cikgu Aminah"));
    QCOMPARE(m.FieldValue(QStringLiteral("PrevMthAbs")).toInt(), 2);
    const int s01 = m.FieldValue(QStringLiteral("CurrMthAbs")).toInt();
    QCOMPARE(m.FieldValue(QStringLiteral("TotalAbs")).toInt(), s01 + 2);
    int sum = 0;
    for (m.First(); !m.Eof(); m.Next()) sum += m.FieldValue(QStringLiteral("CurrMthAbs")).toInt();
    QCOMPARE(sum, 40);

    QCOMPARE(data.MonthTally(), (TAttTally{660, 620, 40}));
    // January from the 2nd (30 days) and February (28 days), 30 students, 2 absences.
    QCOMPARE(data.PrevTally(), (TAttTally{1740, 1738, 2}));
    MemDataset& f = *data.Footer();
    QCOMPARE(Column(f, QStringLiteral("Remark")), (QStringList{QStringLiteral("Jumlah yang tidak hadir"), QStringLiteral("Jumlah kedatangan"),
                                                              QStringLiteral("Jumlah kedatangan yang sepatutnya")}));
    QCOMPARE(Column(f, QStringLiteral("CurrMth")), (QStringList{"40", "620", "660"}));
    QCOMPARE(Column(f, QStringLiteral("PrevMth")), (QStringList{"2", "1738", "1740"}));
    QCOMPARE(Column(f, QStringLiteral("UpToDate")), (QStringList{"42", "2358", "2400"}));
    // A weekday: 30 expected; a Saturday: nobody.
    f.Last();
    QCOMPARE(f.FieldValue(QStringLiteral("D2")).toInt(), 30);
    QCOMPARE(f.FieldValue(QStringLiteral("D7")).toInt(), 0);
    f.First();
    int absentByDay = 0;
    for (int d = 1; d <= 31; ++d) absentByDay += f.FieldValue(QStringLiteral("D") + QString::number(d)).toInt();
    QCOMPARE(absentByDay, 40);

    MemDataset& s = *data.Summary();
    QCOMPARE(s.RecordCount(), 1);
    QVERIFY(SheetNear(s.FieldValue(QStringLiteral("AvrAttd")).toDouble(), 28.18));
    QVERIFY(SheetNear(s.FieldValue(QStringLiteral("AvrStud")).toDouble(), 30));
    QVERIFY(SheetNear(s.FieldValue(QStringLiteral("PctAttd")).toDouble(), 93.94));
    QCOMPARE(s.FieldValue(QStringLiteral("SchDays")).toInt(), 22);
    QCOMPARE(s.FieldValue(QStringLiteral("SchDaysB")).toInt(), 58);
    QCOMPARE(s.FieldValue(QStringLiteral("TotSchDays")).toInt(), 80);
    QCOMPARE(s.FieldValue(QStringLiteral("PrevTotStu")).toInt(), 30);
    QCOMPARE(s.FieldValue(QStringLiteral("CurrTotStuL")).toInt(), 15);
    QCOMPARE(s.FieldValue(QStringLiteral("CurrTotStuP")).toInt(), 15);
    QCOMPARE(s.FieldValue(QStringLiteral("CurrTotStu")).toInt(), 30);
    QCOMPARE(s.FieldValue(QStringLiteral("TotInStu")).toInt(), 0);
    QCOMPARE(s.FieldValue(QStringLiteral("TotOutStu")).toInt(), 0);
  }

  // A holiday's description goes down its day column, one character a line from the first line,
  // over marks and blank lines alike, as far as there are lines.
  void holidaysDownTheirColumn() {
    TAttSheetData data(main());
    data.Build({QStringLiteral("4B"), 3, 2026, 3});
    MemDataset& m = *data.Master();
    QCOMPARE(Column(m, QStringLiteral("D7")), (QStringList{"S", "a", "b"}));
    QCOMPARE(Column(m, QStringLiteral("D8")), (QStringList{"A", "h", "a"}));
    data.Build({QStringLiteral("4A"), 3, 2026, 30});
    QCOMPARE(Column(m, QStringLiteral("D7")).mid(0, 6), (QStringList{"S", "a", "b", "t", "u", ""}));
  }

  // The school year's first month starts at STDATE1: the 1st stays blank, there are no earlier
  // months and no school days before it.
  void firstMonthOfTheYear() {
    TAttSheetData data(main());
    data.Build({QStringLiteral("4A"), 1, 2026, 30});
    QCOMPARE(Days(*data.Master(), QStringLiteral("S05")), QStringLiteral(".111111111111111111111111111111"));
    QCOMPARE(data.PrevTally(), TAttTally{});
    QCOMPARE(data.MonthTally(), (TAttTally{900, 900, 0}));
    QCOMPARE(data.Summary()->FieldValue(QStringLiteral("SchDays")).toInt(), 30);
    QCOMPARE(data.Summary()->FieldValue(QStringLiteral("SchDaysB")).toInt(), 0);
  }

  // The days between semester 1's end (29 May) and semester 2's start (15 June) are the semester
  // break: neither school days before a month nor school days of it, nor walked. Semester 1 holds
  // 148 days less March's 9 weekend days, as many as the report card counts; semester 2 holds 159
  // days up to 20 November. The summary of a class range counts them alike.
  void semesterBreakIsNoSchoolDay_data() {
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("schDays");
    QTest::addColumn<int>("schDaysB");
    QTest::addColumn<QString>("marks");
    QTest::newRow("may, the break's first days") << 5 << 29 << 110 << QStringLiteral("11111111111111111111111111111..");
    QTest::newRow("june, the break's last days") << 6 << 16 << 139 << QStringLiteral("..............1111111111111111.");
    QTest::newRow("july, after the break") << 7 << 31 << 155 << QString(31, u'1');
    QTest::newRow("december, after the year") << 12 << 0 << 298 << QString(31, u'.');
  }
  void semesterBreakIsNoSchoolDay() {
    QFETCH(int, month);
    QFETCH(int, schDays);
    QFETCH(int, schDaysB);
    QFETCH(QString, marks);
    QCOMPARE(CountSchoolDaysSem1(db(), QStringLiteral("4"), kStDate1), 139);
    TAttSheetData data(main());
    data.Build({QStringLiteral("4A"), month, 2026, 30});
    MemDataset& s = *data.Summary();
    QCOMPARE(s.FieldValue(QStringLiteral("SchDays")).toInt(), schDays);
    QCOMPARE(s.FieldValue(QStringLiteral("SchDaysB")).toInt(), schDaysB);
    QCOMPARE(s.FieldValue(QStringLiteral("TotSchDays")).toInt(), schDays + schDaysB);
    QCOMPARE(Days(*data.Master(), QStringLiteral("S05")), marks);
    QCOMPARE(data.MonthTally(), (TAttTally{30 * schDays, 30 * schDays, 0}));

    TAttSheetSumData sum(main());
    sum.Build({QStringLiteral("4A"), QStringLiteral("4A"), month, 2026});
    QCOMPARE(sum.Summary()->FieldValue(QStringLiteral("SchDays")).toInt(), schDays);
    QCOMPARE(sum.Summary()->FieldValue(QStringLiteral("SchDaysB")).toInt(), schDaysB);
  }

  // 32 students and 55 lines: 23 blank lines numbered on from the last seat, with the class.
  void blankLinesUpToTheLineCount() {
    TAttSheetData data(main());
    data.Build({QStringLiteral("5A"), 3, 2026, 55});
    MemDataset& m = *data.Master();
    QCOMPARE(m.RecordCount(), 55);
    const QStringList seq = Column(m, QStringLiteral("SeqNo"));
    QCOMPARE(seq.at(31), QStringLiteral("40"));
    QCOMPARE(seq.at(32), QStringLiteral("41"));
    QCOMPARE(seq.last(), QStringLiteral("63"));
    m.Last();
    QVERIFY(m.FieldValue(QStringLiteral("STUID")).toString().isEmpty());
    QCOMPARE(m.FieldValue(QStringLiteral("CLASS")).toString(), QStringLiteral("5A"));
    QCOMPARE(m.FieldValue(QStringLiteral("CDesc")).toString(), QStringLiteral("5A"));
    // The footer and the summary follow the last line.
    QCOMPARE(Column(*data.Footer(), QStringLiteral("SeqNo")), (QStringList{"63", "63", "63"}));
    QCOMPARE(data.Summary()->FieldValue(QStringLiteral("SeqNo")).toInt(), 63);
    // More students than lines: no blank line.
    data.Build({QStringLiteral("5A"), 3, 2026, 10});
    QCOMPARE(m.RecordCount(), 32);
  }

  // The copy left in 4B lists T1 under his first ID with marks up to the 9th; 4C lists him from
  // the 10th; each class counts its own absences of him.
  void transferBetweenClasses() {
    TAttSheetData data(main());
    data.Build({QStringLiteral("4B"), 3, 2026, 1});
    QCOMPARE(Days(*data.Master(), QStringLiteral("T1")), QStringLiteral("A111S1SA1....SA.....SA.....SA.."));
    QCOMPARE(data.Master()->FieldValue(QStringLiteral("CurrMthAbs")).toInt(), 1);
    QCOMPARE(data.Summary()->FieldValue(QStringLiteral("TotOutStu")).toInt(), 1);
    data.Build({QStringLiteral("4C"), 3, 2026, 1});
    QCOMPARE(Days(*data.Master(), QStringLiteral("T1")), QStringLiteral("A.....SA.11C1SA11111SA11111SA11"));
    QCOMPARE(data.Summary()->FieldValue(QStringLiteral("TotInStu")).toInt(), 1);
    QCOMPARE(data.MonthTally(), (TAttTally{16, 15, 1}));
  }

  // A day without a mark stays blank and counts nowhere, not being an attended day: with
  // ABSINIT = 1 every day without the class's register. A day after the work date is neither
  // shown nor counted, whatever was stored for it.
  void daysWithoutAMark_data() {
    QTest::addColumn<int>("absInit");
    QTest::addColumn<QDate>("workDate");
    QTest::addColumn<QString>("days");
    QTest::addColumn<int>("expected");
    QTest::addColumn<int>("present");
    QTest::addColumn<int>("absent");
    QTest::newRow("registers required") << 1 << QDate(2026, 12, 31) << "A...S.SA.....SA.....SA.....SA.." << 1 << 0 << 1;
    QTest::newRow("up to the work date") << 0 << QDate(2026, 3, 4) << "A111..SA.....SA.....SA.....SA.." << 3 << 3 << 0;
  }
  void daysWithoutAMark() {
    QFETCH(int, absInit);
    QFETCH(QDate, workDate);
    exec(QStringLiteral("UPDATE SysConfig SET AbsInit = ?"), {absInit});
    main().Session.WorkDate = workDate;
    TAttSheetData data(main());
    data.Build({QStringLiteral("4B"), 3, 2026, 1});
    exec(QStringLiteral("UPDATE SysConfig SET AbsInit = 0"));
    main().Session.WorkDate = QDate(2026, 12, 31);
    QTEST(Days(*data.Master(), QStringLiteral("T1")), "days");
    QFETCH(int, expected);
    QFETCH(int, present);
    QFETCH(int, absent);
    QCOMPARE(data.MonthTally(), (TAttTally{expected, present, absent}));
  }

  void classWithNobody() {
    TAttSheetData data(main());
    data.Build({QStringLiteral("6A"), 3, 2026, 55});
    QVERIFY(data.Master()->IsEmpty());
    QVERIFY(data.Footer()->IsEmpty());
    QVERIFY(data.Summary()->IsEmpty());
  }

  // A class's sheet takes a fixed number of statements whatever the size of its class, and reads
  // the rows of its own class: another class's absences add nothing to what it reads. The
  // summary of a class range takes a few statements per class.
  void readsWhatItPrints() {
    if (!FbShim::Active()) QSKIP("the statement counts are taken under the driver");
    TAttSheetData data(main());
    const quint64 executes = FbShim::ExecuteCount(), fetches = FbShim::FetchCount();
    data.Build({QStringLiteral("4A"), 3, 2026, 30});
    const quint64 statements = FbShim::ExecuteCount() - executes, rows = FbShim::FetchCount() - fetches;
    QVERIFY2(statements <= 20, qPrintable(QString::number(statements)));
    QCOMPARE(data.MonthTally(), (TAttTally{660, 620, 40}));
    // 5A's registers of March, with an absence of each of its 32 students every school day.
    for (QDate d(2026, 3, 2); d.month() == 3; d = d.addDays(1)) {
      if (d.dayOfWeek() >= 6) continue;
      exec(QStringLiteral("INSERT INTO Absent (Class, AbsDate) VALUES ('5A', ?)"), {d});
      for (int i = 1; i <= 32; ++i)
        exec(QStringLiteral("INSERT INTO AbsentD (Class, AbsDate, ItemNo, StuID, AbsType) VALUES ('5A', ?, ?, ?, 'S')"),
             {d, i, QStringLiteral("F%1").arg(i, 2, 10, QChar(u'0'))});
    }
    const quint64 fetchesAgain = FbShim::FetchCount();
    data.Build({QStringLiteral("4A"), 3, 2026, 30});
    const quint64 rowsAgain = FbShim::FetchCount() - fetchesAgain;
    exec(QStringLiteral("DELETE FROM AbsentD WHERE Class = '5A'"));
    exec(QStringLiteral("DELETE FROM Absent WHERE Class = '5A'"));
    QCOMPARE(rowsAgain, rows);
    QCOMPARE(data.MonthTally(), (TAttTally{660, 620, 40}));

    TAttSheetSumData sum(main());
    const quint64 before = FbShim::ExecuteCount();
    sum.Build({QStringLiteral("4A"), QStringLiteral("4Z"), 3, 2026});
    const quint64 summary = FbShim::ExecuteCount() - before;
    QCOMPARE(sum.Summary()->RecordCount(), 3);
    QVERIFY2(summary <= 4 + 3 * 4, qPrintable(QString::number(summary)));
  }

  // One line per class of the range that has students, with the sheet's summary figures.
  void summaryOfAClassRange() {
    TAttSheetSumData data(main());
    data.Build({QStringLiteral("4A"), QStringLiteral("4Z"), 3, 2026});
    MemDataset& s = *data.Summary();
    QCOMPARE(Column(s, QStringLiteral("Class")), (QStringList{"4A", "4B", "4C"}));
    s.First();
    QVERIFY(SheetNear(s.FieldValue(QStringLiteral("AvrAttd")).toDouble(), 28.18));
    QVERIFY(SheetNear(s.FieldValue(QStringLiteral("PctAttd")).toDouble(), 93.94));
    QCOMPARE(s.FieldValue(QStringLiteral("SchDays")).toInt(), 22);
    QCOMPARE(s.FieldValue(QStringLiteral("SchDaysB")).toInt(), 58);
    s.Last();
    QCOMPARE(s.FieldValue(QStringLiteral("TotInStu")).toInt(), 1);
    QVERIFY(SheetNear(s.FieldValue(QStringLiteral("AvrStud")).toDouble(), 16.0 / 22));
    try {
      data.Build({QStringLiteral("5A"), QStringLiteral("4A"), 3, 2026});
      QFAIL("a reversed range was accepted");
    } catch (const EQuorvelError& e) {
      QCOMPARE(e.Message(), QStringLiteral("Invalid Range For Class"));
    }
    QVERIFY(s.IsEmpty());
  }

  // M1 moved from 4B to 5B in mid-March with his class changed and no transfer copy: 5B lists him
  // all month, and an absence the clerk recorded under 4B before the move counts on 5B's sheet
  // and summary as much as the one recorded under 5B. 5B keeps no holidays: every March day is a
  // school day. The class's own count of absences (the student's line) holds only 5B's.
  void absenceRecordedUnderAnotherClass() {
    student(QStringLiteral("M1"), QStringLiteral("5B"), 1, QStringLiteral("M"), QDate(2025, 1, 2));
    absent(QStringLiteral("4B"), QDate(2026, 3, 3), QStringLiteral("M1"), QStringLiteral("S"));
    absent(QStringLiteral("5B"), QDate(2026, 3, 17), QStringLiteral("M1"), QStringLiteral("C"));
    TAttSheetData data(main());
    data.Build({QStringLiteral("5B"), 3, 2026, 1});
    TAttSheetSumData sum(main());
    sum.Build({QStringLiteral("5B"), QStringLiteral("5B"), 3, 2026});
    exec(QStringLiteral("DELETE FROM AbsentD WHERE StuID = 'M1'"));
    exec(QStringLiteral("DELETE FROM Absent WHERE Class = '5B' OR (Class = '4B' AND AbsDate = ?)"), {QDate(2026, 3, 3)});
    exec(QStringLiteral("DELETE FROM Student WHERE Code = 'M1'"));
    QCOMPARE(Days(*data.Master(), QStringLiteral("M1")), QStringLiteral("11S1111111111111C11111111111111"));
    QCOMPARE(data.Master()->FieldValue(QStringLiteral("CurrMthAbs")).toInt(), 1);
    QCOMPARE(data.MonthTally(), (TAttTally{31, 29, 2}));
    QCOMPARE(sum.Summary()->RecordCount(), 1);
    QVERIFY(SheetNear(sum.Summary()->FieldValue(QStringLiteral("PctAttd")).toDouble(), 29.0 / 31 * 100));
    QVERIFY(SheetNear(sum.Summary()->FieldValue(QStringLiteral("AvrAttd")).toDouble(), 29.0 / 31));
  }

  // A class's absences are read by its students' IDs in the order the database compares them (by
  // code point, not by UTF-16 unit: a fullwidth letter before an emoji), whichever class
  // recorded them.
  void absencesReadByIdsInTheDatabasesOrder() {
    const QStringList ids{QStringLiteral("b1"), QStringLiteral("B2"), QString::fromUtf8("\xEF\xBC\xA1" "3"),
                          QString::fromUtf8("\xF0\x9F\x98\x80" "4")};
    for (int i = 0; i < ids.size(); ++i) {
      student(ids[i], QStringLiteral("6A"), i + 1, QStringLiteral("F"), QDate(2025, 1, 2));
      absent(i % 2 ? QStringLiteral("6A") : QStringLiteral("4B"), QDate(2026, 3, 2 + i), ids[i], QStringLiteral("S"));
    }
    TAttSheetData data(main());
    data.Build({QStringLiteral("6A"), 3, 2026, 1});
    for (const QString& id : ids) exec(QStringLiteral("DELETE FROM AbsentD WHERE StuID = ?"), {id});
    exec(QStringLiteral("DELETE FROM Absent WHERE Class = '6A' OR (Class = '4B' AND AbsDate IN (?, ?))"),
         {QDate(2026, 3, 2), QDate(2026, 3, 4)});
    exec(QStringLiteral("DELETE FROM Student WHERE Class = '6A'"));
    for (int i = 0; i < ids.size(); ++i) {
      QString days(31, u'1');
      days[1 + i] = u'S';  // absent on 2 + i March
      QCOMPARE(Days(*data.Master(), ids[i]), days);
    }
    QCOMPARE(data.MonthTally(), (TAttTally{4 * 31, 4 * 31 - 4, 4}));
  }
};

QV_REGISTER_TEST(tst_AttSheetData)
#include "tst_AttSheetData.moc"
