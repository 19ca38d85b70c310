// The staff clock loading over a scripted clock on real school databases: the read form of the
// settings, the late rule (strictly after the session's start, first sign-in of the day only, no
// start or 00:00 never late), the entry types, unknown and non-numeric enrolment numbers,
// repeated records, reloading writing nothing new (integer records at second 0), a refused
// connection, settings without a read form, and a database error rolling the pass back with the
// clock released.
#include <QSqlQuery>
#include <QTest>

#include "attendance/kdBioClockDm.h"
#include "framework/kvMainDm.h"
#include "platform/clock/ClockDevice.h"
#include "platform/core/Errors.h"
#include "tests/attendance/AbsTestSupport.h"
#include "tests/attendance/StaffTestSupport.h"
#include "tests/support/SupervisorLogin.h"
#include "tests/support/School.h"
#include "tests/support/TestRegistry.h"

using namespace stafftest;
using qv::clock::ReadForm;
using qv::clock::ScriptedClock;

Q_DECLARE_METATYPE(std::optional<ReadForm>)

namespace {
const QString kAddr = QStringLiteral("192.168.1.201");

TStaffClockSettings TextClock() { return {QString(), kAddr, 0}; }
TStaffClockSettings IntegerClock() { return {kAddr, QString(), 0}; }

ScriptedClock::Raw Rec(const char* enroll, int state, const QDateTime& at) {
  return {QString::fromLatin1(enroll), state, at};
}
}  // namespace

class TestTchClockLoader : public QObject {
  Q_OBJECT
 private slots:
  void readForm_data() {
    QTest::addColumn<int>("faceId");
    QTest::addColumn<QString>("addrT");
    QTest::addColumn<QString>("addr");
    QTest::addColumn<std::optional<ReadForm>>("form");
    const std::optional<ReadForm> none;
    QTest::newRow("face unit") << 1 << "10.0.0.2" << "" << std::optional(ReadForm::Face);
    QTest::newRow("face unit beside an integer clock") << 1 << "10.0.0.2" << "10.0.0.1" << std::optional(ReadForm::Face);
    QTest::newRow("colour screen") << 0 << "10.0.0.2" << "10.0.0.1" << std::optional(ReadForm::Text);
    QTest::newRow("integer clock") << 0 << "" << "10.0.0.1" << std::optional(ReadForm::Integer);
    QTest::newRow("nothing set") << 0 << "" << "" << std::optional(ReadForm::Integer);
    QTest::newRow("face flag alone") << 1 << "" << "" << std::optional(ReadForm::Integer);
    QTest::newRow("face flag with an integer clock") << 1 << "" << "10.0.0.1" << none;
    QTest::newRow("another flag with both clocks") << 2 << "10.0.0.2" << "10.0.0.1" << none;
  }
  void readForm() {
    QFETCH(int, faceId);
    QFETCH(QString, addrT);
    QFETCH(QString, addr);
    QFETCH(std::optional<ReadForm>, form);
    QCOMPARE(TStaffClockSettings({addr, addrT, faceId}).Form(), form);
  }

