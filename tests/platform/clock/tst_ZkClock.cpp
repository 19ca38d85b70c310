// The network clock driver against a simulated clock on loopback: every record layout read into
// enrolment numbers, states and moments in the three read forms; logs larger than one chunk over
// TCP and over UDP when TCP is refused (with a lost datagram); the old whole-log read; the comm
// key accepted, refused and missing; an empty log; and the failures that must leave nothing to
// load: a silent clock, a clock falling silent in the middle of the read, an answer cut short, a
// bad checksum, records of an unknown size, a cancelled read. The clock is always given back:
// disabled during the read, enabled and told goodbye after it, never sent a command that
// deletes anything.
#include <QTest>
#include <algorithm>
#include <thread>

#include "platform/clock/ZkClock.h"
#include "tests/support/SimClock.h"
#include "tests/support/TestRegistry.h"

using qv::clock::ClockRecord;
using qv::clock::ReadForm;
using qv::clock::ZkClock;
using qv::clock::ZkOptions;
using qvtest::SimClock;
namespace ClockError = qv::clock::ClockError;

namespace {
const QString kLoopback = QStringLiteral("127.0.0.1");

// Short waits: loopback answers at once, and a silent clock must not hold the tests up.
ZkOptions Fast(const SimClock& sim, uint32_t key = 0) {
  ZkOptions o;
  o.Port = sim.Port();
  o.CommKey = key;
  o.ConnectTimeoutMs = 300;
  o.UdpTryMs = 200;
  o.ReplyTimeoutMs = 600;
  o.TransferTimeoutMs = 400;
  return o;
}

QDateTime At(int y, int mo, int d, int h, int mi, int s) { return QDateTime(QDate(y, mo, d), QTime(h, mi, s)); }

// n punches of enrolment numbers 1000 + i % 500, a minute apart from 2024-03-18 07:00:00.
std::vector<SimClock::Punch> Punches(int n) {
  std::vector<SimClock::Punch> out;
  out.reserve(size_t(n));
  const QDateTime start = At(2024, 3, 18, 7, 0, 0);
  for (int i = 0; i < n; ++i)
    out.push_back({QString::number(1000 + i % 500), i % 6, start.addSecs(qint64(i) * 61), uint16_t(1 + i % 500), 1});
  return out;
}

std::vector<ClockRecord> ReadAll(ZkClock& clock, ReadForm form) {
  std::vector<ClockRecord> out;
  while (const std::optional<ClockRecord> r = clock.NextRecord(1, form)) out.push_back(*r);
  return out;
}

// The commands that delete records, users or the log, or stop the clock.
bool NothingDestructive(const SimClock& sim) {
  const std::vector<uint16_t> codes = sim.Codes();
  return std::none_of(codes.begin(), codes.end(), [](uint16_t c) {
    return c == 14 || c == 15 || c == 33 || c == 18 || c == 1004 || c == 1005;
  });
}

// A full pass as the loaders make it: connect, read, give the clock back.
struct Pass {
  bool Connected = false, Read = false;
  int ConnectError = 0, ReadError = 0;
  std::vector<ClockRecord> Records;
};
Pass Load(const ZkOptions& options, ReadForm form = ReadForm::Text, const QString& address = kLoopback) {
  ZkClock clock(options);
  Pass p;
  p.Connected = clock.Connect(address, qv::clock::kClockPort);
  p.ConnectError = clock.LastError();
  if (!p.Connected) return p;
  p.Read = clock.ReadLog(1);
  p.ReadError = clock.LastError();
  if (p.Read) p.Records = ReadAll(clock, form);
  clock.Enable(1, true);
  clock.Disconnect();
  return p;
}
}  // namespace

