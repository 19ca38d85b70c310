// The network clock driver against a simulated clock on loopback: every record layout read into
// enrolment numbers, states and moments in the three read forms; logs larger than one chunk over
// TCP and over UDP when TCP is refused (with a lost datagram); the old whole-log read; the comm
// key accepted, refused and missing; an empty log; and the failures that must leave nothing to
// load: a silent clock, a clock falling silent or closing the connection in the middle of the
// read, a bad checksum, records of an unknown size, a record count that does not match the
// records, an 8-byte clock without its user table, a punch dated in the future, a cancelled read.
// A stray damaged datagram on UDP is passed over; a dead UDP clock is given up within the wait of
// one TCP try. The clock is always given back: disabled during the read, enabled and told
// goodbye after it, never sent a command that deletes anything.
#include <QElapsedTimer>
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
  QString Detail;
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
  p.Detail = clock.LastErrorDetail();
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
    const QStringList int16{"1024 0 2024-03-18 07:31:00", "70 1 2024-03-19 16:05:00", "17 4 2024-03-19 16:06:00"};
    const QStringList text16{"1024 0 2024-03-18 07:31:05", "70 1 2024-03-19 16:05:59", "17 4 2024-03-19 16:06:01"};
    QTest::newRow("40 bytes") << 40 << 0 << false << false << int40 << text40;
    QTest::newRow("40 bytes over UDP") << 40 << 0 << true << false << int40 << text40;
    QTest::newRow("16 bytes") << 16 << 0 << false << false << int16 << text16;
    QTest::newRow("16 bytes over UDP") << 16 << 0 << true << false << int16 << text16;
    QTest::newRow("8 bytes, 72-byte users") << 8 << 72 << false << false << int40 << text40;
    QTest::newRow("8 bytes, 28-byte users") << 8 << 28 << false << false << int16 << text16;
    QTest::newRow("8 bytes, moment at offset 3") << 8 << 72 << false << true << int40 << text40;
    // The 40-byte fields at the start of the records of a 2022 firmware.
    QTest::newRow("49 bytes") << 49 << 0 << false << false << int40 << text40;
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
    // Clocks with a numeric enrolment number hold a number where the colour-screen clock holds "A7".
    const bool numeric = size == 16 || userSize == 28;
    sim.Log = {{QStringLiteral("1024"), 0, At(2024, 3, 18, 7, 31, 5), 7, 1},
               {numeric ? QStringLiteral("70") : QStringLiteral("A7"), 1, At(2024, 3, 19, 16, 5, 59), 9, 15},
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
  // The key of a clock's own (by its address) comes before the workstation's.
  void commKey_data() {
    QTest::addColumn<uint>("clockKey");
    QTest::addColumn<uint>("ourKey");
    QTest::addColumn<int>("ownKey");  // -1: none of its own
    QTest::addColumn<bool>("tcp");
    QTest::addColumn<int>("error");
    QTest::newRow("right key") << 123456u << 123456u << -1 << true << 0;
    QTest::newRow("right key over UDP") << 999999u << 999999u << -1 << false << 0;
    QTest::newRow("wrong key") << 123456u << 654321u << -1 << true << 2005;
    QTest::newRow("no key set here") << 123456u << 0u << -1 << true << 2005;
    QTest::newRow("a key the clock does not ask for") << 0u << 42u << -1 << true << 0;
    QTest::newRow("its own key beside a wrong default") << 123456u << 654321u << 123456 << true << 0;
    QTest::newRow("its own wrong key beside the right default") << 123456u << 123456u << 7 << true << 2005;
    QTest::newRow("its own 0: no key, beside a default") << 0u << 123456u << 0 << false << 0;
  }
  void commKey() {
    QFETCH(uint, clockKey);
    QFETCH(uint, ourKey);
    QFETCH(int, ownKey);
    QFETCH(bool, tcp);
    QFETCH(int, error);
    SimClock sim;
    sim.CommKey = clockKey;
    sim.Tcp = tcp;
    sim.Log = Punches(3);
    QVERIFY(sim.Start());
    ZkOptions o = Fast(sim, ourKey);
    if (ownKey >= 0) o.CommKeys.insert(kLoopback, uint32_t(ownKey));
    const Pass p = Load(o);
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
  // The detail names what the clerk needs to know, where the number says too little.
  void failures_data() {
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("connectError");
    QTest::addColumn<int>("readError");
    QTest::addColumn<QString>("detail");
    QTest::newRow("silent clock") << 0 << -9 << 0 << "";
    QTest::newRow("silent from the chunk read") << 1 << 0 << -2 << "";
    QTest::newRow("closed in the middle of a chunk") << 2 << 0 << -6 << "";
    QTest::newRow("bad checksum in a chunk") << 3 << 0 << -4 << "";
    QTest::newRow("bad checksum over UDP") << 4 << 0 << -4 << "";
    QTest::newRow("49-byte records that do not read") << 5 << 0 << -3 << "this firmware is not supported";
    QTest::newRow("size does not divide") << 6 << 0 << -3 << "records of no size this program knows";
    QTest::newRow("small log cut short") << 7 << 0 << -6 << "";
    QTest::newRow("closed before the chunk's answer") << 8 << 0 << -6 << "";
    // 16-byte records announced as twice as many read as 8-byte records would put every state
    // "in"; 25 of them announced as 10 would read as 40-byte records of nobody.
    QTest::newRow("16-byte records, twice the count") << 9 << 0 << -7 << "are 25 records of 16 bytes";
    QTest::newRow("16-byte records, a smaller count") << 10 << 0 << -7 << "It announced 10 records";
    QTest::newRow("count off by one") << 11 << 0 << -7 << "It announced 6 records";
    QTest::newRow("8 bytes without the user table") << 12 << 0 << -8 << "";
    QTest::newRow("an in/out state no clock has") << 14 << 0 << -3 << "record 26 of 26 holds the in/out state 9";
  }
  void failures() {
    QFETCH(int, fault);
    QFETCH(int, connectError);
    QFETCH(int, readError);
    QFETCH(QString, detail);
    SimClock sim;
    sim.Log = Punches(fault == 7 || fault == 11 ? 5 : fault >= 9 ? 25 : 3000);
    switch (fault) {
      case 0: sim.Silent = true; break;
      case 1: sim.SilentFrom = 1504; break;
      case 2: sim.CutShortOn = 1504; break;
      case 3: sim.BadChecksumOn = 1504; break;
      case 4: sim.BadChecksumOn = 1504; sim.Tcp = false; break;
      case 5:
        sim.RecordSize = 49;
        sim.Log.back().State = 9;
        break;
      case 6: sim.RawRecords = {QByteArray(7, '\x01')}; break;
      case 7: sim.CutShortOn = 1503; break;
      case 8: sim.CloseOn = 1504; break;
      case 9: sim.RecordSize = 16; sim.AnnouncedCount = 50; break;
      case 10: sim.RecordSize = 16; sim.AnnouncedCount = 10; break;
      case 11: sim.AnnouncedCount = 6; break;
      case 12: sim.RecordSize = 8; sim.UserSize = 0; break;
      case 14: sim.Log.push_back({QStringLiteral("1001"), 9, At(2024, 3, 18, 7, 0, 0), 2, 1}); break;
    }
    QVERIFY(sim.Start());
    const Pass p = Load(Fast(sim));
    QCOMPARE(p.ConnectError, connectError);
    QVERIFY(!p.Read);
    QVERIFY(p.Records.empty());
    if (p.Connected) QCOMPARE(p.ReadError, readError);
    QVERIFY(!qv::clock::ClockErrorText(connectError ? connectError : readError).isEmpty());
    QVERIFY2(p.Detail.contains(detail), qPrintable(p.Detail));
    // A clock that still answers is enabled again and told goodbye.
    if ((fault >= 3 && fault <= 6) || fault >= 9) {
      QVERIFY(sim.Enabled());
      QCOMPARE(sim.Codes().back(), uint16_t(1001));
    }
  }

  // On UDP a stray damaged datagram before a simple answer is passed over: the read goes on.
  void strayDatagramPassedOver_data() {
    QTest::addColumn<int>("before");
    QTest::newRow("before the disable's answer") << 1003;
    QTest::newRow("before the record count") << 50;
    QTest::newRow("before the buffer's announcement") << 1503;
  }
  void strayDatagramPassedOver() {
    QFETCH(int, before);
    SimClock sim;
    sim.Tcp = false;
    sim.StrayBefore = uint16_t(before);
    sim.Log = Punches(2000);
    QVERIFY(sim.Start());
    const Pass p = Load(Fast(sim));
    QVERIFY(p.Connected);
    QCOMPARE(p.ReadError, 0);
    QCOMPARE(p.Records.size(), size_t(2000));
  }

  // A UDP clock that dies in the middle of the read is given up after about the silence one TCP
  // try waits (the three tries share it), not three times that; the clock is then given back
  // briefly. Bounds are generous: the old waits took three times as long.
  void deadUdpClockGivenUpInTime() {
    SimClock sim;
    sim.Tcp = false;
    sim.SilentFrom = 1504;
    sim.Log = Punches(3000);
    QVERIFY(sim.Start());
    ZkOptions o = Fast(sim);
    o.TransferTimeoutMs = 3000;
    o.ReplyTimeoutMs = 3000;
    QElapsedTimer timer;
    timer.start();
    const Pass p = Load(o);
    QVERIFY(p.Connected);
    QCOMPARE(p.ReadError, ClockError::NoAnswer);
    QVERIFY2(timer.elapsed() < 6000, qPrintable(QString::number(timer.elapsed())));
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

  // Records dated after the latest date (a clock whose time ran ahead) are left out and their
  // dates told; the rest is read, in every layout. A log of nothing but such records is read
  // too, so that the loader can say why nothing came of it.
  void laterRecordsLeftOut_data() {
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("good");
    QTest::newRow("40 bytes") << 40 << 25;
    QTest::newRow("16 bytes") << 16 << 25;
    QTest::newRow("8 bytes") << 8 << 25;
    QTest::newRow("nothing but later records") << 40 << 0;
  }
  void laterRecordsLeftOut() {
    QFETCH(int, size);
    QFETCH(int, good);
    SimClock sim;
    sim.RecordSize = size;
    sim.Log = Punches(good);
    const QDate ahead = QDate::currentDate().addDays(400);
    for (int i = 0; i < 2; ++i) sim.Log.push_back({QStringLiteral("1001"), 0, QDateTime(ahead, QTime(7, i)), 2, 1});
    QVERIFY(sim.Start());
    ZkClock clock(Fast(sim));
    clock.SetLatestDate(QDate::currentDate().addDays(1));
    QVERIFY(clock.Connect(kLoopback, 4370));
    QVERIFY(clock.ReadLog(1));
    QCOMPARE(clock.LastError(), 0);
    QCOMPARE(ReadAll(clock, ReadForm::Text).size(), size_t(good));
    QCOMPARE(clock.LaterDates(), QList<QDate>({ahead, ahead}));
    QCOMPARE(clock.SkippedRecords(), 0);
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
    // The silent clock refuses the next connection for what it is (there, but answering nothing),
    // not as a cancelled one.
    QVERIFY(!clock.Connect(kLoopback, 4370));
    QCOMPARE(clock.LastError(), ClockError::Silent);
  }
};

QV_REGISTER_TEST(TestZkClock)
#include "tst_ZkClock.moc"
