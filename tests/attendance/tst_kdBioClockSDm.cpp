// The student gate clocks over scripted clocks on real school databases: late marks against the
// class's session start, the absence pass over the roll of each day met (a student registered
// after a day is not marked that day), lines already stored kept, leavers and unknown numbers
// reported, seat collisions numbered on, the clocks read in order up to the first empty address,
// start times checked before any clock is reached, and reloading writing nothing new.
#include <QSqlQuery>
#include <algorithm>
#include <QTest>

#include "attendance/kdBioClockSDm.h"
#include "framework/kvMainDm.h"
#include "platform/clock/ClockDevice.h"
#include "platform/core/Errors.h"
#include "tests/attendance/AbsTestSupport.h"
#include "tests/attendance/ClockTestSupport.h"
#include "tests/attendance/StaffTestSupport.h"
#include "tests/support/SupervisorLogin.h"
#include "tests/support/School.h"
#include "tests/support/TestRegistry.h"

using qv::clock::ScriptedClock;
using stafftest::At;
using namespace clocktest;

Q_DECLARE_METATYPE(std::optional<QTime>)

namespace {
const QDate kWed(2016, 3, 2);
const QDate kThu(2016, 3, 10);

TStudentClockSettings Settings(const QString& mor = QStringLiteral("07:45"), const QString& afn = QStringLiteral("13:00")) {
  TStudentClockSettings s;
  s.TimeI_Mor = mor;
  s.TimeI_Afn = afn;
  return s;
}

ScriptedClock::Raw Rec(int enroll, int state, const QDateTime& at) { return {QString::number(enroll), state, at}; }

}  // namespace

