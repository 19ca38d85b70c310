// The school calendar, counts, marks and statistics on a real database with the school's tables.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "framework/DBStructureEngine.h"
#include "platform/widgets/MsgDlg.h"
#include "framework/SysMems.h"
#include "framework/kvCalendar.h"
#include "framework/kvMarkFuc.h"
#include "framework/kvSchema.h"
#include "framework/kvStdStat.h"
#include "platform/data/Dataset.h"
#include "platform/data/SqlDataset.h"
#include "tests/support/FbTestDb.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/TestRegistry.h"
#include "tests/support/TestSupport.h"

namespace {
// Builds each named table from the schema's own definition, so a test works on the real columns. A
// failed check returns from this helper only, and the calling test carries on after the call.
void CreateTables(DbConnection& db, const QStringList& names) {
  for (const QString& n : names) {
    // An unknown name comes back as a null pointer, which must be ruled out before it is
    // dereferenced below.
    const TSchemaTable* t = FindSchemaTable(n);
    QVERIFY2(t, qPrintable(n));
    try {
      // The catch turns an engine error into a test failure that shows the engine's own message.
      CreateTableFromStructure(*MakeTableDef(*t), db);
    } catch (const EQuorvelError& e) {
      QFAIL(qPrintable(e.Message()));
    }
  }
}

// A detail-mark dataset in memory: (StuID, Subject, TestNo) -> Mark, Grade.
std::unique_ptr<Dataset> Marks(const QList<std::tuple<QString, QString, int, QVariant, QString>>& rows) {
  // The caller owns the dataset and gets it open. Field order must match the tuple order, because
  // rows are appended by position.
  auto ds = std::make_unique<Dataset>();
  ds->AddField("StuID", FieldType::String, 10);
  ds->AddField("Subject", FieldType::String, 6);
  ds->AddField("TestNo", FieldType::Integer);
  ds->AddField("Mark", FieldType::Float);
  ds->AddField("Grade", FieldType::String, 1);
  ds->Open();
  for (const auto& [stu, subj, test, mark, grade] : rows) ds->AppendRecord({stu, subj, test, mark, grade});
  return ds;
}

// Builds a DefTest mask from bit numbers: Bits({0, 1, 3}) is 1 + 2 + 8 = 11. Each period has six
// bits, one per test: 0 to 5 for semester 1, 6 to 11 for semester 2, 12 to 17 for the year. Test 4
// of semester 2 is therefore bit 6 + 3.
int Bits(std::initializer_list<int> bits) {
  int v = 0;
  for (int b : bits) v |= 1 << b;
  return v;
}
}  // namespace

// Tests with a matching _data function run once per row it adds; for the database tests AddDbModes
// supplies those rows. Every run starts with a new message recorder, so checks on msgs->Texts see
// only messages of that run.
class TestSchoolFuc : public QObject {
  Q_OBJECT
  std::optional<qvtest::MessageRecorder> msgs;

 private Q_SLOTS:
  // Qt Test calls this before each test function and each data row, and calls cleanup afterwards,
  // also when the test failed.
  void init() { msgs.emplace(); }
  void cleanup() { msgs.reset(); }

