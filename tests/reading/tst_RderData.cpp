// The reading-partner data: the mark of a session row (the smaller of the activity's marks and
// the listener figure, times the sessions; empty values and unknown activities count 0), marks
// per month of a year, per school year with earlier years' marks and the award on the marks
// ranges, per standard and month of a half-year, and the six-year awards per student and class.
#include <QTest>

#include "platform/data/Dataset.h"
#include "reading/RderData.h"
#include "tests/reading/ReadingTestSupport.h"
#include "tests/reading/RderTestSupport.h"
#include "tests/support/TestRegistry.h"

using readrep::Fixture;
using readrep::FieldRows;

class tst_RderData : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void sessionMarks() {
    READ_SCHOOL(school, "rdermark.fdb");
    const Fixture f{main};
    const rder::Records r{f};
    r.clear();
    r.activity(QStringLiteral("01"), 5);
    r.activity(QStringLiteral("02"), QVariant(QMetaType(QMetaType::Int)));
    struct Case {
      const char* stu;
      const char* activity;
      QVariant listener, numSess;
      int mark;
    };
    const Case cases[] = {
        {"S01", "01", 3, 2, 6},          // listener below the marks
        {"S02", "01", 8, 2, 10},         // marks below the listener
        {"S03", "01", QVariant(), 2, 0}, // empty listener
        {"S04", "01", 4, QVariant(), 0}, // empty sessions
        {"S05", "02", 4, 2, 0},          // activity without marks
        {"S11", "99", 4, 2, 0},          // activity not on file
    };
    for (const Case& c : cases) r.session(QLatin1String(c.stu), QDate(2024, 5, 2), QLatin1String(c.activity), c.listener, c.numSess);
    const TReaderMarks marks(*main.db);
    const QMap<QString, int> by = marks.ByStudent(QStringLiteral("Doc_Date=?"), {QDate(2024, 5, 2)});
    for (const Case& c : cases) QCOMPARE(by.value(QLatin1String(c.stu), -1), c.mark);
    QCOMPARE(marks.Sum(QStringLiteral("StuID IN ('S01', 'S02')"), {}), 16);
  }

  void marksPerMonth() {
    READ_SCHOOL(school, "rderstu.fdb");
    const Fixture f{main};
    const rder::Records r{f};
    r.clear();
    f.def(QStringLiteral("3"));
    r.activity(QStringLiteral("01"), 5);
    r.session(QStringLiteral("S01"), QDate(2024, 1, 31), QStringLiteral("01"), 5, 1);   // last day of January
    r.session(QStringLiteral("S01"), QDate(2024, 2, 1), QStringLiteral("01"), 2, 3);    // 6 in February
    r.session(QStringLiteral("S01"), QDate(2024, 12, 31), QStringLiteral("01"), 5, 2);  // 10 on the year's last day
    r.session(QStringLiteral("S01"), QDate(2023, 12, 31), QStringLiteral("01"), 5, 9);  // another year
    r.session(QStringLiteral("S02"), QDate(2024, 2, 10), QStringLiteral("01"), 1, 1, QStringLiteral("2A"));  // any class
    TRderStuData data;
    QVERIFY(data.Build(*main.db, {2024, QStringLiteral("3A")}));
    MemDataset& t = *data.Master();
    QCOMPARE(FieldRows(t, {"Standard", "Class", "CDesc", "ItemNo", "StuName", "Sex", "Mark1", "Mark2", "Mark3", "Mark12", "Total"}),
             (QStringList{"3:3A:Tiga Amanah:1:Aminah:P:5:6:0:10:21", "3:3A:Tiga Amanah:2:Bala:L:0:1:0:0:1",
                          "3:3A:Tiga Amanah:3:Chong:L:0:0:0:0:0"}));
    // No current student: nothing to print; a standard without settings: no rows.
    QVERIFY(!data.Build(*main.db, {2024, QStringLiteral("9Z")}));
    f.exec(QStringLiteral("DELETE FROM NilamDef"));
    QVERIFY(data.Build(*main.db, {2024, QStringLiteral("3A")}));
    QVERIFY(t.IsEmpty());
  }

  void sixSchoolYears() {
    READ_SCHOOL(school, "rderyr.fdb");
    const Fixture f{main};
    const rder::Records r{f};
    r.clear();
    f.exec(QStringLiteral("DELETE FROM ReadBkH"));
    f.exec(QStringLiteral("DELETE FROM NilamRew"));
    f.def(QStringLiteral("3"));
    r.activity(QStringLiteral("01"), 5);
    // Standard 3 in 2025: the school years 2023 to 2028.
    r.yearMarks(QStringLiteral("S01"), 2023, 7);
    r.session(QStringLiteral("S01"), QDate(2023, 12, 31), QStringLiteral("01"), 5, 1);  // a row still dated in 2023
    r.yearMarks(QStringLiteral("S01"), 2024, 4);
    r.session(QStringLiteral("S01"), QDate(2025, 1, 1), QStringLiteral("01"), 5, 2);
    r.yearMarks(QStringLiteral("S01"), 2022, 50);  // before standard 1
    // A total on both GANGSA's upper end and PERAK's lower end is GANGSA.
    r.band(QStringLiteral("3"), QStringLiteral("1"), 1, 26);
    r.band(QStringLiteral("3"), QStringLiteral("2"), 26, 40);
    TRkYrData data;
    QVERIFY(data.Build(*main.db, {2025, QStringLiteral("3A")}));
    MemDataset& t = *data.Master();
    QCOMPARE(FieldRows(t, {"ItemNo", "Column1", "Column3", "Column6", "Year1", "Year2", "Year3", "Year4", "Year5", "Year6", "Total", "Reward"}),
             (QStringList{"1:2023:2025:2028:12:4:10:0:0:0:26:GANGSA", "2:2023:2025:2028:0:0:0:0:0:0:0:",
                          "3:2023:2025:2028:0:0:0:0:0:0:0:"}));
    QVERIFY(!data.Build(*main.db, {2025, QStringLiteral("9Z")}));
    f.exec(QStringLiteral("DELETE FROM NilamDef"));
    QVERIFY(data.Build(*main.db, {2025, QStringLiteral("3A")}));
    QVERIFY(t.IsEmpty());
  }

  void perStandard() {
    READ_SCHOOL(school, "rderstd.fdb");
    const Fixture f{main};
    const rder::Records r{f};
    r.clear();
    f.exec(QStringLiteral("DELETE FROM Book"));
    for (const char* s : {"1", "2", "3"}) f.def(QLatin1String(s));
    f.stu(QStringLiteral("S21"), QStringLiteral("1A"), 1);
    f.book(QStringLiteral("B1"), QStringLiteral("M"), true, 10);
    f.book(QStringLiteral("B2"), QStringLiteral("M"), true, 10);
    f.book(QStringLiteral("B3"), QStringLiteral("M"), true, 10, -1);  // written off
    r.activity(QStringLiteral("01"), 5);
    r.session(QStringLiteral("S01"), QDate(2024, 7, 1), QStringLiteral("01"), 5, 2);                       // July, 3A
    r.session(QStringLiteral("S02"), QDate(2024, 12, 31), QStringLiteral("01"), 5, 1);                     // December, 3A
    r.session(QStringLiteral("S01"), QDate(2024, 7, 31), QStringLiteral("01"), 5, 1, QStringLiteral("2A")); // entered for 2A
    r.session(QStringLiteral("S04"), QDate(2024, 7, 2), QStringLiteral("01"), 5, 4);                       // has left
    r.session(QStringLiteral("S21"), QDate(2024, 6, 30), QStringLiteral("01"), 5, 4, QStringLiteral("1A")); // first half
    TRderStdData data;
    data.Build(*main.db, {2024, QStringLiteral("7-12"), {}});
    MemDataset& t = *data.Master();
    QCOMPARE(data.MonthNames.first(), QStringLiteral("Julai"));
    QCOMPARE(data.MonthNames.last(), QStringLiteral("Disember"));
    QCOMPARE(FieldRows(t, {"Standard", "TotStu", "Mark1", "Mark2", "Mark6", "Total", "Averg"}),
             (QStringList{"1:1:0:0:0:0:0", "2:0:5:0:0:5:", "3:4:10:0:5:15:3.75"}));
    QCOMPARE(data.TotalBk, 2);
    QCOMPARE(data.TotalStu, 5);
    QCOMPARE(data.BkFrac, 0.4);
    data.Build(*main.db, {2024, QStringLiteral("1-6"), {}});
    QCOMPARE(FieldRows(t, {"Standard", "Mark6"}), (QStringList{"1:20", "2:0", "3:0"}));
    // A school without current students: no books per student.
    f.exec(QStringLiteral("DELETE FROM Student"));
    data.Build(*main.db, {2024, QStringLiteral("1-6"), {}});
    QCOMPARE(data.TotalStu, 0);
    QCOMPARE(data.BkFrac, 0.0);
  }

  void rewards() {
    READ_SCHOOL(school, "rderrw.fdb");
    const Fixture f{main};
    const rder::Records r{f};
    r.clear();
    f.exec(QStringLiteral("DELETE FROM ReadBkH"));
    f.exec(QStringLiteral("DELETE FROM NilamRew"));
    f.def(QStringLiteral("3"));
    f.cls(QStringLiteral("4A"), QStringLiteral("4"), 1);  // no settings: passed over
    f.cls(QStringLiteral("5A"), QStringLiteral("3"), 9, 1);  // closed
    f.stu(QStringLiteral("S41"), QStringLiteral("4A"), 1);
    r.band(QStringLiteral("3"), QStringLiteral("1"), 1, 10);
    r.band(QStringLiteral("3"), QStringLiteral("2"), 10, 20);
    r.band(QStringLiteral("3"), QStringLiteral("3"), 21, 30);
    r.band(QStringLiteral("3"), QStringLiteral("4"), 31, 99);
    r.activity(QStringLiteral("01"), 5);
    // Until March 2025: from January 2020 to 31 March 2025.
    r.session(QStringLiteral("S01"), QDate(2020, 1, 1), QStringLiteral("01"), 5, 2);
    r.session(QStringLiteral("S01"), QDate(2025, 3, 31), QStringLiteral("01"), 3, 1);
    r.session(QStringLiteral("S01"), QDate(2019, 12, 31), QStringLiteral("01"), 5, 5);
    r.session(QStringLiteral("S01"), QDate(2025, 4, 1), QStringLiteral("01"), 5, 5);
    r.yearMarks(QStringLiteral("S02"), 2019, 5);  // every earlier year counts
    r.yearMarks(QStringLiteral("S02"), 2024, 5);
    r.yearMarks(QStringLiteral("S03"), 2024, 0);
    r.session(QStringLiteral("S03"), QDate(2024, 5, 5), QStringLiteral("01"), QVariant(), 1);  // a reader with 0 marks
    r.session(QStringLiteral("S04"), QDate(2024, 5, 5), QStringLiteral("01"), 5, 5);           // has left
    r.session(QStringLiteral("S11"), QDate(2024, 6, 1), QStringLiteral("01"), 5, 7, QStringLiteral("3B"));
    r.session(QStringLiteral("S41"), QDate(2024, 6, 1), QStringLiteral("01"), 5, 7, QStringLiteral("4A"));

    TRkRwCriteria c{QStringLiteral("3A"), QStringLiteral("5A"), 2025, 3, 0, false};
    TRkRwStuData stu;
    QVERIFY(stu.Build(*main.db, c));
    MemDataset& s = *stu.Master();
    QCOMPARE(FieldRows(s, {"Standard", "Class", "StuID", "StuName", "Sex", "BCert", "TotalMk", "Reward"}),
             (QStringList{"3:3B:S11:Farid:L::35:NILAM", "3:3A:S01:Aminah:P::13:PERAK", "3:3A:S02:Bala:L::10:GANGSA",
                          "3:3A:S03:Chong:L::0:-"}));
    c.Order = 1;
    QVERIFY(stu.Build(*main.db, c));
    QCOMPARE(FieldRows(s, {"StuID"}), (QStringList{"S01", "S02", "S03", "S11"}));
    c.Order = 2;
    c.QualifyOnly = true;
    QVERIFY(stu.Build(*main.db, c));
    QCOMPARE(FieldRows(s, {"StuID"}), (QStringList{"S01", "S02", "S11"}));
    // Nobody reaches a range: an empty report.
    f.exec(QStringLiteral("UPDATE NilamRew SET RFrom = 500, RTo = 600"));
    QVERIFY(stu.Build(*main.db, c));
    QVERIFY(s.IsEmpty());
    f.exec(QStringLiteral("DELETE FROM NilamRew"));
    r.band(QStringLiteral("3"), QStringLiteral("1"), 1, 10);
    r.band(QStringLiteral("3"), QStringLiteral("2"), 10, 20);
    r.band(QStringLiteral("3"), QStringLiteral("3"), 21, 30);
    r.band(QStringLiteral("3"), QStringLiteral("4"), 31, 99);

    TRkRwStdData std;
    QVERIFY(std.Build(*main.db, c));
    QCOMPARE(FieldRows(*std.Master(), {"Standard", "Class", "CDesc", "TotalG", "TotalP", "TotalE", "TotalN", "TotalStu", "TotalNlm"}),
             (QStringList{"3:3A:Tiga Amanah:1:1:0:0:3:3", "3:3B:Tiga Bestari:0:0:0:1:1:1"}));
    QCOMPARE(std.TotalStu, 4);
    QCOMPARE(std.TotalNlm, 4);
    QCOMPARE(std.EndDate, QDate(2025, 3, 31));
    QCOMPARE(RkRwYearText(c), QStringLiteral("3/2025"));
    // No open class in the range: nothing to print.
    c.FromClass = c.ToClass = QStringLiteral("5A");
    QVERIFY(!std.Build(*main.db, c));
    QVERIFY(!stu.Build(*main.db, c));
  }
};
QV_REGISTER_TEST(tst_RderData)
#include "tst_RderData.moc"