class TestStuClockLoader : public QObject {
  Q_OBJECT
 private slots:
  void startTimes_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<QTime>>("time");
    QTest::newRow("empty: no start") << "" << std::optional(QTime());
    QTest::newRow("hours and minutes") << "07:45" << std::optional(QTime(7, 45));
    QTest::newRow("with seconds") << "07:45:30" << std::optional(QTime(7, 45, 30));
    QTest::newRow("12-hour clock") << "1:05 PM" << std::optional(QTime(13, 5));
    QTest::newRow("12-hour clock with seconds") << "07:45:00 am" << std::optional(QTime(7, 45));
    QTest::newRow("not a time") << "7.45" << std::optional<QTime>();
    QTest::newRow("out of range") << "25:00" << std::optional<QTime>();
  }
  void startTimes() {
    QFETCH(QString, text);
    QFETCH(std::optional<QTime>, time);
    QCOMPARE(ReadStartTime(text), time);
  }

  // Wednesday: A01 (4A, morning) at 07:46 is late, A02 at 07:45:00 is not; B01 has only a
  // sign-out; A07 (4B, afternoon) at 13:05 is late; A03 has a stored sick line; C01 has no
  // record; A04 left on 01/02 and 99 is nobody's number. Thursday 10/03: only A01 signs in, and
  // A06, registered that day, is on 4A's roll.
  void lateAndAbsent() {
    qvtest::School school;
    QVERIFY2(school.Create(), qPrintable(qvtest::FbTestDb::SkipReason()));
    AddClockSchool(*school.main);
    abstest::Exec(*school.main, "INSERT INTO Absent (Class, AbsDate) VALUES ('4A', ?)", {kWed});
    abstest::Exec(*school.main, "INSERT INTO AbsentD (Class, AbsDate, ItemNo, StuID, AbsType) VALUES ('4A', ?, 3, 'A03', 'S')",
                  {kWed});
    ScriptedClock clock;
    clock.SetLog(QStringLiteral("gate1"), {Rec(1, 0, At(2016, 3, 2, 7, 46)), Rec(2, 0, At(2016, 3, 2, 7, 45)),
                                           Rec(11, 1, At(2016, 3, 2, 12, 30)), Rec(7, 0, At(2016, 3, 2, 13, 5, 40)),
                                           Rec(4, 0, At(2016, 3, 2, 7, 50)), Rec(99, 0, At(2016, 3, 2, 7, 0)),
                                           Rec(1, 0, At(2016, 3, 10, 7, 0))});
    TStuClockLoader loader(*school.main->db, qvtest::SupervisorSession());
    QStringList messages;
    loader.OnMessage = [&](const QString& m) { messages << m; };
    const TStuClockLoader::Result r = loader.Load(clock, {QStringLiteral("gate1")}, Settings());
    QCOMPARE(r.Late, 2);
    QCOMPARE(r.Clocks, 1);
    const QStringList expected{"02/03 1A 1:C01:0", "02/03 4A 1:A01:L", "02/03 4A 3:A03:S", "02/03 4B 2:A07:L",
                               "10/03 1A 1:C01:0", "10/03 4A 2:A02:0", "10/03 4A 3:A03:0", "10/03 4A 7:A06:0",
                               "10/03 4B 1:B01:0", "10/03 4B 2:A07:0"};
    QCOMPARE(Lines(*school.main), expected);
    QCOMPARE(r.Absent, 7);
    QCOMPARE(Registers(*school.main), QStringList({"02/03 1A", "02/03 4A", "02/03 4B", "10/03 1A", "10/03 4A", "10/03 4B"}));
    QCOMPARE(messages,
             QStringList({"ConnectDevice[1]; Load data completed.\n5 of the clock's 7 records loaded. Late marks written: "
                          "2.\nStudent A04 has left the school: the record of 02/03/2016 07:50:00 AM is not loaded.\n"
                          "Enrollment No. 99 Not Found ! (1 record not loaded)",
                          "Absences marked: 7. Absences of an earlier loading corrected: 0."}));
    // Loading the clock again, in the same window or a new one, writes nothing new.
    loader.Load(clock, {QStringLiteral("gate1")}, Settings());
    TStuClockLoader fresh(*school.main->db, qvtest::SupervisorSession());
    fresh.Load(clock, {QStringLiteral("gate1")}, Settings());
    QCOMPARE(Lines(*school.main), expected);
  }

  // A day without a session of the class has no start time to be late for: A01 (4A, morning)
  // signing in at 08:30 on a holiday of standard 4 (Monday 07/03), on a Saturday the school keeps
  // as a holiday (05/03) and on a Saturday before the school year (02/01) is marked neither late
  // nor absent, and no register of 4A is made those days; at 08:30 on the school day 02/03 he is
  // late. The punches are loaded, and the messages name the days.
  void noLateMarkOnADayWithoutASession() {
    qvtest::School school;
    QVERIFY2(school.Create(), qPrintable(qvtest::FbTestDb::SkipReason()));
    AddClockSchool(*school.main);
    abstest::Exec(*school.main, "INSERT INTO Holiday (Standard, HDate, DateDesc) VALUES ('4', ?, 'SABTU')",
                  {QDate(2016, 3, 5)});
    ScriptedClock clock;
    clock.SetLog(QStringLiteral("gate1"), {Rec(1, 0, At(2016, 1, 2, 8, 30)), Rec(1, 0, At(2016, 3, 5, 8, 30)),
                                           Rec(1, 0, At(2016, 3, 7, 8, 30)), Rec(1, 0, At(2016, 3, 2, 8, 30))});
    TStuClockLoader loader(*school.main->db, qvtest::SupervisorSession());
    QStringList messages;
    loader.OnMessage = [&](const QString& m) { messages << m; };
    const TStuClockLoader::Result r = loader.Load(clock, {QStringLiteral("gate1")}, Settings());
    QCOMPARE(r.Late, 1);
    QCOMPARE(r.Loaded, 4);
    QCOMPARE(Count(*school.main, "SELECT COUNT(*) FROM AbsentD WHERE StuID = 'A01'"), 1);
    QCOMPARE(Count(*school.main, "SELECT COUNT(*) FROM AbsentD WHERE StuID = 'A01' AND AbsType = 'L' AND AbsDate = ?",
                   {kWed}),
             1);
    QCOMPARE(Count(*school.main, "SELECT COUNT(*) FROM AbsentD WHERE Class STARTING WITH '4' AND AbsDate <> ?", {kWed}),
             0);
    QCOMPARE(Count(*school.main, "SELECT COUNT(*) FROM Absent WHERE Class = '4A' AND AbsDate <> ?", {kWed}), 0);
    QCOMPARE(messages.size(), 2);
    QVERIFY2(messages[0].contains(QStringLiteral("Late marks written: 1.")), qPrintable(messages[0]));
    QVERIFY2(messages[0].contains(QStringLiteral("02/01/2016. No session is held then: nobody is marked late or "
                                                 "absent on those days.")),
             qPrintable(messages[0]));
    QVERIFY2(messages[0].contains(QStringLiteral("2 punches were loaded on a holiday of the calendar (05/03/2016, "
                                                 "07/03/2016): stored; no session is held on a holiday, so nobody is "
                                                 "marked late or absent that day.")),
             qPrintable(messages[0]));
  }

  // Two students of a class on one seat: the second late line takes the register's next number,
  // and so does the student whose seat that took; the loading goes on.
  void seatCollisionNumbersOn() {
    qvtest::School school;
    QVERIFY2(school.Create(), qPrintable(qvtest::FbTestDb::SkipReason()));
    AddClockSchool(*school.main);
    abstest::Exec(*school.main,
                  "INSERT INTO Student (Code, Name, Class, SeqNo, GYear, RegDate, BCEnrlNo) VALUES ('A08', 'Hana', '4A', 1, 0, ?, 8)",
                  {QDate(2016, 1, 1)});
    ScriptedClock clock;
    clock.SetLog(QStringLiteral("gate1"), {Rec(1, 0, At(2016, 3, 2, 8, 0)), Rec(8, 0, At(2016, 3, 2, 8, 1)),
                                           Rec(2, 0, At(2016, 3, 2, 8, 2)), Rec(3, 0, At(2016, 3, 2, 7, 0)),
                                           Rec(11, 0, At(2016, 3, 2, 12, 0)), Rec(7, 0, At(2016, 3, 2, 12, 0)),
                                           Rec(21, 0, At(2016, 3, 2, 12, 0))});
    TStuClockLoader loader(*school.main->db, qvtest::SupervisorSession());
    loader.Load(clock, {QStringLiteral("gate1")}, Settings());
    QCOMPARE(Lines(*school.main), QStringList({"02/03 4A 1:A01:L", "02/03 4A 2:A08:L", "02/03 4A 3:A02:L"}));
  }

  // The clocks are read in order up to the first empty address; a clock that cannot be reached is
  // reported and the next one read; every clock reached is released. With a clock unread nobody
  // is marked absent: the pupils left unmarked are named.
  void clocksInOrder() {
    qvtest::School school;
    QVERIFY2(school.Create(), qPrintable(qvtest::FbTestDb::SkipReason()));
    AddClockSchool(*school.main);
    ScriptedClock clock;
    clock.SetLog(QStringLiteral("g1"), {Rec(1, 0, At(2016, 3, 2, 7, 0))});
    clock.Refuse(QStringLiteral("g2"), -2);
    clock.SetLog(QStringLiteral("g3"), {Rec(2, 0, At(2016, 3, 2, 7, 50))});
    clock.SetLog(QStringLiteral("g5"), {Rec(3, 0, At(2016, 3, 2, 7, 50))});
    TStuClockLoader loader(*school.main->db, qvtest::SupervisorSession());
    QStringList messages;
    loader.OnMessage = [&](const QString& m) { messages << m; };
    const auto r = loader.Load(clock, {"g1", "g2", "g3", "", "g5"}, Settings());
    QCOMPARE(r.Clocks, 2);
    QCOMPARE(messages, QStringList({"ConnectDevice[1]; Load data completed.\n1 of the clock's 1 records loaded. Late "
                                    "marks written: 0.",
                                    "! ConnectDevice[2] ErrorNo.=-2\n" + qv::clock::ClockErrorText(-2),
                                    "ConnectDevice[3]; Load data completed.\n1 of the clock's 1 records loaded. Late "
                                    "marks written: 1.",
                                    "No absences were marked, because clock 2 (g2) could not be read: a student without "
                                    "a record on the clocks that were read may have signed in on it.\nLeft unmarked on "
                                    "02/03/2016: C01, A03, B01, A07.\nLoad again when every clock answers."}));
    QCOMPARE(r.Unmarked, 4);
    QCOMPARE(r.Absent, 0);
    QStringList connects;
    for (const QString& c : clock.Calls)
      if (c.startsWith(QStringLiteral("connect"))) connects << c;
    QCOMPARE(connects, QStringList({"connect g1:4370", "connect g2:4370", "connect g3:4370"}));
    QCOMPARE(std::count(clock.Calls.begin(), clock.Calls.end(), QStringLiteral("disconnect")), 2);
    QCOMPARE(Lines(*school.main), QStringList({"02/03 4A 2:A02:L"}));
  }

  // Start times: an unreadable one refuses the loading before any clock is reached; an empty or
  // 00:00 one marks nobody late.
  void startTimeSettings() {
    qvtest::School school;
    QVERIFY2(school.Create(), qPrintable(qvtest::FbTestDb::SkipReason()));
    AddClockSchool(*school.main);
    ScriptedClock clock;
    clock.SetLog(QStringLiteral("g1"), {Rec(1, 0, At(2016, 3, 2, 9, 0)), Rec(11, 0, At(2016, 3, 2, 15, 0))});
    TStuClockLoader loader(*school.main->db, qvtest::SupervisorSession());
    QCOMPARE(abstest::Refusal([&] { loader.Load(clock, {"g1"}, Settings(QStringLiteral("7.45"))); }),
             QStringLiteral("The start time of the morning session (7.45) is not a time of day: nothing was loaded."));
    QVERIFY(clock.Calls.empty());
    loader.Load(clock, {"g1"}, Settings(QString(), QStringLiteral("00:00")));
    QCOMPARE(abstest::Count(*school.main, "SELECT COUNT(*) FROM AbsentD WHERE AbsType = 'L'"), 0);
  }
};

QV_REGISTER_TEST(TestStuClockLoader)
#include "tst_kdBioClockSDm.moc"