  // A Monday's records of the colour-screen clock (PAGI starts at 07:30:00 on weekdays).
  void lateRuleAndTypes() {
    qvtest::School school;
    QVERIFY2(school.Create(), qPrintable(qvtest::FbTestDb::SkipReason()));
    AddStaff(*school.main);
    ScriptedClock clock;
    clock.SetLog(kAddr, {
                            Rec("101", 0, At(2016, 3, 7, 7, 31, 0)),   // T01 late
                            Rec("101", 0, At(2016, 3, 7, 7, 31, 0)),   // the same record again
                            Rec("101", 0, At(2016, 3, 7, 7, 45, 10)),  // T01's second sign-in
                            Rec("101", 1, At(2016, 3, 7, 13, 0, 5)),   // T01 out
                            Rec("102", 0, At(2016, 3, 7, 7, 30, 0)),   // T02 on the dot
                            Rec("102", 2, At(2016, 3, 7, 10, 0, 0)),
                            Rec("102", 4, At(2016, 3, 7, 11, 0, 0)),
                            Rec("103", 0, At(2016, 3, 7, 9, 0, 0)),    // T03: PTG starts at 00:00
                            Rec("101", 0, At(2016, 3, 5, 10, 0, 0)),   // T01 on Saturday: no start
                            Rec("109", 0, At(2016, 3, 7, 7, 50, 0)),   // T09 quit: his own session
                            Rec("555", 0, At(2016, 3, 7, 7, 0, 0)),
                            Rec("A7", 0, At(2016, 3, 7, 7, 0, 0)),
                        });
    TTchClockLoader loader(*school.main->db, qvtest::SupervisorSession());
    QStringList progress;
    loader.OnProgress = [&](const QString& m) { progress << m; };
    const TTchClockLoader::Result r = loader.Load(clock, kAddr, TextClock());
    QVERIFY(r.Read);
    QCOMPARE(r.Written, 9);
    QCOMPARE(LogRows(*school.main, "T01"), QStringList({"05/03 10:00:00 I", "07/03 07:31:00 L Lewat",
                                                         "07/03 07:45:10 I", "07/03 13:00:05 O"}));
    QCOMPARE(LogRows(*school.main, "T02"), QStringList({"07/03 07:30:00 I", "07/03 10:00:00 A", "07/03 11:00:00"}));
    QCOMPARE(LogRows(*school.main, "T03"), QStringList({"07/03 09:00:00 I"}));
    QCOMPARE(LogRows(*school.main, "T09"), QStringList({"07/03 07:50:00 L Lewat"}));
    QCOMPARE(r.Report.NotFound, (QMap<QString, int>{{QStringLiteral("555"), 1}, {QStringLiteral("A7"), 1}}));
    QCOMPARE(r.Report.Records, 12);
    QCOMPARE(progress.first(), QStringLiteral("Loading Teacher ID: T01"));
    QCOMPARE(clock.Calls, std::vector<QString>({"connect 192.168.1.201:4370", "read 1", "after1 1", "after2 1",
                                                 "enable 1 1", "disconnect"}));
    // The same clock again, in the same window or a new one, writes nothing new.
    QCOMPARE(loader.Load(clock, kAddr, TextClock()).Written, 0);
    TTchClockLoader fresh(*school.main->db, qvtest::SupervisorSession());
    QCOMPARE(fresh.Load(clock, kAddr, TextClock()).Written, 0);
    QCOMPARE(Count(*school.main, "SELECT COUNT(*) FROM TchLog"), 9);
  }