  void calendar_data() { qvtest::AddDbModes(); }
  void calendar() {
    QV_TEST_DB(tdb);
    // Semester 1 runs from January 2 to May 31, which is 150 days with both ends counted. Two
    // holidays leave 148 school days, and two counted absences leave 146 days present. Weekends
    // are not taken off; only Holiday rows of the same standard are. A starting date before the
    // semester is moved up to its first day, which is why December 1 still gives 28 days for
    // January. On November 17, the last day of semester 2, exactly one day is left.
    QV_GUARD({
    auto db = tdb->Connect();
    CreateTables(*db, {"SysConfig", "Holiday", "AbsentD", "Absent"});
    db->ExecuteNonQuery("INSERT INTO SysConfig (StDate1, EnDate1, StDate2, EnDate2, AbsInit) VALUES (?,?,?,?,?)",
                        {QDate(2017, 1, 2), QDate(2017, 5, 31), QDate(2017, 6, 12), QDate(2017, 11, 17), 0});
    for (QDate d : {QDate(2017, 1, 28), QDate(2017, 1, 29), QDate(2017, 6, 25)})
      db->ExecuteNonQuery("INSERT INTO Holiday (Standard, HDate, DateDesc) VALUES ('4', ?, 'Cuti')", {d});
    // Three absences, one of them of type "L": two count.
    const QList<std::pair<QDate, QString>> abs{{QDate(2017, 2, 1), "S"}, {QDate(2017, 2, 2), "L"}, {QDate(2017, 2, 3), "P"}};
    for (const auto& [d, t] : abs) db->ExecuteNonQuery("INSERT INTO AbsentD (Class, StuID, AbsDate, AbsType) VALUES ('4A', 'S1', ?, ?)", {d, t});

    QVERIFY(IsHoliday(*db, "4", QDate(2017, 1, 28)));
    QVERIFY(!IsHoliday(*db, "5", QDate(2017, 1, 28)));
    QCOMPARE(CountHolidays(*db, "4", QDate(2017, 1, 1), QDate(2017, 12, 31)), 3);
    QCOMPARE(CountAbsentDays(*db, "S1", QDate(2017, 1, 1), QDate(2017, 12, 31)), 2);
    // January 2..31 is 30 days, two of them holidays.
    QCOMPARE(CountSchoolDays(*db, "4", QDate(2016, 12, 1), QDate(2017, 1, 31)), 28);
    const int sem1 = int(QDate(2017, 1, 2).daysTo(QDate(2017, 5, 31))) + 1 - 2;
    QCOMPARE(CountSchoolDaysSem1(*db, "4", QDate(2016, 1, 1)), sem1);
    QCOMPARE(CountSchoolDaysSem1(*db, "4", QDate(2017, 6, 1)), 0);
    int days = -1;
    QCOMPARE(CountPresentDaysSem1(*db, "4", "S1", days, QDate(2017, 1, 1)), sem1 - 2);
    QCOMPARE(days, sem1);
    QCOMPARE(CountPresentDaysSem1(*db, "4", "S1", days, QDate(2017, 7, 1)), 0);
    QCOMPARE(days, 0);
    // Semester 2 from a date past its end is 0, never negative.
    QCOMPARE(CountSchoolDaysSem2(*db, "4", QDate(2017, 11, 20)), 0);
    QCOMPARE(CountSchoolDaysSem2(*db, "4", QDate(2017, 11, 17)), 1);
    QCOMPARE(CountPresentDaysSem2(*db, "4", "S1", days, QDate(2017, 12, 1)), 0);

    // The counter that reads the calendar once answers as the functions do, for every student,
    // standard and starting date: before, inside and after each semester, on a holiday, on an
    // absence, and with no date.
    db->ExecuteNonQuery("INSERT INTO AbsentD (Class, StuID, AbsDate, AbsType) VALUES ('4A', 'S2', ?, 'S')", {QDate(2017, 7, 3)});
    db->ExecuteNonQuery("INSERT INTO AbsentD (Class, StuID, AbsDate, AbsType) VALUES ('4B', 'S2', ?, 'K')", {QDate(2017, 7, 4)});
    TAttendanceCounter counter(*db);
    for (const char* standard : {"4", "5"})
      for (const char* stu : {"S1", "S2", "S9"})
        for (const QDate& from : {QDate(), QDate(2016, 12, 1), QDate(2017, 1, 2), QDate(2017, 1, 28), QDate(2017, 2, 2),
                                  QDate(2017, 5, 31), QDate(2017, 6, 1), QDate(2017, 6, 25), QDate(2017, 7, 4),
                                  QDate(2017, 11, 17), QDate(2017, 12, 1)}) {
          // Different starting values, so a function that fails to set its day count shows up in
          // the comparison.
          int want = -1, got = -2;
          // Names the failing combination in the test output, for example "4 S1 2017-01-28". With
          // no date the last part is empty.
          const QByteArray at = QByteArray(standard) + ' ' + stu + ' ' + from.toString(Qt::ISODate).toLatin1();
          // Both calls also fill in their day counts, so this must come before the comparison of
          // got and want. The counter was built after the S2 absences were inserted, so both sides
          // work from the same rows.
          QVERIFY2(counter.PresentDaysSem1(standard, stu, got, from) == CountPresentDaysSem1(*db, standard, stu, want, from), at);
          QVERIFY2(got == want, at);
          QVERIFY2(counter.PresentDaysSem2(standard, stu, got, from) == CountPresentDaysSem2(*db, standard, stu, want, from), at);
          QVERIFY2(got == want, at);
        }
    });
  }