class TestZkClock : public QObject {
  Q_OBJECT
 private slots:
  // The note's worked punch (user 7, enrolment 1024, 2024-03-18 07:31:05, in) and a punch out
  // with a text enrolment number, in each layout and each read form.
  void layouts_data() {
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("userSize");
    QTest::addColumn<bool>("udp");
    QTest::addColumn<bool>("timeAt3");
    QTest::addColumn<QStringList>("integer");  // enrolment, state, moment of each record
    QTest::addColumn<QStringList>("text");
    const QStringList int40{"1024 0 2024-03-18 07:31:00", "A7 1 2024-03-19 16:05:00", "17 4 2024-03-19 16:06:00"};
    const QStringList text40{"1024 0 2024-03-18 07:31:05", "A7 1 2024-03-19 16:05:59", "0017 4 2024-03-19 16:06:01"};
    const QStringList int16{"1024 0 2024-03-18 07:31:00", "0 1 2024-03-19 16:05:00", "17 4 2024-03-19 16:06:00"};
    const QStringList text16{"1024 0 2024-03-18 07:31:05", "0 1 2024-03-19 16:05:59", "17 4 2024-03-19 16:06:01"};
    QTest::newRow("40 bytes") << 40 << 0 << false << false << int40 << text40;
    QTest::newRow("40 bytes over UDP") << 40 << 0 << true << false << int40 << text40;
    QTest::newRow("16 bytes") << 16 << 0 << false << false << int16 << text16;
    QTest::newRow("16 bytes over UDP") << 16 << 0 << true << false << int16 << text16;
    QTest::newRow("8 bytes, 72-byte users") << 8 << 72 << false << false << int40 << text40;
    QTest::newRow("8 bytes, 28-byte users") << 8 << 28 << false << false << int16 << text16;
    QTest::newRow("8 bytes, moment at offset 3") << 8 << 72 << false << true << int40 << text40;
    // Without a user table the clock's internal numbers are what there is.
    QTest::newRow("8 bytes, no users")
        << 8 << 0 << false << false << QStringList{"7 0 2024-03-18 07:31:00", "9 1 2024-03-19 16:05:00", "11 4 2024-03-19 16:06:00"}
        << QStringList{"7 0 2024-03-18 07:31:05", "9 1 2024-03-19 16:05:59", "11 4 2024-03-19 16:06:01"};
  }
  void layouts() {
    QFETCH(int, size);
    QFETCH(int, userSize);
    QFETCH(bool, udp);
    QFETCH(bool, timeAt3);
    QFETCH(QStringList, integer);
    QFETCH(QStringList, text);
    SimClock sim;
    sim.RecordSize = size;
    sim.UserSize = userSize;
    sim.Tcp = !udp;
    sim.Short8TimeAt3 = timeAt3;
    sim.Log = {{QStringLiteral("1024"), 0, At(2024, 3, 18, 7, 31, 5), 7, 1},
               {QStringLiteral("A7"), 1, At(2024, 3, 19, 16, 5, 59), 9, 15},
               {QStringLiteral("0017"), 4, At(2024, 3, 19, 16, 6, 1), 11, 1}};
    QVERIFY(sim.Start());
    auto show = [](const std::vector<ClockRecord>& records, bool seconds) {
      QStringList out;
      for (const ClockRecord& r : records) {
        if (r.HasSeconds != seconds) return QStringList{QStringLiteral("seconds flag wrong")};
        out << QStringLiteral("%1 %2 %3").arg(r.EnrollNo).arg(r.State).arg(r.Moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
      }
      return out;
    };
    for (ReadForm form : {ReadForm::Integer, ReadForm::Text, ReadForm::Face}) {
      const Pass p = Load(Fast(sim), form);
      QVERIFY(p.Connected);
      QVERIFY(p.Read);
      QCOMPARE(show(p.Records, form != ReadForm::Integer), form == ReadForm::Integer ? integer : text);
    }
    QVERIFY(sim.Enabled());
    QVERIFY(NothingDestructive(sim));
  }

  // 20,000 punches: many chunks on TCP (as one packet per chunk, or in 1008-byte pieces) and on
  // UDP after TCP is refused, with one datagram lost on the way; the old whole-log read too.
  void largeLog_data() {
    QTest::addColumn<bool>("tcp");
    QTest::addColumn<int>("piece");
    QTest::addColumn<int>("drop");
    QTest::addColumn<bool>("legacy");
    QTest::newRow("TCP") << true << 65528 << 0 << false;
    QTest::newRow("TCP, small pieces") << true << 1008 << 0 << false;
    QTest::newRow("UDP fallback, a datagram lost") << false << 0 << 37 << false;
    QTest::newRow("old whole-log read") << true << 1008 << 0 << true;
  }
  void largeLog() {
    QFETCH(bool, tcp);
    QFETCH(int, piece);
    QFETCH(int, drop);
    QFETCH(bool, legacy);
    SimClock sim;
    sim.Tcp = tcp;
    sim.TcpPiece = piece > 0 ? piece : 65528;
    sim.DropUdpData = drop;
    sim.Legacy = legacy;
    sim.Log = Punches(20000);
    QVERIFY(sim.Start());
    ZkClock clock(Fast(sim));
    QVERIFY(clock.Connect(kLoopback, qv::clock::kClockPort));
    QCOMPARE(clock.UsesUdp(), !tcp);
    QVERIFY(clock.ReadLog(1));
    QCOMPARE(clock.Progress(), 100);
    const std::vector<ClockRecord> records = ReadAll(clock, ReadForm::Text);
    clock.Enable(1, true);
    clock.Disconnect();
    QCOMPARE(records.size(), size_t(20000));
    for (size_t i : {size_t(0), size_t(1636), size_t(1637), size_t(12345), size_t(19999)}) {
      QCOMPARE(records[i].EnrollNo, sim.Log[i].EnrollNo);
      QCOMPARE(records[i].State, sim.Log[i].State);
      QCOMPARE(records[i].Moment, sim.Log[i].Moment);
    }
    // Disabled first, read in several chunks, the buffer freed, enabled, goodbye; every request
    // after the connect in its session, numbered one up from the last.
    const std::vector<uint16_t> codes = sim.Codes();
    const auto at = [&](uint16_t c) { return std::find(codes.begin(), codes.end(), c) - codes.begin(); };
    QVERIFY(at(1003) < at(legacy ? 13 : 1503));
    if (!legacy) QVERIFY(std::count(codes.begin(), codes.end(), uint16_t(1504)) >= 13);
    QVERIFY(at(1502) > at(legacy ? 13 : 1504));
    QCOMPARE(codes.back(), uint16_t(1001));
    QCOMPARE(codes[codes.size() - 2], uint16_t(1002));
    uint16_t last = 0;
    for (const SimClock::Command& c : sim.Commands()) {
      if (c.Code == 1000) continue;
      QCOMPARE(c.Session, uint16_t(0x2C7A));
      QVERIFY(c.ReplyNo == last || c.ReplyNo == last + 1);  // a repeat on UDP keeps its number
      last = c.ReplyNo;
    }
    QVERIFY(sim.Enabled());
    QVERIFY(NothingDestructive(sim));
  }

  // The comm key: the right one opens the clock (on TCP and on UDP); a wrong one or none is
  // refused with 2005, whose text names the workstation setting.
  void commKey_data() {
    QTest::addColumn<uint>("clockKey");
    QTest::addColumn<uint>("ourKey");
    QTest::addColumn<bool>("tcp");
    QTest::addColumn<int>("error");
    QTest::newRow("right key") << 123456u << 123456u << true << 0;
    QTest::newRow("right key over UDP") << 999999u << 999999u << false << 0;
    QTest::newRow("wrong key") << 123456u << 654321u << true << 2005;
    QTest::newRow("no key set here") << 123456u << 0u << true << 2005;
    QTest::newRow("a key the clock does not ask for") << 0u << 42u << true << 0;
  }
  void commKey() {
    QFETCH(uint, clockKey);
    QFETCH(uint, ourKey);
    QFETCH(bool, tcp);
    QFETCH(int, error);
    SimClock sim;
    sim.CommKey = clockKey;
    sim.Tcp = tcp;
    sim.Log = Punches(3);
    QVERIFY(sim.Start());
    const Pass p = Load(Fast(sim, ourKey));
    QCOMPARE(p.ConnectError, error);
    QCOMPARE(p.Connected, error == 0);
    QCOMPARE(p.Records.size(), error == 0 ? size_t(3) : size_t(0));
    if (error) {
      QVERIFY(qv::clock::ClockErrorText(error).contains(QStringLiteral("CommKey")));
      QVERIFY(qv::clock::ClockErrorText(error).contains(QStringLiteral("[BioClock]")));
      // Refused before the log: no command beyond the connect and the key was carried out.
      const std::vector<uint16_t> codes = sim.Codes();
      QVERIFY(std::all_of(codes.begin(), codes.end(), [](uint16_t c) { return c == 1000 || c == 1102; }));
    }
  }

  // An empty clock reads nothing and reports no error, however the clock says it is empty.
  void emptyLog_data() {
    QTest::addColumn<bool>("asDataset");
    QTest::addColumn<bool>("noCount");
    QTest::addColumn<bool>("udp");
    QTest::newRow("counted empty") << false << false << false;
    QTest::newRow("counted empty over UDP") << false << false << true;
    QTest::newRow("no count, read refused") << false << true << false;
    QTest::newRow("no count, empty dataset") << true << true << false;
  }
  void emptyLog() {
    QFETCH(bool, asDataset);
    QFETCH(bool, noCount);
    QFETCH(bool, udp);
    SimClock sim;
    sim.EmptyAsDataset = asDataset;
    sim.RefuseFreeSizes = noCount;
    sim.Tcp = !udp;
    QVERIFY(sim.Start());
    const Pass p = Load(Fast(sim));
    QVERIFY(p.Connected);
    QVERIFY(!p.Read);
    QCOMPARE(p.ReadError, 0);
    QVERIFY(sim.Enabled());
  }

  // The failures: nothing to hand out, the number says why, and the clock is given back where
  // it still answers. Records of another size are refused, never read past their end.
  void failures_data() {
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("connectError");
    QTest::addColumn<int>("readError");
    QTest::newRow("silent clock") << 0 << -1 << 0;
    QTest::newRow("silent from the chunk read") << 1 << 0 << -2;
    QTest::newRow("chunk cut short") << 2 << 0 << -4;
    QTest::newRow("bad checksum in a chunk") << 3 << 0 << -4;
    QTest::newRow("bad checksum over UDP") << 4 << 0 << -4;
    QTest::newRow("49-byte records") << 5 << 0 << -3;
    QTest::newRow("size does not divide") << 6 << 0 << -3;
    QTest::newRow("small log cut short") << 7 << 0 << -4;
  }
  void failures() {
    QFETCH(int, fault);
    QFETCH(int, connectError);
    QFETCH(int, readError);
    SimClock sim;
    sim.Log = Punches(fault == 7 ? 5 : 3000);
    switch (fault) {
      case 0: sim.Silent = true; break;
      case 1: sim.SilentFrom = 1504; break;
      case 2: sim.CutShortOn = 1504; break;
      case 3: sim.BadChecksumOn = 1504; break;
      case 4: sim.BadChecksumOn = 1504; sim.Tcp = false; break;
      case 5: sim.RecordSize = 49; break;
      case 6: sim.RawRecords = {QByteArray(7, '\x01')}; break;
      case 7: sim.CutShortOn = 1503; break;
    }
    QVERIFY(sim.Start());
    const Pass p = Load(Fast(sim));
    QCOMPARE(p.ConnectError, connectError);
    QVERIFY(!p.Read);
    QVERIFY(p.Records.empty());
    if (p.Connected) QCOMPARE(p.ReadError, readError);
    QVERIFY(!qv::clock::ClockErrorText(connectError ? connectError : readError).isEmpty());
    // A clock that still answers is enabled again and told goodbye.
    if (fault >= 3 && fault <= 6) {
      QVERIFY(sim.Enabled());
      QCOMPARE(sim.Codes().back(), uint16_t(1001));
    }
  }

  // A record with an impossible moment (31 February, or none) is left out; the rest is read.
  void impossibleMomentsSkipped() {
    SimClock sim;
    sim.Log = Punches(4);
    SimClock::Punch feb{QStringLiteral("77"), 0, At(2024, 2, 28, 7, 0, 0), 77, 1};
    QByteArray bad = sim.Record(feb);
    const uint32_t t = SimClock::EncodeTime(feb.Moment) + 3 * 86400;  // "31/02/2024"
    for (int i = 0; i < 4; ++i) bad[27 + i] = char(t >> (8 * i));
    QByteArray none = sim.Record(feb);
    for (int i = 0; i < 4; ++i) none[27 + i] = 0;
    sim.RawRecords = {bad, none};
    QVERIFY(sim.Start());
    ZkClock clock(Fast(sim));
    QVERIFY(clock.Connect(kLoopback, 4370));
    QVERIFY(clock.ReadLog(1));
    QCOMPARE(ReadAll(clock, ReadForm::Text).size(), size_t(4));
    QCOMPARE(clock.SkippedRecords(), 2);
    clock.Disconnect();
  }

  // Abort from another thread ends a wait on a silent clock at once; a new Connect starts clean.
  void abortEndsTheWait() {
    SimClock sim;
    sim.Log = Punches(10);
    sim.SilentFrom = 1503;
    QVERIFY(sim.Start());
    ZkOptions o = Fast(sim);
    o.ReplyTimeoutMs = o.TransferTimeoutMs = 60000;
    ZkClock clock(o);
    QVERIFY(clock.Connect(kLoopback, 4370));
    std::thread stopper([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      clock.Abort();
    });
    const bool read = clock.ReadLog(1);
    stopper.join();
    QVERIFY(!read);
    QCOMPARE(clock.LastError(), ClockError::Cancelled);
    clock.Disconnect();
    // The silent clock refuses the next connection for what it is, not as a cancelled one.
    QVERIFY(!clock.Connect(kLoopback, 4370));
    QCOMPARE(clock.LastError(), ClockError::NotReachable);
  }
};

QV_REGISTER_TEST(TestZkClock)
#include "tst_ZkClock.moc"
