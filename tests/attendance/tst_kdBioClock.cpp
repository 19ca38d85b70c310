// The clock loading windows over the network clock driver, installed as the program installs
// it, against simulated clocks on loopback: the staff window writes the sign-in log rows and the
// student window the register rows the loaders write from the same records; a clock asking for a
// comm key is refused with a message naming the setting until the key is set (the workstation's,
// or the clock's own); a clock that falls silent, closes the connection or sends a damaged reply,
// or a log whose records do not read as punches (a count that does not match them, an 8-byte
// clock without its user table) ends the pass with a message and nothing written; records of an
// impossible date are counted in the completion message; "Cancel" in the progress window stops
// the pass before anything is written, is told as information and gives the clock back at once,
// even a dead UDP clock. A gate clock that could not be read keeps the absence pass from marking
// anyone; a later loading corrects the absences an earlier one marked, never the clerk's. A punch
// dated after the allowed day is left out and told, the rest stored; a holiday of the school's
// calendar marks nobody absent; a second workstation loading the same clock is told so; the
// storing has its own step and its own "Cancel"; the clock is given back before any message.
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QMessageBox>
#include <algorithm>
#include <memory>

#include "attendance/AttendanceForms.h"
#include "attendance/BioClockRun.h"
#include "attendance/kdBioClock.h"
#include "attendance/kdBioClockDm.h"
#include "attendance/kdBioClockS.h"
#include "attendance/kdBioClockSDm.h"
#include "framework/ClockKeys.h"
#include "framework/FormFuc.h"
#include "framework/ProgressDlg.h"
#include "platform/clock/ZkClock.h"
#include "platform/settings/SettingsStore.h"
#include "shell/FormRegistry.h"
#include "tests/attendance/AbsTestSupport.h"
#include "tests/attendance/ClockTestSupport.h"
#include "tests/attendance/StaffTestSupport.h"
#include "tests/support/School.h"
#include "tests/support/SimClock.h"
#include "tests/support/SupervisorLogin.h"
#include "tests/support/TestRegistry.h"

using namespace stafftest;
using qvtest::SimClock;

namespace {

// The program's driver, with the workstation's settings, at the simulated clocks' port and with
// short waits.
void InstallDriver(int port, int transferMs = 500) {
  qv::clock::InstallZkClock([port, transferMs] {
    qv::clock::ZkOptions o = ReadClockOptions();
    o.Port = port;
    o.ConnectTimeoutMs = 300;
    o.UdpTryMs = 200;
    o.ReplyTimeoutMs = 600;
    o.TransferTimeoutMs = transferMs;
    return o;
  });
}

// The program's driver with its own waits, at the simulated clocks' port.
void InstallRealDriver(int port) {
  qv::clock::InstallZkClock([port] {
    qv::clock::ZkOptions o = ReadClockOptions();
    o.Port = port;
    return o;
  });
}

// n punches of T01 and T02 (clock numbers 101, 102) on Monday 07/03/2016, a minute apart from
// 07:00, states in, out and break in turn.
std::vector<SimClock::Punch> NumericLog(int n) {
  std::vector<SimClock::Punch> out;
  for (int i = 0; i < n; ++i)
    out.push_back({i % 2 ? QStringLiteral("102") : QStringLiteral("101"), i % 3, At(2016, 3, 7, 7, i, 0)});
  return out;
}

// n punches of T01 and T02 as an 8-byte clock keeps them: under its user numbers 1 and 2, which
// its user table gives the enrolment numbers 101 and 102.
std::vector<SimClock::Punch> ShortLog(int n) {
  std::vector<SimClock::Punch> out = NumericLog(n);
  for (size_t i = 0; i < out.size(); ++i) out[i].UserNo = uint16_t(i % 2 + 1);
  return out;
}

// The student clock school with two gate clocks at 127.0.0.2 and (when `second`) 127.0.0.3.
void GateSchool(TdmMain& main, bool second) {
  clocktest::AddClockSchool(main);
  abstest::Exec(main, second ? "UPDATE SysConfig SET BCIPAddrS = '127.0.0.2', BCIPAddrS2 = '127.0.0.3', "
                               "TimeI_Mor = '07:45', TimeI_Afn = '13:00'"
                             : "UPDATE SysConfig SET BCIPAddrS = '127.0.0.2', TimeI_Mor = '07:45', TimeI_Afn = '13:00'");
}

void SetCommKey(int key) {
  qv::settings::IniFile ini;
  if (key) ini.WriteInteger(qv::clock::kClockIniSection, qv::clock::kCommKeyIniKey, key);
  else ini.DeleteKey(qv::clock::kClockIniSection, qv::clock::kCommKeyIniKey);
}

SimClock::Punch P(const char* enroll, int state, const QDateTime& at) { return {QString::fromLatin1(enroll), state, at}; }

// The records of the staff loader's test of the late rule and the entry types.
std::vector<SimClock::Punch> StaffLog() {
  return {P("101", 0, At(2016, 3, 7, 7, 31, 0)),  P("101", 0, At(2016, 3, 7, 7, 31, 0)),
          P("101", 0, At(2016, 3, 7, 7, 45, 10)), P("101", 1, At(2016, 3, 7, 13, 0, 5)),
          P("102", 0, At(2016, 3, 7, 7, 30, 0)),  P("102", 2, At(2016, 3, 7, 10, 0, 0)),
          P("102", 4, At(2016, 3, 7, 11, 0, 0)),  P("103", 0, At(2016, 3, 7, 9, 0, 0)),
          P("101", 0, At(2016, 3, 5, 10, 0, 0)),  P("109", 0, At(2016, 3, 7, 7, 50, 0)),
          P("555", 0, At(2016, 3, 7, 7, 0, 0)),   P("A7", 0, At(2016, 3, 7, 7, 0, 0))};
}

// A school whose staff clock is the colour-screen one at the loopback address.
bool StaffSchool(qvtest::School& school) {
  if (!school.Create()) return false;
  AddStaff(*school.main);
  Exec(*school.main, "DELETE FROM SysConfig");
  Exec(*school.main, "INSERT INTO SysConfig (BCIPAddrT, BCFaceID) VALUES ('127.0.0.1', 0)");
  return true;
}
// Two workstations load one clock at once: the second workstation (a connection of its own)
// starts its loading when the first has written its rows and not yet committed them. Holds what
// the first loaded and what the second was told.
template <class TLoader>
struct TwoWorkstations {
  template <class TWhere, class TSettings>
  TwoWorkstations(qvtest::School& school, const TWhere& where, const TSettings& settings) {
    TdmMain other;
    school.db->Configure(*other.db);
    other.db->Connect();
    other.db->SetLockTimeout(1);
    TLoader first(*school.main->db, qvtest::SupervisorSession());
    TLoader second(*other.db, qvtest::SupervisorSession());
    bool ran = false;
    first.OnStoring = [&](int done, int total) {
      if (done == total && !ran) {
        ran = true;
        std::unique_ptr<qv::clock::IClockDevice> device = qv::clock::MakeClockDevice();
        try {
          second.Load(*device, where, settings);
        } catch (const EQuorvelError& e) {
          Told = e.Message();
        }
      }
      return true;
    };
    std::unique_ptr<qv::clock::IClockDevice> device = qv::clock::MakeClockDevice();
    First = first.Load(*device, where, settings);
    if (!ran) Told = QStringLiteral("(the second workstation never loaded)");
  }
  typename TLoader::Result First;
  QString Told;
};

}  // namespace