  // The mark for a day depends on the absence rows, the work date in SysMem and the AbsInit
  // setting, and the test changes these in turn.
  void attendanceMark_data() { qvtest::AddDbModes(); }
  void attendanceMark() {
    QV_TEST_DB(tdb);
    // An absence row gives its own type, "S". Without one, a day up to the work date of March 15
    // gives "1" while AbsInit is 0. With AbsInit at 1 the class also needs an Absent row for that
    // day: March 1 has one and gives "1", March 2 has none and gives an empty mark. SysMem points
    // at a local object here, so it has to be cleared before that object goes out of scope.
    QV_GUARD({
    auto db = tdb->Connect();
    CreateTables(*db, {"SysConfig", "AbsentD", "Absent"});
    TSysMem mem(nullptr, [](const QString&) { return QDir::tempPath(); });
    mem.WorkDate = QDate(2017, 3, 15);
    SysMem = &mem;
    db->ExecuteNonQuery("INSERT INTO SysConfig (AbsInit) VALUES (0)");
    db->ExecuteNonQuery("INSERT INTO Absent (Class, AbsDate) VALUES ('4A', ?)", {QDate(2017, 3, 1)});
    db->ExecuteNonQuery("INSERT INTO AbsentD (Class, StuID, AbsDate, AbsType) VALUES ('4A', 'S1', ?, 'S')", {QDate(2017, 3, 1)});
    QCOMPARE(GetAttendanceMark(*db, "4A", "S1", QDate(2017, 3, 1)), QString("S"));
    QCOMPARE(GetAttendanceMark(*db, "4A", "S2", QDate(2017, 3, 2)), QString("1"));  // past, no register needed
    QCOMPARE(GetAttendanceMark(*db, "4A", "S2", QDate(2017, 3, 16)), QString());   // after the work date
    db->ExecuteNonQuery("UPDATE SysConfig SET AbsInit=1");
    QCOMPARE(GetAttendanceMark(*db, "4A", "S2", QDate(2017, 3, 2)), QString());    // no register that day
    QCOMPARE(GetAttendanceMark(*db, "4A", "S2", QDate(2017, 3, 1)), QString("1"));
    SysMem = nullptr;
    });
  }

