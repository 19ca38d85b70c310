// The clock loading windows over the network clock driver, installed as the program installs
// it, against simulated clocks on loopback: the staff window writes the sign-in log rows and the
// student window the register rows the loaders write from the same records; a clock asking for a
// comm key is refused with a message naming the workstation setting until the key is set; a
// clock that falls silent or sends a damaged reply ends the pass with a message and nothing
// written; "Cancel" in the progress window stops the pass before anything is written and the
// clock is given back.
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <memory>

#include "attendance/AttendanceForms.h"
#include "attendance/kdBioClock.h"
#include "attendance/kdBioClockS.h"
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
#include "tests/support/TestRegistry.h"

using namespace stafftest;
using qvtest::SimClock;

namespace {

// The program's driver, with the workstation's settings, at the simulated clocks' port and with
// short waits.
void InstallDriver(int port, int transferMs = 500) {
  qv::clock::InstallZkClock([port, transferMs] {
    qv::clock::ZkOptions o = qv::clock::ZkOptions::Read();
    o.Port = port;
    o.ConnectTimeoutMs = 300;
    o.UdpTryMs = 200;
    o.ReplyTimeoutMs = 600;
    o.TransferTimeoutMs = transferMs;
    return o;
  });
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
}  // namespace

class TestClockWindowsOnTheNetwork : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { RegisterAttendanceForms(); }
  void cleanup() {
    qv::clock::SetClockDeviceFactory({});
    SetCommKey(0);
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
    QCOMPARE(school.msgs->Texts, QStringList({"Enrollment No. 555 Not Found !", "Enrollment No. A7 Not Found !",
                                              "Load data completed!!!"}));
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
    QCOMPARE(school.msgs->Texts.last(), QStringLiteral("Load data completed!!!"));
    QCOMPARE(Count(*school.main, "SELECT COUNT(*) FROM TchLog"), 9);
  }

  // A clock that stops answering, cuts its answer short or spoils a checksum in the middle of
  // the read: a message, nothing written, the clock enabled again where it still answers.
  void failedReadWritesNothing_data() {
    QTest::addColumn<int>("fault");
    QTest::addColumn<QString>("message");
    QTest::newRow("silent") << 0 << "! ReadLog ErrorNo.=-2\n" + qv::clock::ClockErrorText(-2) + "\nNothing was loaded.";
    QTest::newRow("cut short") << 1 << "! ReadLog ErrorNo.=-4\n" + qv::clock::ClockErrorText(-4) + "\nNothing was loaded.";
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
    QCOMPARE(school.msgs->Texts, QStringList({"! ReadLog ErrorNo.=-5\n" + qv::clock::ClockErrorText(-5) +
                                              "\nNothing was loaded."}));
    QCOMPARE(Count(*school.main, "SELECT COUNT(*) FROM TchLog"), 0);
    const std::vector<uint16_t> codes = sim.Codes();
    QCOMPARE(codes[codes.size() - 2], uint16_t(1002));
    QCOMPARE(codes.back(), uint16_t(1001));
    QVERIFY(w->isEnabled());
  }

  // The student window over the driver: the gate clock (16-byte records) writes the register
  // rows the loader writes from the same records; the second clock is down and reported; the
  // third box is empty, so the fourth clock is never reached.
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
    QCOMPARE(clocktest::Lines(*school.main),
             QStringList({"02/03 1A 1:C01:0", "02/03 4A 1:A01:L", "02/03 4A 3:A03:S", "02/03 4B 2:A07:L",
                          "10/03 1A 1:C01:0", "10/03 4A 2:A02:0", "10/03 4A 3:A03:0", "10/03 4A 7:A06:0",
                          "10/03 4B 1:B01:0", "10/03 4B 2:A07:0"}));
    QCOMPARE(clocktest::Registers(*school.main),
             QStringList({"02/03 1A", "02/03 4A", "02/03 4B", "10/03 1A", "10/03 4A", "10/03 4B"}));
    QCOMPARE(school.msgs->Texts,
             QStringList({"Student A04 has left the school: the record of 02/03/2016 07:50:00 AM is not loaded.",
                          "Enrollment No. 99 Not Found !", "ConnectDevice[1]; Load data completed.",
                          "! ConnectDevice[2] ErrorNo.=-1\n" + qv::clock::ClockErrorText(-1)}));
    QVERIFY(gate.Enabled());
    QVERIFY(never.Codes().empty());
  }
};

QV_REGISTER_TEST(TestClockWindowsOnTheNetwork)
#include "tst_kdBioClock.moc"