  // A day without a session has no start time to be late for: T01 (a teacher, PAGI from 07:30
  // on weekdays) signing in at 09:00 on a holiday of the teachers' calendar (Friday 11/03), before
  // the school year (Thursday 31/12/2015), after it and in the semester break (Wednesday 01/06,
  // not entered as holidays) is stored as a sign-in, not late; at 09:00 on
  // the school day 07/03 he is late, and so is T02 on 10/03, a holiday of the staff's calendar only.
  // The message names the days.
  void noLateOnADayWithoutASession() {
    qvtest::School school;
    QVERIFY2(school.Create(), qPrintable(qvtest::FbTestDb::SkipReason()));
    AddStaff(*school.main);
    Exec(*school.main, "INSERT INTO Holiday (Standard, HDate, DateDesc) VALUES ('7', ?, 'Cuti Umum')", {QDate(2016, 3, 11)});
    Exec(*school.main, "DELETE FROM SysConfig");
    Exec(*school.main, "INSERT INTO SysConfig (StDate1, EnDate1, StDate2, EnDate2) VALUES (?, ?, ?, ?)",
         {QDate(2016, 1, 4), QDate(2016, 5, 27), QDate(2016, 6, 13), QDate(2016, 11, 18)});
    ScriptedClock clock;
    clock.SetLog(kAddr, {Rec("101", 0, At(2016, 3, 11, 9, 0)), Rec("101", 0, At(2015, 12, 31, 9, 0)),
                         Rec("101", 0, At(2016, 11, 21, 9, 0)), Rec("101", 0, At(2016, 3, 7, 9, 0)),
                         Rec("102", 0, At(2016, 3, 10, 9, 0)), Rec("101", 0, At(2016, 6, 1, 9, 0))});
    TTchClockLoader loader(*school.main->db, qvtest::SupervisorSession());
    const TTchClockLoader::Result r = loader.Load(clock, kAddr, TextClock());
    QCOMPARE(r.Written, 6);
    QCOMPARE(LogRows(*school.main, "T01"), QStringList({"31/12 09:00:00 I", "07/03 09:00:00 L Lewat", "11/03 09:00:00 I",
                                                         "01/06 09:00:00 I", "21/11 09:00:00 I"}));
    QCOMPARE(LogRows(*school.main, "T02"), QStringList({"10/03 09:00:00 L Lewat"}));
    const QString message = TTchClockLoader::CompletionMessage(r);
    QVERIFY2(message.contains(QStringLiteral("1 punch was loaded on a holiday of the calendar (11/03/2016): stored; no "
                                             "session is held on a holiday, so nobody is marked late or absent that "
                                             "day.")),
             qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral("1 punch was loaded in the semester break (28/05/2016 to 12/06/2016): "
                                             "stored; no class has a session in the break, so nobody is marked late or "
                                             "absent on 01/06/2016.")),
             qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral("2 punches loaded are dated outside the school year (04/01/2016 to "
                                             "18/11/2016): 31/12/2015, 21/11/2016. No session is held then")),
             qPrintable(message));
  }

  // Integer records carry no seconds: they are stored at second 0, so loading them again (after
  // a minute of the workstation's clock has passed) adds nothing.
  void integerRecordsReloadNothing() {
    qvtest::School school;
    QVERIFY2(school.Create(), qPrintable(qvtest::FbTestDb::SkipReason()));
    AddStaff(*school.main);
    ScriptedClock clock;
    clock.SetLog(kAddr, {Rec("0102", 0, At(2016, 3, 7, 7, 31, 45)), Rec("102", 1, At(2016, 3, 7, 14, 2, 9))});
    TTchClockLoader loader(*school.main->db, qvtest::SupervisorSession());
    QCOMPARE(loader.Load(clock, kAddr, IntegerClock()).Written, 2);
    QCOMPARE(LogRows(*school.main, "T02"), QStringList({"07/03 07:31:00 L Lewat", "07/03 14:02:00 O"}));
    TTchClockLoader again(*school.main->db, qvtest::SupervisorSession());
    QCOMPARE(again.Load(clock, kAddr, IntegerClock()).Written, 0);
    QCOMPARE(Count(*school.main, "SELECT COUNT(*) FROM TchLog"), 2);
  }

  // A clock that cannot be reached: the vendor's message, nothing written, the clock neither
  // enabled nor disconnected. Settings without a read form: refused before connecting. An empty
  // clock: no log, nothing written, the clock released.
  void nothingToRead() {
    qvtest::School school;
    QVERIFY2(school.Create(), qPrintable(qvtest::FbTestDb::SkipReason()));
    AddStaff(*school.main);
    TTchClockLoader loader(*school.main->db, qvtest::SupervisorSession());
    ScriptedClock refusing;
    refusing.Refuse(kAddr, -17);
    QCOMPARE(abstest::Refusal([&] { loader.Load(refusing, kAddr, TextClock()); }),
             QStringLiteral("! ConnectDevice ErrorNo.=-17"));
    QCOMPARE(refusing.Calls, std::vector<QString>({"connect 192.168.1.201:4370"}));
    ScriptedClock unset;
    unset.SetLog(kAddr, {Rec("101", 0, At(2016, 3, 7, 7, 0))});
    QCOMPARE(abstest::Refusal([&] { loader.Load(unset, kAddr, {kAddr, QString(), 1}); }), NoReadFormMessage);
    QVERIFY(unset.Calls.empty());
    ScriptedClock empty;
    empty.SetLog(kAddr, {});
    QVERIFY(!loader.Load(empty, kAddr, TextClock()).Read);
    QCOMPARE(empty.Calls, std::vector<QString>({"connect 192.168.1.201:4370", "read 1", "enable 1 1", "disconnect"}));
    QCOMPARE(Count(*school.main, "SELECT COUNT(*) FROM TchLog"), 0);
  }

  // A database error rolls the whole pass back and still enables and disconnects the clock.
  void databaseErrorRollsBack() {
    qvtest::School school;
    QVERIFY2(school.Create(), qPrintable(qvtest::FbTestDb::SkipReason()));
    AddStaff(*school.main);
    Exec(*school.main, "ALTER TABLE TchLog ADD CONSTRAINT ChkNoA CHECK (LogType <> 'A')");
    ScriptedClock clock;
    clock.SetLog(kAddr, {Rec("101", 0, At(2016, 3, 7, 7, 0, 1)), Rec("101", 2, At(2016, 3, 7, 9, 0, 1))});
    TTchClockLoader loader(*school.main->db, qvtest::SupervisorSession());
    QVERIFY_THROWS_EXCEPTION(std::exception, loader.Load(clock, kAddr, TextClock()));
    QCOMPARE(Count(*school.main, "SELECT COUNT(*) FROM TchLog"), 0);
    QCOMPARE(clock.Calls.back(), QStringLiteral("disconnect"));
    QVERIFY(!clock.Connected());
  }
};

QV_REGISTER_TEST(TestTchClockLoader)
#include "tst_kdBioClockDm.moc"