class TestClockWindowsOnTheNetwork : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { RegisterAttendanceForms(); }
  void cleanup() {
    qv::clock::SetClockDeviceFactory({});
    SetCommKey(0);
    qv::settings::IniFile().EraseSection(ClockKeysSection);
  }

  // The staff window over the driver writes the rows the loader writes from these records.
  void staffWindowLoadsTheClock() {
    qvtest::School school(qvtest::School::RecordMessages);
    QVERIFY2(StaffSchool(school), qPrintable(qvtest::FbTestDb::SkipReason()));
    SimClock sim;
    sim.Log = StaffLog();
    QVERIFY(sim.Start());
    InstallDriver(sim.Port());
    auto w = Open<TfrmBioClock>(*school.main, "frmBioClock");
    QVERIFY(w);
    QCOMPARE(w->edtBCIPAddr->text(), QStringLiteral("127.0.0.1"));
    QTest::mouseClick(w->btnStart, Qt::LeftButton);
    QCOMPARE(school.msgs->Texts,
             QStringList({"Load data completed!!!\n9 of the clock's 12 records stored (records stored before are not "
                          "stored again).\nEnrollment No. 555, A7 Not Found ! (2 records not loaded)\n1 punch was loaded "
                          "on a holiday of the calendar (05/03/2016): stored; no session is held on a holiday, so "
                          "nobody is marked late or absent that day."}));
    QCOMPARE(LogRows(*school.main, "T01"), QStringList({"05/03 10:00:00 I", "07/03 07:31:00 L Lewat",
                                                         "07/03 07:45:10 I", "07/03 13:00:05 O"}));
    QCOMPARE(LogRows(*school.main, "T02"), QStringList({"07/03 07:30:00 I", "07/03 10:00:00 A", "07/03 11:00:00"}));
    QCOMPARE(LogRows(*school.main, "T03"), QStringList({"07/03 09:00:00 I"}));
    QCOMPARE(LogRows(*school.main, "T09"), QStringList({"07/03 07:50:00 L Lewat"}));
    QCOMPARE(Count(*school.main, "SELECT COUNT(*) FROM TchLog"), 9);
    QVERIFY(sim.Enabled());
    QCOMPARE(sim.Codes().back(), uint16_t(1001));
    QVERIFY(w->isEnabled());
    QVERIFY(!TProgressDlg::Current());
  }

  // A clock with a comm key: refused with a message naming the setting while this workstation
  // has none or a wrong one; loaded once the setting holds the clock's key.
  void commKeySetting() {
    qvtest::School school(qvtest::School::RecordMessages);
    QVERIFY2(StaffSchool(school), qPrintable(qvtest::FbTestDb::SkipReason()));
    SimClock sim;
    sim.CommKey = 271828;
    sim.Log = StaffLog();
    QVERIFY(sim.Start());
    InstallDriver(sim.Port());
    auto w = Open<TfrmBioClock>(*school.main, "frmBioClock");
    w->btnStart->click();
    SetCommKey(314159);
    w->btnStart->click();
    QCOMPARE(school.msgs->Texts.size(), 2);
    for (const QString& m : school.msgs->Texts) {
      QVERIFY2(m.startsWith(QStringLiteral("! ConnectDevice ErrorNo.=2005\n")), qPrintable(m));
      QVERIFY2(m.contains(QStringLiteral("CommKey in the [BioClock] section of ") + qv::settings::IniFilePath()),
               qPrintable(m));
    }
    QCOMPARE(Count(*school.main, "SELECT COUNT(*) FROM TchLog"), 0);
    SetCommKey(271828);
    w->btnStart->click();
    QVERIFY(school.msgs->Texts.last().startsWith(QStringLiteral("Load data completed!!!\n9 of the clock's 12 records")));
    QCOMPARE(Count(*school.main, "SELECT COUNT(*) FROM TchLog"), 9);
  }

  // Gate clocks with different keys: each clock's own key (set beside its address) opens it, the
  // workstation's key serves the clock without one.
  void commKeyPerClock() {
    qvtest::School school(qvtest::School::RecordMessages);
    QVERIFY2(school.Create(), qPrintable(qvtest::FbTestDb::SkipReason()));
    GateSchool(*school.main, true);
    SimClock gate1, gate2;
    gate1.CommKey = 1111;
    gate1.Log = {P("1", 0, At(2016, 3, 2, 7, 46, 30))};
    gate2.CommKey = 2222;
    gate2.Log = {P("11", 0, At(2016, 3, 2, 13, 5))};
    QVERIFY(gate1.Start("127.0.0.2"));
    QVERIFY(gate2.Start("127.0.0.3", gate1.Port()));
    SetCommKey(1111);
    SaveClockKey(QStringLiteral("127.0.0.3"), QStringLiteral("2222"));
    InstallDriver(gate1.Port());
    auto w = Open<TfrmBioClockS>(*school.main, "frmBioClockS");
    w->btnStart->click();
    QCOMPARE(school.msgs->errors, QStringList());
    QCOMPARE(clocktest::Lines(*school.main).filter(QStringLiteral(":L")),
             QStringList({"02/03 4A 1:A01:L", "02/03 4B 1:B01:L"}));
  }

  // A gate clock that closes the connection while its log is read: the pupils who may have
  // signed in on it are not marked absent, and the message names them. Repaired and loaded again,
  // its punches come in and nobody is absent.
  void failedGateClockMarksNobodyAbsent() {
    qvtest::School school(qvtest::School::RecordMessages);
    QVERIFY2(school.Create(), qPrintable(qvtest::FbTestDb::SkipReason()));
    GateSchool(*school.main, true);
    SimClock gate1;
    gate1.RecordSize = 16;
    gate1.Log = {P("1", 0, At(2016, 3, 2, 7, 46, 30)), P("2", 0, At(2016, 3, 2, 7, 40)), P("7", 0, At(2016, 3, 2, 13, 5, 40))};
    QVERIFY(gate1.Start("127.0.0.2"));
    const std::vector<SimClock::Punch> second{P("3", 0, At(2016, 3, 2, 7, 30)), P("11", 0, At(2016, 3, 2, 12, 30)),
                                              P("21", 0, At(2016, 3, 2, 13, 10))};
    auto gate2 = std::make_unique<SimClock>();
    gate2->CloseOn = 1503;
    gate2->Log = second;
    QVERIFY(gate2->Start("127.0.0.3", gate1.Port()));
    InstallDriver(gate1.Port());
    auto w = Open<TfrmBioClockS>(*school.main, "frmBioClockS");
    w->btnStart->click();
    QCOMPARE(clocktest::Lines(*school.main), QStringList({"02/03 4A 1:A01:L", "02/03 4B 2:A07:L"}));
    QCOMPARE(school.msgs->Texts,
             QStringList({"ConnectDevice[1]; Load data completed.\n3 of the clock's 3 records loaded. Late marks written: 2.",
                          "! ReadLog[2] ErrorNo.=-6\n" + qv::clock::ClockErrorText(-6) + "\nNothing was loaded from this clock.",
                          "No absences were marked, because clock 2 (127.0.0.3) could not be read: a student without a "
                          "record on the clocks that were read may have signed in on it.\nLeft unmarked on 02/03/2016: "
                          "C01, A03, B01.\nLoad again when every clock answers."}));
    gate2 = std::make_unique<SimClock>();
    gate2->Log = second;
    QVERIFY(gate2->Start("127.0.0.3", gate1.Port()));
    school.msgs->Texts.clear();
    school.msgs->errors.clear();
    w->btnStart->click();
    QCOMPARE(clocktest::Lines(*school.main), QStringList({"02/03 1A 1:C01:L", "02/03 4A 1:A01:L", "02/03 4B 2:A07:L"}));
    QCOMPARE(school.msgs->errors, QStringList());
  }

  // A loading marks absent whom the clocks it read did not see; a later loading (a new window)
  // that brings their punches of that day corrects the marks it made: late for a late sign-in,
  // else the line goes. A line the clerk wrote stays as the clerk wrote it.
  void reloadCorrectsTheLoadingsAbsences() {
    qvtest::School school(qvtest::School::RecordMessages);
    QVERIFY2(school.Create(), qPrintable(qvtest::FbTestDb::SkipReason()));
    GateSchool(*school.main, false);
    const QDate wed(2016, 3, 2);
    abstest::Exec(*school.main, "INSERT INTO Absent (Class, AbsDate) VALUES ('1A', ?)", {wed});
    abstest::Exec(*school.main,
                  "INSERT INTO AbsentD (Class, AbsDate, ItemNo, StuID, AbsType) VALUES ('1A', ?, 1, 'C01', '0')", {wed});
    SimClock gate1, gate2;
    gate1.Log = {P("1", 0, At(2016, 3, 2, 7, 46, 30)), P("2", 0, At(2016, 3, 2, 7, 40))};
    gate2.Log = {P("3", 0, At(2016, 3, 2, 7, 50)), P("11", 1, At(2016, 3, 2, 17, 30)), P("21", 0, At(2016, 3, 2, 12, 0))};
    QVERIFY(gate1.Start("127.0.0.2"));
    QVERIFY(gate2.Start("127.0.0.3", gate1.Port()));
    InstallDriver(gate1.Port());
    {
      auto w = Open<TfrmBioClockS>(*school.main, "frmBioClockS");
      w->btnStart->click();
    }
    QCOMPARE(clocktest::Lines(*school.main), QStringList({"02/03 1A 1:C01:0", "02/03 4A 1:A01:L", "02/03 4A 3:A03:0",
                                                          "02/03 4B 1:B01:0", "02/03 4B 2:A07:0"}));
    auto w = Open<TfrmBioClockS>(*school.main, "frmBioClockS");
    w->edtBCIPAddr.value(1)->setText(QStringLiteral("127.0.0.3"));
    w->btnStart->click();
    QCOMPARE(clocktest::Lines(*school.main),
             QStringList({"02/03 1A 1:C01:0", "02/03 4A 1:A01:L", "02/03 4A 3:A03:L", "02/03 4B 2:A07:0"}));
    QCOMPARE(school.msgs->errors, QStringList());
  }

  // Logs whose records do not read as punches are refused whole with what is wrong: records of
  // 16 bytes announced as twice as many (they would read as 8-byte records, every state "in"),
  // 25 of them announced as 10 (40-byte records of nobody), an 8-byte clock whose user table
  // cannot be read (its user numbers would be taken for enrolment numbers).
  void misreadLogStoresNothing_data() {
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("punches");
    QTest::addColumn<int>("announced");
    QTest::addColumn<int>("userSize");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<bool>("userNos");  // 8-byte records under the clock's own small user numbers
    QTest::newRow("16 bytes, twice the count") << 16 << 4 << 8 << 72 << -7
                                               << "It announced 8 records, but the 64 bytes it sent are 4 records of 16 bytes."
                                               << false;
    QTest::newRow("16 bytes, 25 announced as 10")
        << 16 << 25 << 10 << 72 << -7 << "It announced 10 records, but the 400 bytes it sent are 25 records of 16 bytes."
        << false;
    QTest::newRow("8 bytes without the user table") << 8 << 4 << -1 << 0 << -8 << "" << false;
    // Pairs of them would pass for 16-byte records of made-up enrolment numbers.
    QTest::newRow("8 bytes announced as half their number")
        << 8 << 40 << 20 << 72 << -7 << "It announced 20 records, but the 320 bytes it sent are 40 records of 8 bytes."
        << true;
    // The count is right: what is missing is the user table, whatever the bytes would pass for.
    QTest::newRow("8 bytes without the user table, an even number") << 8 << 40 << -1 << 0 << -8 << "" << true;
  }
  void misreadLogStoresNothing() {
    QFETCH(int, size);
    QFETCH(int, punches);
    QFETCH(int, announced);
    QFETCH(int, userSize);
    QFETCH(int, error);
    QFETCH(QString, detail);
    QFETCH(bool, userNos);
    qvtest::School school(qvtest::School::RecordMessages);
    QVERIFY2(StaffSchool(school), qPrintable(qvtest::FbTestDb::SkipReason()));
    SimClock sim;
    sim.RecordSize = size;
    sim.UserSize = userSize;
    sim.AnnouncedCount = announced;
    sim.Log = userNos ? ShortLog(punches) : NumericLog(punches);
    QVERIFY(sim.Start());
    InstallDriver(sim.Port());
    auto w = Open<TfrmBioClock>(*school.main, "frmBioClock");
    w->btnStart->click();
    const QString text = qv::clock::ClockErrorText(error);
    QCOMPARE(school.msgs->errors, QStringList({QStringLiteral("! ReadLog ErrorNo.=%1\n").arg(error) + text +
                                               (detail.isEmpty() ? QString() : u'\n' + detail) +
                                               QStringLiteral("\nNothing was loaded.")}));
    QCOMPARE(Count(*school.main, "SELECT COUNT(*) FROM TchLog"), 0);
    QVERIFY(sim.Enabled());
  }

  // Records of an impossible date are left out, and the completion message says how many.
  void skippedRecordsAreCounted() {
    qvtest::School school(qvtest::School::RecordMessages);
    QVERIFY2(StaffSchool(school), qPrintable(qvtest::FbTestDb::SkipReason()));
    SimClock sim;
    sim.Log = NumericLog(4);
    const SimClock::Punch feb{QStringLiteral("101"), 0, At(2016, 2, 28, 7, 0, 0)};
    QByteArray bad = sim.Record(feb), none = sim.Record(feb);
    const uint32_t t = SimClock::EncodeTime(feb.Moment) + 3 * 86400;  // "31/02/2016"
    for (int i = 0; i < 4; ++i) {
      bad[27 + i] = char(t >> (8 * i));
      none[27 + i] = 0;
    }
    sim.RawRecords = {bad, none};
    QVERIFY(sim.Start());
    InstallDriver(sim.Port());
    auto w = Open<TfrmBioClock>(*school.main, "frmBioClock");
    w->btnStart->click();
    QCOMPARE(school.msgs->Texts,
             QStringList({"Load data completed!!!\n4 of the clock's 4 records stored (records stored before are not "
                          "stored again).\n2 records of the clock were not loaded: their date is impossible (such as 31 "
                          "February, or none)."}));
    QCOMPARE(Count(*school.main, "SELECT COUNT(*) FROM TchLog"), 4);
  }

  // "Cancel" while a dead UDP gate clock is read answers at once (the old waits on the dead clock
  // took several seconds; the bound is generous): nothing of it is loaded, no absences are marked,
  // the next clock is not reached, and the clerk is told, not warned. The progress window showed
  // the clock and a bar meanwhile.
  void cancelOnADeadUdpClock() {
    qvtest::School school(qvtest::School::RecordMessages);
    QVERIFY2(school.Create(), qPrintable(qvtest::FbTestDb::SkipReason()));
    GateSchool(*school.main, true);
    SimClock dead, next;
    dead.Tcp = false;
    dead.SilentFrom = 1503;
    dead.Log = {P("1", 0, At(2016, 3, 2, 7, 46, 30))};
    next.Log = dead.Log;
    QVERIFY(dead.Start("127.0.0.2"));
    QVERIFY(next.Start("127.0.0.3", dead.Port()));
    InstallRealDriver(dead.Port());
    auto w = Open<TfrmBioClockS>(*school.main, "frmBioClockS");
    QElapsedTimer sinceCancel;
    QString clock;
    bool bar = false;
    QTimer::singleShot(800, [&] {
      if (TfrmProgress* p = TProgressDlg::Current()) {
        clock = p->Label1->text();
        bar = p->ProgressBar->isVisible();
        sinceCancel.start();
        QTest::mouseClick(p->btnCancel, Qt::LeftButton);
      }
    });
    w->btnStart->click();
    QVERIFY(sinceCancel.isValid());
    QVERIFY2(sinceCancel.elapsed() < 3000, qPrintable(QString::number(sinceCancel.elapsed())));
    QCOMPARE(clock, QStringLiteral("Clock 1 at 127.0.0.2"));
    QVERIFY(bar);
    QCOMPARE(school.msgs->errors, QStringList());
    QCOMPARE(school.msgs->others.size(), 1);
    QVERIFY(school.msgs->others.first().startsWith(QStringLiteral("The loading was cancelled at clock 1")));
    QCOMPARE(clocktest::Lines(*school.main), QStringList());
    QVERIFY(next.Codes().empty());
    QVERIFY(w->isEnabled());
  }

  // A clock that stops answering, cuts its answer short or spoils a checksum in the middle of
  // the read: a message, nothing written, the clock enabled again where it still answers.
  void failedReadWritesNothing_data() {
    QTest::addColumn<int>("fault");
    QTest::addColumn<QString>("message");
    QTest::newRow("silent") << 0 << "! ReadLog ErrorNo.=-2\n" + qv::clock::ClockErrorText(-2) + "\nNothing was loaded.";
    QTest::newRow("closed in the middle of a reply")
        << 1 << "! ReadLog ErrorNo.=-6\n" + qv::clock::ClockErrorText(-6) + "\nNothing was loaded.";
    QTest::newRow("bad checksum") << 2 << "! ReadLog ErrorNo.=-4\n" + qv::clock::ClockErrorText(-4) + "\nNothing was loaded.";
  }
  void failedReadWritesNothing() {
    QFETCH(int, fault);
    QFETCH(QString, message);
    qvtest::School school(qvtest::School::RecordMessages);
    QVERIFY2(StaffSchool(school), qPrintable(qvtest::FbTestDb::SkipReason()));
    SimClock sim;
    sim.Log = StaffLog();
    for (int i = 0; i < 200; ++i) sim.Log.push_back(P("101", 1, At(2016, 3, 8, 8, 0, i % 60)));
    if (fault == 0) sim.SilentFrom = 1504;
    if (fault == 1) sim.CutShortOn = 1504;
    if (fault == 2) sim.BadChecksumOn = 1504;
    QVERIFY(sim.Start());
    InstallDriver(sim.Port());
    auto w = Open<TfrmBioClock>(*school.main, "frmBioClock");
    w->btnStart->click();
    QCOMPARE(school.msgs->Texts, QStringList({message}));
    QCOMPARE(Count(*school.main, "SELECT COUNT(*) FROM TchLog"), 0);
    if (fault != 0) QVERIFY(sim.Enabled());
    QVERIFY(w->isEnabled());
  }

  // "Cancel" in the progress window while the clock is read: nothing written, the clock enabled
  // and told goodbye, the window usable again.
  void cancelBeforeAnythingIsWritten() {
    qvtest::School school(qvtest::School::RecordMessages);
    QVERIFY2(StaffSchool(school), qPrintable(qvtest::FbTestDb::SkipReason()));
    SimClock sim;
    sim.Log = StaffLog();
    for (int i = 0; i < 200; ++i) sim.Log.push_back(P("101", 1, At(2016, 3, 8, 8, 0, i % 60)));
    sim.SilentFrom = 1504;
    QVERIFY(sim.Start());
    InstallDriver(sim.Port(), 60000);  // the read would wait a minute
    auto w = Open<TfrmBioClock>(*school.main, "frmBioClock");
    bool sawProgress = false;
    QTimer::singleShot(200, [&] {
      if (TfrmProgress* p = TProgressDlg::Current()) {
        sawProgress = p->isVisible() && p->btnCancel->isVisible() && !w->isEnabled();
        QTest::mouseClick(p->btnCancel, Qt::LeftButton);
      }
    });
    w->btnStart->click();
    QVERIFY(sawProgress);
    // Told as what it is, not as an error.
    QCOMPARE(school.msgs->Texts, QStringList({ClockCancelledMessage}));
    QVERIFY(school.msgs->errors.isEmpty());
    QCOMPARE(Count(*school.main, "SELECT COUNT(*) FROM TchLog"), 0);
    const std::vector<uint16_t> codes = sim.Codes();
    QCOMPARE(codes[codes.size() - 2], uint16_t(1002));
    QCOMPARE(codes.back(), uint16_t(1001));
    QVERIFY(w->isEnabled());
  }

  // The student window over the driver: the gate clock (16-byte records) writes the register
  // rows the loader writes from the same records; the second clock is down and reported, so
  // nobody is marked absent and the message says whom that left unmarked; the third box is empty,
  // so the fourth clock is never reached.
  void studentWindowLoadsTheClocks() {
    qvtest::School school(qvtest::School::RecordMessages);
    QVERIFY2(school.Create(), qPrintable(qvtest::FbTestDb::SkipReason()));
    clocktest::AddClockSchool(*school.main);
    abstest::Exec(*school.main,
                  "UPDATE SysConfig SET BCIPAddrS = '127.0.0.2', BCIPAddrS2 = '127.0.0.3', BCIPAddrS4 = '127.0.0.5', "
                  "TimeI_Mor = '07:45', TimeI_Afn = '13:00'");
    const QDate wed(2016, 3, 2);
    abstest::Exec(*school.main, "INSERT INTO Absent (Class, AbsDate) VALUES ('4A', ?)", {wed});
    abstest::Exec(*school.main,
                  "INSERT INTO AbsentD (Class, AbsDate, ItemNo, StuID, AbsType) VALUES ('4A', ?, 3, 'A03', 'S')", {wed});
    SimClock gate;
    gate.RecordSize = 16;
    gate.Log = {P("1", 0, At(2016, 3, 2, 7, 46, 30)), P("2", 0, At(2016, 3, 2, 7, 45, 40)),
                P("11", 1, At(2016, 3, 2, 12, 30)),    P("7", 0, At(2016, 3, 2, 13, 5, 40)),
                P("4", 0, At(2016, 3, 2, 7, 50)),      P("99", 0, At(2016, 3, 2, 7, 0)),
                P("1", 0, At(2016, 3, 10, 7, 0))};
    QVERIFY(gate.Start("127.0.0.2"));
    SimClock never;  // the fourth clock, behind the empty third box
    never.Log = gate.Log;
    QVERIFY(never.Start("127.0.0.5", gate.Port()));
    InstallDriver(gate.Port());
    auto w = Open<TfrmBioClockS>(*school.main, "frmBioClockS");
    QVERIFY(w);
    QCOMPARE(w->edtBCIPAddr.value(1)->text(), QStringLiteral("127.0.0.3"));
    QTest::mouseClick(w->btnStart, Qt::LeftButton);
    QCOMPARE(clocktest::Lines(*school.main), QStringList({"02/03 4A 1:A01:L", "02/03 4A 3:A03:S", "02/03 4B 2:A07:L"}));
    QCOMPARE(clocktest::Registers(*school.main), QStringList({"02/03 4A", "02/03 4B"}));
    QCOMPARE(school.msgs->Texts,
             QStringList({"ConnectDevice[1]; Load data completed.\n5 of the clock's 7 records loaded. Late marks written: "
                          "2.\nStudent A04 has left the school: the record of 02/03/2016 07:50:00 AM is not loaded.\n"
                          "Enrollment No. 99 Not Found ! (1 record not loaded)",
                          "! ConnectDevice[2] ErrorNo.=-1\n" + qv::clock::ClockErrorText(-1),
                          "No absences were marked, because clock 2 (127.0.0.3) could not be read: a student without "
                          "a record on the clocks that were read may have signed in on it.\nLeft unmarked on "
                          "02/03/2016: C01.\nLeft unmarked on 10/03/2016: C01, A02, A03, A06, B01, A07.\nLoad again "
                          "when every clock answers."}));
    QVERIFY(gate.Enabled());
    QVERIFY(never.Codes().empty());
  }

  // A punch dated after the allowed day (a clock whose time ran ahead) among good ones: the good
  // ones are stored, the clerk is told how many were left out and their dates, in the one
  // completion message that blames the date; the next loading reads the clock again.
  void laterPunchLeftOut() {
    qvtest::School school(qvtest::School::RecordMessages);
    QVERIFY2(StaffSchool(school), qPrintable(qvtest::FbTestDb::SkipReason()));
    SimClock sim;
    sim.Log = StaffLog();
    const QDate ahead = QDate::currentDate().addYears(1);
    sim.Log.push_back(P("101", 0, QDateTime(ahead, QTime(7, 20))));
    QVERIFY(sim.Start());
    InstallDriver(sim.Port());
    auto w = Open<TfrmBioClock>(*school.main, "frmBioClock");
    w->btnStart->click();
    w->btnStart->click();
    const QString latest = LatestClockDate(school.main->Session).toString(QStringLiteral("dd/MM/yyyy"));
    const QString later = QStringLiteral("1 record of the clock was not loaded: dated after %1, a day still to come (%2). "
                                         "Set the clock's date and time right; these records stay on the clock.")
                              .arg(latest, ahead.toString(QStringLiteral("dd/MM/yyyy")));
    // The Saturday punch of T01 (a holiday of the teachers' calendar) is named once it is stored.
    const QString holiday = QStringLiteral("\n1 punch was loaded on a holiday of the calendar (05/03/2016): stored; no "
                                           "session is held on a holiday, so nobody is marked late or absent that day.");
    QCOMPARE(school.msgs->Texts,
             QStringList({"Load data completed!!!\n9 of the clock's 12 records stored (records stored before are not "
                          "stored again).\nEnrollment No. 555, A7 Not Found ! (2 records not loaded)\n" + later + holiday,
                          "Load data completed!!!\n0 of the clock's 12 records stored (records stored before are not "
                          "stored again).\nEnrollment No. 555, A7 Not Found ! (2 records not loaded)\n" + later}));
    QCOMPARE(school.msgs->errors, QStringList());
    QCOMPARE(Count(*school.main, "SELECT COUNT(*) FROM TchLog"), 9);
  }

  // A clock whose every record is nobody's: one message saying nothing was stored and why,
  // shown once the clock was given back (enabled, told goodbye).
  void everyRecordRefused() {
    qvtest::School school(qvtest::School::RecordMessages);
    QVERIFY2(StaffSchool(school), qPrintable(qvtest::FbTestDb::SkipReason()));
    SimClock sim;
    for (int i = 0; i < 20; ++i) sim.Log.push_back(P("524289", 0, At(2016, 3, 7, 7, i, 0)));
    QVERIFY(sim.Start());
    InstallDriver(sim.Port());
    bool givenBack = false;
    school.msgs->Answer = [&](const QString&) {
      givenBack = sim.Enabled() && !sim.Codes().empty() && sim.Codes().back() == 1001;
      return QMessageBox::Ok;
    };
    auto w = Open<TfrmBioClock>(*school.main, "frmBioClock");
    w->btnStart->click();
    QCOMPARE(school.msgs->errors, QStringList({"Nothing was stored: none of the clock's records could be loaded.\n"
                                               "Enrollment No. 524289 Not Found ! (20 records not loaded)"}));
    QCOMPARE(school.msgs->Texts.size(), 1);
    QVERIFY(givenBack);
    QCOMPARE(Count(*school.main, "SELECT COUNT(*) FROM TchLog"), 0);
  }

  // A sign-in on a Saturday the teachers' calendar does not hold as a holiday, by a teacher whose
  // session starts from Monday to Friday only: stored as an ordinary sign-in, not late, and the
  // message names the day; the Monday's late sign-in stays late, the Saturday's sign-out and the
  // sign-ins of a session that starts every day are not named.
  void signInOnADayWithoutSessionIsNamed() {
    qvtest::School school(qvtest::School::RecordMessages);
    QVERIFY2(StaffSchool(school), qPrintable(qvtest::FbTestDb::SkipReason()));
    SimClock sim;
    sim.Log = {P("101", 0, At(2016, 3, 12, 9, 0)), P("101", 1, At(2016, 3, 12, 13, 0)), P("101", 0, At(2016, 3, 14, 9, 0)),
               P("102", 0, At(2016, 3, 13, 8, 0)), P("103", 0, At(2016, 3, 12, 9, 0))};
    QVERIFY(sim.Start());
    InstallDriver(sim.Port());
    auto w = Open<TfrmBioClock>(*school.main, "frmBioClock");
    QVERIFY(w);
    w->btnStart->click();
    QCOMPARE(school.msgs->Texts,
             QStringList({"Load data completed!!!\n5 of the clock's 5 records stored (records stored before are not "
                          "stored again).\n2 sign-ins were loaded on a day the teacher's session holds no class "
                          "(12/03/2016, 13/03/2016): stored; nobody is marked late that day."}));
    QCOMPARE(LogRows(*school.main, "T01"), QStringList({"12/03 09:00:00 I", "12/03 13:00:00 O", "14/03 09:00:00 L Lewat"}));
    QCOMPARE(LogRows(*school.main, "T02"), QStringList({"13/03 08:00:00 I"}));
    QCOMPARE(LogRows(*school.main, "T03"), QStringList({"12/03 09:00:00 I"}));
  }

  // Punches on a holiday of the school's calendar ("CUTI UJIAN", Friday) and on a Saturday the
  // school keeps as a holiday: no session is held, so nobody is marked absent or late on those
  // days (the punches are loaded); the ordinary Wednesday marks the absent as before. The messages
  // say so.
  void holidaysMarkNobodyAbsent() {
    qvtest::School school(qvtest::School::RecordMessages);
    QVERIFY2(school.Create(), qPrintable(qvtest::FbTestDb::SkipReason()));
    GateSchool(*school.main, false);
    for (const char* standard : {"1", "4"}) {
      abstest::Exec(*school.main, "INSERT INTO Holiday (Standard, HDate, DateDesc) VALUES (?, ?, 'CUTI UJIAN')",
                    {standard, QDate(2016, 3, 4)});
      abstest::Exec(*school.main, "INSERT INTO Holiday (Standard, HDate, DateDesc) VALUES (?, ?, 'SABTU')",
                    {standard, QDate(2016, 3, 5)});
    }
    SimClock gate;
    gate.Log = {P("1", 0, At(2016, 3, 2, 7, 40)), P("2", 0, At(2016, 3, 2, 7, 41)), P("3", 0, At(2016, 3, 2, 7, 42)),
                P("11", 0, At(2016, 3, 2, 12, 50)), P("7", 0, At(2016, 3, 2, 12, 51)),
                P("1", 0, At(2016, 3, 4, 7, 50)), P("1", 0, At(2016, 3, 5, 8, 0))};
    QVERIFY(gate.Start("127.0.0.2"));
    InstallDriver(gate.Port());
    auto w = Open<TfrmBioClockS>(*school.main, "frmBioClockS");
    // The load's progress window is gone before it says how the load went.
    QStringList saidOverProgress;
    school.msgs->Hook = [&](TMsgKind, const QString& text, QMessageBox::StandardButtons) {
      if (TfrmProgress* p = TProgressDlg::Current(); p && p->isVisible()) saidOverProgress << text;
      return QMessageBox::Ok;
    };
    w->btnStart->click();
    school.msgs->Hook = {};
    QVERIFY2(saidOverProgress.isEmpty(), qPrintable(saidOverProgress.join(u'\n')));
    QCOMPARE(clocktest::Lines(*school.main), QStringList({"02/03 1A 1:C01:0"}));
    QVERIFY2(school.msgs->Texts.first().contains(QStringLiteral("2 punches were loaded on a holiday of the calendar "
                                                                "(04/03/2016, 05/03/2016)")),
             qPrintable(school.msgs->Texts.first()));
    QCOMPARE(school.msgs->errors, QStringList());
    QCOMPARE(school.msgs->Texts.last(),
             QStringLiteral("Absences marked: 1. Absences of an earlier loading corrected: 0.\nNobody was marked absent "
                            "on 04/03/2016, 05/03/2016 in the classes whose calendar holds them as holidays: no school "
                            "days; the punches of those days are loaded."));
  }

  // A gate clock a year behind, and one whose log runs across the year's end: the punches are
  // loaded as the clock dated them, with the warning, and nobody is marked absent on a day outside
  // the school year; a day of the year marks the absent as before. The message says so.
  void noAbsenceOutsideTheSchoolYear() {
    qvtest::School school(qvtest::School::RecordMessages);
    QVERIFY2(school.Create(), qPrintable(qvtest::FbTestDb::SkipReason()));
    GateSchool(*school.main, false);
    // Pupils of the school since 2014; this school year from 04/01/2016 to 18/11/2016.
    abstest::Exec(*school.main, "UPDATE Student SET RegDate = ? WHERE RegDate = ?", {QDate(2014, 1, 6), QDate(2016, 1, 1)});
    abstest::Exec(*school.main, "UPDATE SysConfig SET StDate1 = ?, EnDate2 = ?", {QDate(2016, 1, 4), QDate(2016, 11, 18)});
    SimClock gate;
    gate.Log = {P("1", 0, At(2015, 12, 15, 7, 40)), P("2", 0, At(2015, 12, 15, 7, 50)), P("3", 0, At(2015, 12, 31, 7, 41)),
                P("1", 0, At(2016, 1, 4, 7, 40)),   P("2", 0, At(2016, 1, 4, 7, 41)),   P("3", 0, At(2016, 1, 4, 7, 42)),
                P("6", 0, At(2016, 1, 4, 7, 43)),   P("11", 0, At(2016, 1, 4, 12, 50)), P("7", 0, At(2016, 1, 4, 12, 51))};
    QVERIFY(gate.Start("127.0.0.2"));
    InstallDriver(gate.Port());
    auto w = Open<TfrmBioClockS>(*school.main, "frmBioClockS");
    w->btnStart->click();
    // The punches of 15/12/2015 are loaded as the clock gave them, but no session was held then:
    // the late one marks nobody late; the absent of 04/01/2016 only.
    QCOMPARE(clocktest::Lines(*school.main), QStringList({"04/01 1A 1:C01:0", "04/01 4A 4:A04:0"}));
    QCOMPARE(school.msgs->errors, QStringList());
    QVERIFY2(school.msgs->Texts.first().contains("Warning: 3 punches loaded are dated outside the school year (04/01/2016 "
                                                 "to 18/11/2016): 15/12/2015 (2 records), 31/12/2015."),
             qPrintable(school.msgs->Texts.first()));
    QCOMPARE(school.msgs->Texts.last(),
             QStringLiteral("Absences marked: 2. Absences of an earlier loading corrected: 0.\nNobody was marked absent "
                            "on 15/12/2015, 31/12/2015: outside the school year (04/01/2016 to 18/11/2016), so no school "
                            "day of this year's classes. The punches are loaded as the clock dated them; check the "
                            "clock's date."));
  }

  // An in and an out punch of one teacher in the same second: one entry is kept and the message
  // says the other was not stored for that reason, not that it was stored before; a teacher who
  // punches on a day of his leave is named.
  void staffClockSaysWhatHappened() {
    qvtest::School school(qvtest::School::RecordMessages);
    QVERIFY2(StaffSchool(school), qPrintable(qvtest::FbTestDb::SkipReason()));
    Exec(*school.main, "INSERT INTO TchAbs (AbDate, TchID, ToDate, AType, Reason) VALUES (?, 'T02', ?, 'C', '01')",
         {QDate(2016, 3, 7), QDate(2016, 3, 8)});
    SimClock sim;
    sim.Log = {P("101", 0, At(2016, 3, 7, 7, 20, 5)), P("101", 1, At(2016, 3, 7, 7, 20, 5)),
               P("102", 0, At(2016, 3, 8, 7, 25, 0)), P("103", 0, At(2016, 3, 8, 7, 26, 0))};
    QVERIFY(sim.Start());
    InstallDriver(sim.Port());
    auto w = Open<TfrmBioClock>(*school.main, "frmBioClock");
    w->btnStart->click();
    w->btnStart->click();
    QCOMPARE(school.msgs->Texts,
             QStringList({"Load data completed!!!\n3 of the clock's 4 records stored; 0 stored before and not stored "
                          "again.\nNot stored, as the teacher's log keeps one entry a second and holds another punch "
                          "of that second: T01 out 07/03/2016 07:20:05 AM.\nPunched on a day of leave (Teacher "
                          "Absence): T02 08/03/2016. The punches are stored; check the leave.",
                          "Load data completed!!!\n0 of the clock's 4 records stored; 3 stored before and not stored "
                          "again.\nNot stored, as the teacher's log keeps one entry a second and holds another punch "
                          "of that second: T01 out 07/03/2016 07:20:05 AM.\nPunched on a day of leave (Teacher "
                          "Absence): T02 08/03/2016. The punches are stored; check the leave."}));
    QCOMPARE(LogRows(*school.main, "T01"), QStringList({"07/03 07:20:05 I"}));
    QCOMPARE(Count(*school.main, "SELECT COUNT(*) FROM TchLog"), 3);
  }

  // A clock that takes the connection and answers nothing within the program's wait (a clock
  // that answers only after 20 s looks so to the driver) is not called absent from its address:
  // the clerk is told it is there but slow, and nothing is stored.
  void slowClockIsToldAsSlow() {
    qvtest::School school(qvtest::School::RecordMessages);
    QVERIFY2(StaffSchool(school), qPrintable(qvtest::FbTestDb::SkipReason()));
    SimClock sim;
    sim.Log = StaffLog();
    sim.Silent = true;
    QVERIFY(sim.Start());
    InstallDriver(sim.Port());
    auto w = Open<TfrmBioClock>(*school.main, "frmBioClock");
    w->btnStart->click();
    QCOMPARE(school.msgs->errors.size(), 1);
    const QString told = school.msgs->errors.first();
    QVERIFY2(told.startsWith("! ConnectDevice ErrorNo.=-9\nA device at this address took the connection but did not "
                             "answer"),
             qPrintable(told));
    QVERIFY2(!told.contains("does not answer at this address"), qPrintable(told));
    QCOMPARE(Count(*school.main, "SELECT COUNT(*) FROM TchLog"), 0);
  }

  // Two workstations load the same clock at once: the second, whose rows the first is storing,
  // is told that another workstation is loading the clock; nothing of it is stored, no database
  // error reaches the clerk, and the first stores everything once.
  void twoWorkstationsLoadOneClock_data() { qvtest::AddDbModes(); }
  void twoWorkstationsLoadOneClock() {
    QV_TEST_SCHOOL(school);
    AddStaff(*school.main);
    Exec(*school.main, "DELETE FROM SysConfig");
    Exec(*school.main, "INSERT INTO SysConfig (BCIPAddrT, BCFaceID) VALUES ('127.0.0.1', 0)");
    SimClock sim;
    sim.Log = StaffLog();
    QVERIFY(sim.Start());
    InstallDriver(sim.Port());
    const TStaffClockSettings settings = TStaffClockSettings::Read(*school.main->db);
    const TwoWorkstations<TTchClockLoader> both(school, QStringLiteral("127.0.0.1"), settings);
    QCOMPARE(both.First.Written, 9);
    QCOMPARE(both.Told, ClockBusyMessage(QStringLiteral("this clock")));
    QCOMPARE(Count(*school.main, "SELECT COUNT(*) FROM TchLog"), 9);
    QVERIFY(sim.Enabled());
  }

  // The same with a gate clock: the second workstation is told, stores nothing and marks nobody
  // absent; the first stores its late marks and absences once.
  void twoWorkstationsLoadOneGateClock_data() { qvtest::AddDbModes(); }
  void twoWorkstationsLoadOneGateClock() {
    QV_TEST_SCHOOL(school);
    GateSchool(*school.main, false);
    SimClock gate;
    gate.Log = {P("1", 0, At(2016, 3, 2, 7, 46, 30)), P("7", 0, At(2016, 3, 2, 13, 5, 40))};
    QVERIFY(gate.Start("127.0.0.2"));
    InstallDriver(gate.Port());
    const TStudentClockSettings settings = TStudentClockSettings::Read(*school.main->db);
    const TwoWorkstations<TStuClockLoader> both(school, settings.Addresses, settings);
    QCOMPARE(both.Told, ClockBusyMessage(QStringLiteral("clock 1 (127.0.0.2)")));
    QCOMPARE(both.First.Late, 2);
    QCOMPARE(clocktest::Lines(*school.main),
             QStringList({"02/03 1A 1:C01:0", "02/03 4A 1:A01:L", "02/03 4A 2:A02:0", "02/03 4A 3:A03:0",
                          "02/03 4B 1:B01:0", "02/03 4B 2:A07:L"}));
  }

  // "Cancel" while the punches are stored: the progress window shows the storing as its own step
  // with its own count; nothing of the pass is kept and the clerk is told; the clock was given
  // back before the storing began.
  void cancelWhileStoring() {
    qvtest::School school(qvtest::School::RecordMessages);
    QVERIFY2(StaffSchool(school), qPrintable(qvtest::FbTestDb::SkipReason()));
    SimClock sim;
    for (int i = 0; i < 4000; ++i)
      sim.Log.push_back(P(i % 2 ? "101" : "102", i % 2, At(2016, 3, 7, 0, 0, 0).addSecs(i * 7)));
    QVERIFY(sim.Start());
    InstallDriver(sim.Port());
    auto w = Open<TfrmBioClock>(*school.main, "frmBioClock");
    QString step;
    bool givenBack = false;
    QTimer poll;
    connect(&poll, &QTimer::timeout, this, [&] {
      TfrmProgress* p = TProgressDlg::Current();
      if (!p || !step.isEmpty() || !p->Label2->text().startsWith(QStringLiteral("Storing its punches..."))) return;
      step = p->Label2->text();
      givenBack = sim.Enabled() && sim.Codes().back() == 1001;
      QTest::mouseClick(p->btnCancel, Qt::LeftButton);
    });
    poll.start(5);
    w->btnStart->click();
    poll.stop();
    QVERIFY2(step.endsWith(QStringLiteral(" of %1 records").arg(QLocale().toString(4000))), qPrintable(step));
    QVERIFY(givenBack);
    QCOMPARE(school.msgs->Texts, QStringList({ClockCancelledMessage}));
    QCOMPARE(Count(*school.main, "SELECT COUNT(*) FROM TchLog"), 0);
    QVERIFY(w->isEnabled());
  }

  // Escape on the progress window while the punches are stored asks for Cancel:
  // the window stays up until the pass stops, holding the program's other windows, and the clock
  // is left unloaded. (Escape used to hide it and free the main window while the load ran on.)
  void escapeOnTheProgressCancels() {
    qvtest::School school(qvtest::School::RecordMessages);
    QVERIFY2(school.Create(), qPrintable(qvtest::FbTestDb::SkipReason()));
    GateSchool(*school.main, false);
    SimClock gate;
    for (int i = 0; i < 4000; ++i) gate.Log.push_back(P(i % 2 ? "1" : "2", 0, At(2016, 3, 2, 7, 0, 0).addSecs(i * 7)));
    QVERIFY(gate.Start("127.0.0.2"));
    InstallDriver(gate.Port());
    auto w = Open<TfrmBioClockS>(*school.main, "frmBioClockS");
    bool asked = false, stayedUp = false, stillHolding = false;
    QTimer poll;
    connect(&poll, &QTimer::timeout, this, [&] {
      TfrmProgress* p = TProgressDlg::Current();
      if (!p || asked || !p->Label2->text().startsWith(QStringLiteral("Storing its punches..."))) return;
      asked = true;
      QTest::keyClick(p, Qt::Key_Escape);
      stayedUp = p->isVisible();
      stillHolding = QApplication::activeModalWidget() == p;
    });
    poll.start(5);
    w->btnStart->click();
    poll.stop();
    QVERIFY(asked);
    QVERIFY(stayedUp);
    QVERIFY(stillHolding);
    QCOMPARE(school.msgs->errors, QStringList());
    QCOMPARE(school.msgs->others.size(), 1);
    QVERIFY2(school.msgs->others.first().startsWith(QStringLiteral("The loading was cancelled at clock 1")),
             qPrintable(school.msgs->others.first()));
    QCOMPARE(clocktest::Lines(*school.main), QStringList());
    QVERIFY(w->isEnabled());
  }

  // The school's connection closed while the punches are stored (as closing the school would
  // close it): the clerk is told, nothing of the clock is kept, the window is usable again and
  // loads once the school is open again.
  void connectionClosedWhileLoading() {
    qvtest::School school(qvtest::School::RecordMessages);
    QVERIFY2(school.Create(), qPrintable(qvtest::FbTestDb::SkipReason()));
    GateSchool(*school.main, false);
    SimClock gate;
    for (int i = 0; i < 4000; ++i) gate.Log.push_back(P(i % 2 ? "1" : "2", 0, At(2016, 3, 2, 7, 0, 0).addSecs(i * 7)));
    QVERIFY(gate.Start("127.0.0.2"));
    InstallDriver(gate.Port());
    auto w = Open<TfrmBioClockS>(*school.main, "frmBioClockS");
    bool closed = false;
    QTimer poll;
    connect(&poll, &QTimer::timeout, this, [&] {
      TfrmProgress* p = TProgressDlg::Current();
      if (!p || closed || !p->Label2->text().startsWith(QStringLiteral("Storing its punches..."))) return;
      closed = true;
      school.main->db->Disconnect();
    });
    poll.start(5);
    w->btnStart->click();
    poll.stop();
    QVERIFY(closed);
    QCOMPARE(school.msgs->errors, QStringList{QStringLiteral("Database not connected")});
    QVERIFY(w->isEnabled());
    QVERIFY(!TProgressDlg::Current());
    school.main->db->Connect();
    QCOMPARE(clocktest::Lines(*school.main), QStringList());
    school.msgs->Texts.clear();
    school.msgs->errors.clear();
    school.msgs->others.clear();
    w->btnStart->click();
    QCOMPARE(school.msgs->errors, QStringList());
    QCOMPARE(Count(*school.main, "SELECT COUNT(*) FROM AbsentD WHERE StuID IN ('A01', 'A02') AND AbsType = 'L'"), 2);
  }

  // The same gate clock listed twice is read once; the message of the clock says how many of its
  // records were loaded and warns of a punch outside the school year and one before a pupil's
  // registration.
  void sameClockListedTwice() {
    qvtest::School school(qvtest::School::RecordMessages);
    QVERIFY2(school.Create(), qPrintable(qvtest::FbTestDb::SkipReason()));
    GateSchool(*school.main, false);
    abstest::Exec(*school.main, "UPDATE SysConfig SET BCIPAddrS2 = '127.0.0.2', EnDate2 = ?", {QDate(2016, 11, 18)});
    SimClock gate;
    gate.Log = {P("1", 0, At(2016, 3, 2, 7, 40)), P("6", 0, At(2016, 3, 9, 7, 41)), P("2", 0, At(2015, 12, 30, 7, 30))};
    QVERIFY(gate.Start("127.0.0.2"));
    InstallDriver(gate.Port());
    auto w = Open<TfrmBioClockS>(*school.main, "frmBioClockS");
    w->btnStart->click();
    const std::vector<uint16_t> codes = gate.Codes();
    QCOMPARE(std::count(codes.begin(), codes.end(), uint16_t(1000)), 1);
    QCOMPARE(school.msgs->Texts.first(),
             QStringLiteral("ConnectDevice[1]; Load data completed.\n3 of the clock's 3 records loaded. Late marks "
                            "written: 0.\nWarning: 1 punch loaded is dated outside the school year (04/01/2016 to "
                            "18/11/2016): 30/12/2015. No session is held then: nobody is marked late or absent on "
                            "those days. Check the clock's date.\nWarning: punches dated before the "
                            "pupil's Registration Date: A02 (30/12/2015, registered 01/01/2016), A06 (09/03/2016, "
                            "registered 10/03/2016). Check the clock's date or the Registration Date."));
  }
};

QV_REGISTER_TEST(TestClockWindowsOnTheNetwork)
#include "tst_kdBioClock.moc"