  // A "!" in the next column means that the call must throw; it is not a code to compare with.
  void incrementCode_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("next");
    QTest::newRow("carry") << "S0099" << 1 << "S0100";
    // The carry passes over letters: 9 + 1 leaves 0 and carries past the B, so the 1 becomes 2.
    QTest::newRow("digits apart") << "A1B9" << 1 << "A2B0";
    QTest::newRow("step") << "T001" << 5 << "T006";
    // The carry has no digit left to go to. The code is refused and does not grow to K100.
    QTest::newRow("past the last code") << "K99" << 1 << "!";
    QTest::newRow("no digits") << "ABC" << 1 << "!";
  }
  void incrementCode() {
    QFETCH(QString, code);
    QFETCH(int, step);
    QFETCH(QString, next);
    if (next == "!")
      QVERIFY_THROWS_EXCEPTION(EQuorvelError, IncrementCode(code, step));
    else
      QCOMPARE(IncrementCode(code, step), next);
  }

  void smallFunctions() {
    // An empty code does not throw like a code without digits: it returns an empty string and
    // shows a message.
    QCOMPARE(IncrementCode("", 1), QString());
    QCOMPARE(msgs->Texts, QStringList{"No Value to Increase !"});
    QCOMPARE(CodeToFileName("2017/A\\12"), QString("2017-A-12"));
    // An excess as small as 0.000000001 is taken as floating-point noise and not rounded up, while
    // 2.341 goes to 2.35. For a negative number, up means towards zero, so -2.341 gives -2.34.
    QCOMPARE(RoundUpDecimals(2.340000001, 2), 2.34);
    QCOMPARE(RoundUpDecimals(2.341, 2), 2.35);
    QCOMPARE(RoundUpDecimals(-2.341, 2), -2.34);
    auto split = [](const QString& s) { QStringList l; SplitToList(s, ',', l); return l; };
    // Empty parts in front or in the middle are dropped, and a single comma at the end adds
    // nothing. Only the doubled comma at the end of "a,," leaves one empty entry.
    QCOMPARE(split("a,,b"), (QStringList{"a", "b"}));
    QCOMPARE(split("a,,"), (QStringList{"a", ""}));
    QCOMPARE(split(",a"), (QStringList{"a"}));
    QCOMPARE(split("a,"), (QStringList{"a"}));
    // A table or field name cannot be bound as an SQL parameter, so text that is more than a plain
    // name has to be refused with an exception.
    QVERIFY_THROWS_EXCEPTION(EQuorvelError, CheckIdentifier("Student; DROP TABLE x"));
  }

  void duplicateKeyAndFilter() {
    auto ds = Marks({{"S1", "BM", 1, 60, "C"}, {"O'Neil", "BI", 2, 70, "B"}});
    // The key values passed to CheckDuplicateKey follow the order of these index fields.
    ds->SetIndexFieldNames("StuID;Subject;TestNo");
    QVERIFY(CheckDuplicateKey(*ds, {"S1", "BM", 1}));
    QCOMPARE(msgs->Texts, QStringList{"Record Already Exist !"});
    // The test number alone differs, which shows that the whole key is compared and not just the
    // student and subject.
    QVERIFY(!CheckDuplicateKey(*ds, {"S1", "BM", 2}));
    ds->Close();
    QVERIFY(!CheckDuplicateKey(*ds, {"S9", "BM", 1}));
    QVERIFY(!ds->Active());  // left closed as it was
    ds->Open();
    // The row is added again after the reopening. The count of 1 below relies on the first O'Neil
    // row not having survived Close.
    ds->AppendRecord({"O'Neil", "BI", 2, 70, "B"});
    // The apostrophe would end a quoted value early if the filter did not escape it.
    FilterTableByValue(*ds, "StuID", "O'Neil");
    QCOMPARE(ds->RecordCount(), 1);
    QCOMPARE(ds->FieldValue("Subject").toString(), QString("BI"));
  }

  void entryDate() {
    const QDate work(2017, 3, 15);
    // The work date itself is the latest date allowed. An exception here would fail the test.
    RequireEntryDate(work, work);
    QStringList refused;
    // One day too late, then a null date. Each must throw, or the list of refusals compared below
    // comes out too short.
    for (const QDate& d : {QDate(2017, 3, 16), QDate()}) {
      try {
        RequireEntryDate(d, work);
      } catch (const EQuorvelError& e) {
        refused << e.Message();
      }
    }
    QCOMPARE(refused, (QStringList{"Forward Date Not Allowed !", "Invalid Date !"}));
    QVERIFY(msgs->Texts.isEmpty());  // it shows nothing itself
  }

  // Only lock files held by a running program count: a crashed program's leftover does not.
  void connectedUsers() {
    QTemporaryDir dir;
    // The lambda hides the system call's name, hence ::open inside it. The file is created if
    // missing, and the caller must close the descriptor.
    auto open = [&](const QString& name) { return ::open(QFile::encodeName(dir.filePath(name)).constData(), O_CREAT | O_RDWR, 0600); };
    // A flock lock belongs to the opened file and not to the process. A second open of the same
    // file in this process therefore meets the lock, and one test can play several users.
    const int mine = open("ADMIN.$$$");
    QCOMPARE(::flock(mine, LOCK_EX | LOCK_NB), 0);
    ::close(open("CRASHED.$$$"));  // left behind, nobody holds it
    // LockAll is held just like a user's file but is not a user, so the count below is 1 and not
    // 2.
    const int all = open("LockAll.$$$");
    ::flock(all, LOCK_EX | LOCK_NB);
    QCOMPARE(CountConnectedUsers(dir.path()), 1);
    const int other = open("TEACHER1.$$$");
    ::flock(other, LOCK_EX | LOCK_NB);
    QCOMPARE(CountConnectedUsers(dir.path()), 2);
    ::close(other);
    // Closing the only descriptor releases the lock. TEACHER1's file is still on disk, but it no
    // longer counts.
    QCOMPARE(CountConnectedUsers(dir.path()), 1);
    ::close(mine);
    ::close(all);
    // All four files still exist and none is locked, so the count is 0.
    QCOMPARE(CountConnectedUsers(dir.path()), 0);
  }

  void whereUsed_data() { qvtest::AddDbModes(); }
  void whereUsed() {
    QV_TEST_DB(tdb);
    // The counter goes up once per table searched, with or without a match, so two calls give 2.
    // Only the table with a match adds a line to found. The student's name has an apostrophe,
    // doubled in the SQL literal and passed as it is to the functions, which must cope with it. A
    // lookup that matches no row gives an empty string.
    QV_GUARD({
    auto db = tdb->Connect();
    CreateTables(*db, {"AbsentD", "Holiday"});
    db->ExecuteNonQuery("INSERT INTO AbsentD (Class, StuID, AbsDate, AbsType) VALUES ('4A', 'O''Neil', ?, 'S')", {QDate(2017, 3, 1)});
    QStringList found;
    int counter = 0;
    CheckWhereUsed(*db, "AbsentD", {"StuID"}, {"O'Neil"}, "Absent Records", nullptr, 2, counter, found);
    CheckWhereUsed(*db, "Holiday", {"Standard"}, {"O'Neil"}, "Holidays", nullptr, 2, counter, found);
    QCOMPARE(counter, 2);
    QCOMPARE(found, QStringList{"Found In Absent Records"});
    QCOMPARE(LookupText(*db, "AbsentD", "AbsType", {"StuID"}, {"O'Neil"}), QString("S"));
    QCOMPARE(LookupText(*db, "AbsentD", "AbsType", {"StuID"}, {"nobody"}), QString());
    });
  }

  // Covers the running highest, lowest, sum and count per standard and subject, and the final step
  // that turns sums into averages.
  void stdSubjStatistics_data() { qvtest::AddDbModes(); }
  void stdSubjStatistics() {
    QV_TEST_DB(tdb);
    // The reset must come before the first mark: it sets the highest to 0 and the lowest to 100,
    // so that any mark between them replaces both. The untouched Smes2 columns still show these
    // values. Standard "0" stands for every standard, in the reset and in the averages. Test1AM
    // first holds the sum, 40 + 75 + 62 = 177, with 3 marks in Test1TS; finishing divides it to
    // 59.
    QV_GUARD({
    auto db = tdb->Connect();
    CreateTables(*db, {"StdSubj"});
    db->ExecuteNonQuery("INSERT INTO StdSubj (Standard, Subject) VALUES ('4', 'BM')");
    db->ExecuteNonQuery("INSERT INTO StdSubj (Standard, Subject) VALUES ('5', 'BM')");
    ResetStdSubjStats(*db, "0");
    for (double m : {40.0, 75.0, 62.0})
      for (const char* std : {"4", "5"}) {
        UpdateStdSubjHM(*db, TStdStat::Test1, std, "BM", m);
        UpdateStdSubjLM(*db, TStdStat::Test1, std, "BM", m);
        AddStdSubjAM(*db, TStdStat::Test1, std, "BM", m);
      }
    UpdateStdSubjHM(*db, TStdStat::Test1, "4", "BM", 75);  // equal: unchanged
    UpdateStdSubjHM(*db, TStdStat::Test1, "4", "BI", 99);  // no row: nothing, no error
    auto row = [&](const char* std) {
      // The values are read by position below, so the column order here and the expected lists
      // belong together.
      QSqlQuery q = db->Execute("SELECT Test1HM, Test1LM, Test1AM, Test1TS, Smes2HM, Smes2LM FROM StdSubj WHERE Standard=?", {std});
      q.next();
      return QVariantList{q.value(0).toDouble(), q.value(1).toDouble(), q.value(2).toDouble(), q.value(3).toInt(),
                          q.value(4).toDouble(), q.value(5).toDouble()};
    };
    QCOMPARE(row("4"), (QVariantList{75.0, 40.0, 177.0, 3, 0.0, 100.0}));
    FinishStdSubjAverages(*db, "4");
    QCOMPARE(row("4").at(2).toDouble(), 59.0);
    QCOMPARE(row("5").at(2).toDouble(), 177.0);  // another standard untouched
    FinishStdSubjAverages(*db, "0");
    QCOMPARE(row("5").at(2).toDouble(), 59.0);
    });
  }

  void periodMarks() {
    TResultDef def;
    // The same test can count in one period and not in another: test 3 counts for the year but not
    // for semester 1.
    def.DefTest = Bits({0, 1, 3,            // semester 1: tests 1, 2, 4
                        6 + 3, 6 + 4,       // semester 2: tests 4, 5
                        12, 13, 14, 15});   // year: tests 1-4
    auto marks = Marks({{"S1", "BM", 1, 60, "C"}, {"S1", "BM", 2, 70, "B"}, {"S1", "BM", 3, 99, "A"}, {"S1", "BM", 4, 90, "A"},
                        {"S1", "BM", 5, -1, ""}, {"S1", "HADIR", 1, 20, ""}, {"S1", "HADIR", 4, 18, ""}});
    // All weights at zero means that the tests are not weighted.
    const std::array<double, 6> none{};
    // Tests 1 to 3 and tests 4 to 6 are averaged as two halves, then the halves are averaged: (60
    // + 70) / 2 = 65, and (65 + 90) / 2 = 77.5. A plain mean of the three marks would be 73.33.
    QCOMPARE(CalcPeriodAverage(def, "S1", "BM", *marks, perSem1, none), 77.5);
    // Test 3 has a mark but does not count in semester 1.
    QCOMPARE(GetPeriodTestMark(def, 3, "S1", "BM", *marks, perSem1), -2.0);
    QCOMPARE(GetPeriodTestGrade(def, 3, "S1", "BM", *marks, perSem1), QString());
    // A negative mark (absent) is no mark.
    QCOMPARE(GetPeriodTestMark(def, 5, "S1", "BM", *marks, perSem2), -1.0);
    // Test 6 has no mark either, but not being counted comes first: -2 means not counted, -1 means
    // counted without a mark.
    QCOMPARE(GetPeriodTestMark(def, 6, "S1", "BM", *marks, perYear), -2.0);
    // Test 5 has no usable mark and is left out of the average, so the 90 of test 4 stands alone.
    QCOMPARE(CalcPeriodAverage(def, "S1", "BM", *marks, perSem2, none), 90.0);
    QCOMPARE(LatestTestGrade(def, "S1", "BM", *marks, perSem1), QString("A"));
    QCOMPARE(CalcPeriodAverage(def, "S9", "BM", *marks, perSem1, none), -1.0);
    // Attendance halves are added.
    QCOMPARE(CalcPeriodAverage(def, "S1", "HADIR", *marks, perSem1, none), 38.0);
    // The year as the plain mean of every counted test.
    def.SubjTyAvr = 1;
    // All four year tests weigh the same here, giving 79.75, with no split into halves.
    QCOMPARE(CalcPeriodAverage(def, "S1", "BM", *marks, perYear, none), (60 + 70 + 99 + 90) / 4.0);

    // Weighted: test 1 at 40%, test 2 at 60%. The last counted test decides the form: with test 4
    // unweighted the weighted values are averaged plainly; with test 4 weighted each half is
    // divided by its weight total; and a half without weights is averaged plainly, not divided
    // by zero.
    def.SubjTyAvr = 0;
    const std::array<double, 6> weights{40, 60, 0, 0, 0, 0};
    const double first = (0.4 * 60 + 0.6 * 70);  // 66
    // The weighted values 24 and 42 average to 33, and (33 + 90) / 2 = 61.5.
    QCOMPARE(CalcPeriodAverage(def, "S1", "BM", *marks, perSem1, weights), (first / 2 + 90.0) / 2);
    const std::array<double, 6> weights2{40, 60, 0, 50, 0, 0};
    // The first half is 66 over a weight total of 100%. The second is 45 over 50%, which is 90
    // again. Their mean is 78.
    QCOMPARE(CalcPeriodAverage(def, "S1", "BM", *marks, perSem1, weights2), (first * 100 / 100 + 90.0) / 2);
    def.DefTest = Bits({0, 1, 3});
    const std::array<double, 6> weights3{0, 0, 0, 50, 0, 0};
    // The first half has no weights and gives the plain mean 65; the second gives 45 over 50%,
    // which is 90.
    const double mixed = CalcPeriodAverage(def, "S1", "BM", *marks, perSem1, weights3);
    QVERIFY(std::isfinite(mixed));
    QCOMPARE(mixed, (65.0 + 90.0) / 2);

    // Sums for the ranking, weighted by the class-subject percentage.
    def.AllTestP = 1;
    double count = 0;
    // At 50% each mark counts half, and so does each test: the count is 3 times 0.5. With AllTestP
    // at 0 the percentage is ignored, so the full 220 and 3 more tests come out below.
    QCOMPARE(SumPeriodMarks(def, "S1", "BM", *marks, perSem1, count, 50), 30.0 + 35.0 + 45.0);
    QCOMPARE(count, 1.5);
    def.AllTestP = 0;
    QCOMPARE(SumPeriodMarks(def, "S1", "BM", *marks, perSem1, count, 50), 220.0);
    QCOMPARE(count, 4.5);  // increased, not reset
  }

  // The period functions over marks the caller holds give what they give over the dataset.
  void periodMarksOverHeldMarks() {
    auto marks = Marks({{"S1", "BM", 1, 60, "C"}, {"S1", "BM", 2, 70.25, "B"}, {"S1", "BM", 3, 99, "A"}, {"S1", "BM", 4, 90, "A"},
                        {"S1", "BM", 5, -1, ""}, {"S1", "HADIR", 1, 20, ""}, {"S1", "HADIR", 4, 18, ""}});
    // The masks cover a mixed selection, different halves per semester with the full year, single
    // tests including the negative test 5, and no counted test at all.
    const QList<int> masks{Bits({0, 1, 3, 6 + 3, 6 + 4, 12, 13, 14, 15}), Bits({0, 1, 2, 9, 10, 11, 12, 13, 14, 15, 16, 17}),
                           Bits({0, 6 + 4, 12 + 4}), 0};
    const QList<std::array<double, 6>> weights{{}, {40, 60, 0, 0, 0, 0}, {40, 60, 0, 50, 0, 0}, {0, 0, 0, 50, 0, 0}};
    // SC has no marks, so its held marks keep their initial state throughout. Test 6 is missing
    // for the other two subjects as well.
    for (const char* subject : {"BM", "HADIR", "SC"}) {
      TTestMarks held;
      for (int n = 1; n <= 6; ++n)
        if (marks->Locate("StuID;Subject;TestNo", QVariantList{"S1", subject, n}))
          held[std::size_t(n - 1)] = marks->FieldValue("Mark").toDouble();
      for (int mask : masks)
        for (int tyAvr : {0, 1})
          for (int testP : {0, 1}) {
            TResultDef def;
            def.DefTest = mask;
            def.SubjTyAvr = tyAvr;
            def.AllTestP = testP;
            for (int period : {perSem1, perSem2, perYear}) {
              for (const auto& w : weights)
                QCOMPARE(CalcPeriodAverage(def, subject, held, period, w), CalcPeriodAverage(def, "S1", subject, *marks, period, w));
              // Both counts start at 0 for each period because SumPeriodMarks adds to them;
              // comparing them afterwards checks the added amount too.
              double a = 0, b = 0;
              QCOMPARE(SumPeriodMarks(def, held, period, a, 50), SumPeriodMarks(def, "S1", subject, *marks, period, b, 50));
              QCOMPARE(a, b);
              for (int n = 1; n <= 6; ++n)
                QCOMPARE(GetPeriodTestMark(def, n, held, period), GetPeriodTestMark(def, n, "S1", subject, *marks, period));
            }
          }
    }
  }

  // Covers grade bands, awards, ranks and stored marks, all looked up in tables, including what
  // comes back when no row fits.
  void gradesAndRanks_data() { qvtest::AddDbModes(); }
  // The bands have whole-number limits, so the fraction of a mark is cut off: 49.6 counts as 49
  // and stays a C, although rounding would make it a B. A mark above every band gives an empty
  // grade. GradeOrdinal gives the place of a grade within its standard, 2 for B, and 0 for an
  // unknown one. A table that holds no grades is refused with an exception.
  void gradesAndRanks() {
    QV_TEST_DB(tdb);
    // The value 9 lies outside the M range 10 to 20 but inside the F range 8 to 15, so only "P"
    // gets a grade. Rank type "C" reads the class rank and "S" the standard rank, 2 and 12 for S2.
    // A stored "*45" is read as the number 45 by LookupStoredMark but returned unchanged as text
    // by the query function. An empty mark or a missing year gives -1. The grade query's
    // parameters are left for LatestTestGradeByQuery to fill; test 3's A is ignored because its
    // bit is not set.
    QV_GUARD({
    auto db = tdb->Connect();
    CreateTables(*db, {"GradeTbl", "SegakGrd", "NilamRew", "StuRank1", "Marksheet"});
    db->ExecuteNonQuery("INSERT INTO GradeTbl (Standard, Grade, MarkFrom, MarkTo) VALUES ('4','A',80,100)");
    db->ExecuteNonQuery("INSERT INTO GradeTbl (Standard, Grade, MarkFrom, MarkTo) VALUES ('4','B',50,79)");
    db->ExecuteNonQuery("INSERT INTO GradeTbl (Standard, Grade, MarkFrom, MarkTo) VALUES ('4','C',0,49)");
    QCOMPARE(GradeFromTable(*db, "GradeTbl", "4", 49.6), QString("C"));
    QCOMPARE(GradeFromTable(*db, "GradeTbl", "4", 79.9), QString("B"));
    QCOMPARE(GradeFromTable(*db, "GradeTbl", "4", 101), QString());
    QCOMPARE(GradeOrdinal(*db, "GradeTbl", "B", "4"), 2);
    QCOMPARE(GradeOrdinal(*db, "GradeTbl", "E", "4"), 0);
    QVERIFY_THROWS_EXCEPTION(EQuorvelError, GradeFromTable(*db, "Users", "4", 1));

    db->ExecuteNonQuery("INSERT INTO SegakGrd (SG_Typ, Standard, Grade, MFrom, MTo, FFrom, FTo) VALUES ('1','4','1',10,20,8,15)");
    QCOMPARE(SegakGradeFromTable(*db, 9, "1", "4", "L"), QString());
    QCOMPARE(SegakGradeFromTable(*db, 9, "1", "4", "P"), QString("1"));

    db->ExecuteNonQuery("INSERT INTO NilamRew (Standard, Prize, JFrom, JTo, RFrom, RTo) VALUES ('4','1',10,19,100,199)");
    db->ExecuteNonQuery("INSERT INTO NilamRew (Standard, Prize, JFrom, JTo, RFrom, RTo) VALUES ('4','2',20,29,200,299)");
    QCOMPARE(NilamLevelByBooks(*db, "NilamRew", 25, "4"), 2);
    QCOMPARE(NilamLevelByMarks(*db, "NilamRew", 150, "4"), 1);
    QCOMPARE(NilamLevelByBooks(*db, "NilamRew", 5, "4"), 0);
    // A standard whose levels were never set up (all 0 to 0, as a new school has them): no award
    // for reading nothing.
    for (const char* prize : {"1G", "2P", "3E", "4N"})
      db->ExecuteNonQuery("INSERT INTO NilamRew (Standard, Prize, JFrom, JTo, RFrom, RTo) VALUES ('1',?,0,0,0,0)", {prize});
    QCOMPARE(NilamLevelByBooks(*db, "NilamRew", 0, "1"), 0);
    QCOMPARE(NilamLevelByMarks(*db, "NilamRew", 0, "1"), 0);

    for (auto [id, mark, rank] : {std::tuple{"S1", 90.0, 1}, {"S2", 80.0, 2}, {"S3", 70.0, 3}})
      db->ExecuteNonQuery("INSERT INTO StuRank1 (StuID, Class, Standard, Mark, ClsRank, StdRank) VALUES (?,'4A','4',?,?,?)",
                          {id, mark, rank, rank + 10});
    QCOMPARE(GetStudentRank(*db, "StuRank1", "S2", "C"), 2);
    QCOMPARE(GetStudentRank(*db, "StuRank1", "S2", "S"), 12);
    QCOMPARE(GetStudentRank(*db, "StuRank1", "S9", "C"), 0);
    QCOMPARE(GetRankTableMark(*db, "StuRank1", "S3"), 70.0);
    QCOMPARE(MarkAtClassRankEnd(*db, "StuRank1", "4A", "A"), 90.0);
    QCOMPARE(MarkAtClassRankEnd(*db, "StuRank1", "4A", "D"), 70.0);
    QCOMPARE(MarkAtStandardRankEnd(*db, "StuRank1", "4", "D"), 70.0);
    QCOMPARE(MarkAtClassRankEnd(*db, "StuRank1", "5A", "A"), 0.0);

    db->ExecuteNonQuery("INSERT INTO Marksheet (StuID, Subject, SmesYear, T1M, T1G, S1M) VALUES ('S1','BM','2017','*45','C','')");
    QCOMPARE(LookupStoredMark(*db, "S1", "BM", "T1", 2017), 45.0);
    QCOMPARE(LookupStoredMark(*db, "S1", "BM", "S1", 2017), -1.0);
    QCOMPARE(LookupStoredMark(*db, "S1", "BM", "T1", 2016), -1.0);
    QCOMPARE(QueryTestMarkOrGrade(*db, "S1", "BM", "G", 2017, 1), QString("C"));
    QCOMPARE(QueryTestMarkOrGrade(*db, "S1", "BM", "M", 2017, 1), QString("*45"));

    CreateTables(*db, {"MarkShD"});
    SqlQuery q;
    q.SetConnection(db.get());
    q.SetSQL("SELECT Grade FROM MarkShD WHERE Subject=:sSubject AND TestYear=:iTestYear AND TestNo=:iTestNo AND StuID=:sStuID");
    for (auto [test, grade] : {std::pair{1, "C"}, {2, "B"}, {3, "A"}})
      db->ExecuteNonQuery("INSERT INTO MarkShD (Class, StuID, Subject, TestYear, TestNo, ItemNo, Grade) VALUES ('4A','S1','BM',2017,?,?,?)", {test, test, grade});
    TResultDef def;
    def.DefTest = Bits({0, 1});
    QCOMPARE(LatestTestGradeByQuery(def, "S1", "BM", 2017, q, perSem1), QString("B"));
    QCOMPARE(LatestTestGradeByQuery(def, "S2", "BM", 2017, q, perSem1), QString());
    });
  }
};

// The class is declared in a .cpp file with Q_OBJECT, so the generated moc code has to be included
// after it.
QV_REGISTER_TEST(TestSchoolFuc)
#include "tst_SchoolFuc.moc"
