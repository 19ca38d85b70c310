// bench_clock <students>
//
// The network clock driver reading a month of punches of <students> pupils (each in and out on
// 17 days: 34 punches a pupil, 40-byte records; 51,000 punches, about 2 MB, at 1,500) from the
// simulated clock on loopback, against plain code on a TCP socket of its own that does the same
// work: the same requests, each answer received by its length and its checksum checked, the log
// put together from the chunks, its record size taken from the clock's count, every record
// checked as the driver checks it (an enrolment number, an in/out state, a possible date not
// after tomorrow), and every punch handed out as a ClockRecord (its enrolment number as text,
// its moment as a local date and time, the offset from UTC asked once an hour of the clock).
// Runs alternate after a warm-up; prints the driver's time by step, the ratio of reading the
// clock alone, the processor time of the reading thread (the elapsed times follow the load of
// the machine), and the RESULT line of path clock (everything, the records handed out too).
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <arpa/inet.h>
#include <cstdio>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <ctime>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "bench/BenchSupport.h"
#include "platform/clock/ZkClock.h"
#include "platform/clock/ZkProtocol.h"
#include "tests/support/SimClock.h"

using namespace qv::clock;

namespace {
constexpr int kDays = 17;
constexpr int kRuns = 7;
// The driver's time by step: connect, read, records handed out, enable and disconnect.
std::vector<double> phases[4];

// The processor time of the calling thread, in ms: what the reading costs this side, whatever
// else the machine is doing.
double ThreadCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}
std::vector<double> driverCpu, bareCpu;

using bench::Median;

// The driver as a loader uses it: every record handed out in the text form.
double DriverRun(int port, size_t& records) {
  ZkOptions o;
  o.Port = port;
  const double cpu = ThreadCpuMs();
  QElapsedTimer t;
  t.start();
  ZkClock clock(o);
  records = 0;
  const bool connected = clock.Connect(QStringLiteral("127.0.0.1"), kClockPort);
  const qint64 t1 = t.nsecsElapsed();
  const bool read = connected && clock.ReadLog(1);
  const qint64 t2 = t.nsecsElapsed();
  if (read)
    while (clock.NextRecord(1, ReadForm::Text)) ++records;
  const qint64 t3 = t.nsecsElapsed();
  clock.Enable(1, true);
  clock.Disconnect();
  const qint64 t4 = t.nsecsElapsed();
  phases[0].push_back(double(t1) / 1e6);
  phases[1].push_back(double(t2 - t1) / 1e6);
  phases[2].push_back(double(t3 - t2) / 1e6);
  phases[3].push_back(double(t4 - t3) / 1e6);
  driverCpu.push_back(ThreadCpuMs() - cpu);
  return double(t4) / 1e6;
}

bool ReadExact(int fd, char* p, size_t n) {
  while (n > 0) {
    const ssize_t r = ::recv(fd, p, n, 0);
    if (r <= 0) return false;
    p += r;
    n -= size_t(r);
  }
  return true;
}

// One packet's bytes: the prefix, then as many bytes as it announces.
bool ReceivePacket(int fd, QByteArray& packet) {
  char prefix[8];
  if (!ReadExact(fd, prefix, 8)) return false;
  packet.resize(qsizetype(zk::U32(prefix + 4)));
  return ReadExact(fd, packet.data(), size_t(packet.size()));
}

bool SendPacket(int fd, const QByteArray& packet) {
  const QByteArray bytes = zk::TcpPrefix(packet.size()) + packet;
  return ::send(fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL) == bytes.size();
}

// The enrolment text of a 40-byte record: up to the first NUL, printable, not empty.
bool EnrollText(const char* p, qsizetype& n) {
  n = 0;
  while (n < 24 && p[2 + n] != '\0') {
    const auto c = uint8_t(p[2 + n]);
    if (c < 0x21 || c > 0x7E) return false;
    ++n;
  }
  return n > 0;
}

// The same work in plain code on a socket of its own; the punches handed out are counted.
double BareRun(int port, size_t& records, qint64& bytes) {
  const double cpu = ThreadCpuMs();
  QElapsedTimer t;
  t.start();
  bytes = 0;
  records = 0;
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  const int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(uint16_t(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd);
    return -1;
  }
  QByteArray in, dataset;
  uint16_t reply = 0, session = 0;
  bool whole = true;
  // Each answer: received by its length, its checksum checked; the data pieces of a chunk kept.
  auto ask = [&](uint16_t command, const QByteArray& data, int answers) {
    SendPacket(fd, zk::Packet(command, session, reply, data));
    ++reply;
    for (int i = 0; i < answers; ++i) {
      if (!ReceivePacket(fd, in) || in.size() < zk::kHeaderSize || zk::U16(in.constData() + 2) != zk::Checksum(in.constData(), in.size()))
        return whole = false;
      bytes += in.size() + 8;
      if (zk::U16(in.constData()) == zk::CMD_DATA) dataset.append(in.constData() + zk::kHeaderSize, in.size() - zk::kHeaderSize);
    }
    return true;
  };
  ask(zk::CMD_CONNECT, {}, 1);
  session = zk::U16(in.constData() + 4);
  QByteArray seconds;
  zk::PutU32(seconds, 60);
  ask(zk::CMD_DISABLEDEVICE, seconds, 1);
  ask(zk::CMD_GET_FREE_SIZES, {}, 1);
  const uint32_t count = in.size() >= zk::kHeaderSize + 36 ? zk::U32(in.constData() + zk::kHeaderSize + 32) : 0;
  ask(zk::CMD_READ_WITH_BUFFER, QByteArray::fromHex("010d000000000000000000"), 1);
  const uint32_t total = zk::U32(in.constData() + 9);
  dataset.reserve(total);
  for (uint32_t offset = 0; offset < total; offset += 65472) {
    QByteArray chunk;
    zk::PutU32(chunk, offset);
    zk::PutU32(chunk, std::min<uint32_t>(65472, total - offset));
    ask(zk::CMD_READ_CHUNK, chunk, 3);  // announcement, the data, the closing OK
  }
  ask(zk::CMD_FREE_DATA, {}, 1);
  // The records: their size from the count, every one checked before any is handed out.
  const uint32_t size = dataset.size() >= 4 ? zk::U32(dataset.constData()) : 0;
  const char* base = dataset.constData() + 4;
  const uint32_t last = zk::EncodeTime(QDate::currentDate().addDays(1), 23, 59, 59);
  bool fits = whole && count > 0 && size == count * 40 && qsizetype(size) <= dataset.size() - 4;
  for (uint32_t i = 0; fits && i < count; ++i) {
    const char* p = base + i * 40;
    qsizetype n = 0;
    const uint32_t time = zk::U32(p + 27);
    fits = EnrollText(p, n) && uint8_t(p[31]) <= 5 && (!zk::PossibleTime(time) || time <= last);
  }
  if (fits) {
    int hour = -1, offset = 0;
    for (uint32_t i = 0; i < count; ++i) {
      const char* p = base + i * 40;
      const uint32_t time = zk::U32(p + 27);
      const zk::ClockTime c = zk::DecodeTime(time);
      if (time == 0 || !c.Valid()) continue;
      qsizetype n = 0;
      EnrollText(p, n);
      const QDate day(c.Year, c.Month, c.Day);
      if (int(time / 3600) != hour) {
        hour = int(time / 3600);
        offset = QDateTime(day, QTime(c.Hour, 0)).offsetFromUtc();
      }
      ClockRecord r;
      r.EnrollNo = QString::fromLatin1(p + 2, n);
      r.State = uint8_t(p[31]);
      r.HasSeconds = true;
      r.Moment = QDateTime(day, QTime(c.Hour, c.Minute, c.Second), Qt::OffsetFromUTC, offset);
      ++records;
    }
  }
  ask(zk::CMD_ENABLEDEVICE, {}, 1);
  ask(zk::CMD_EXIT, {}, 1);
  ::close(fd);
  bareCpu.push_back(ThreadCpuMs() - cpu);
  return double(t.nsecsElapsed()) / 1e6;
}
}  // namespace

int main(int argc, char** argv) {
  if (const int rc = bench::RunGrowth(argc, argv); rc >= 0) return rc;
  QCoreApplication app(argc, argv);
  bool ok = false;
  const int given = app.arguments().size() > 1 ? app.arguments().at(1).toInt(&ok) : 0;
  const int students = ok && given > 0 ? given : 1500;
  qvtest::SimClock sim;
  // Day by day, every pupil in in the morning and out at noon, a second apart.
  const QDate first(2024, 1, 2);
  sim.Log.reserve(size_t(students) * kDays * 2);
  for (int day = 0; day < kDays; ++day)
    for (int state = 0; state < 2; ++state)
      for (int s = 0; s < students; ++s)
        sim.Log.push_back({QString::number(1000 + s), state,
                           QDateTime(first.addDays(day), QTime(state == 0 ? 7 : 13, 0)).addSecs(s), uint16_t(1 + s % 65000), 1});
  const size_t punches = sim.Log.size();
  sim.TimeLimitMs = 600000;
  sim.PacketCap = 100000000;
  if (!sim.Start()) {
    std::fprintf(stderr, "the simulated clock did not start\n");
    return 1;
  }
  std::vector<double> driver, bare;
  size_t records = 0, plain = 0;
  qint64 bytes = 0;
  DriverRun(sim.Port(), records);  // warm-up of both
  BareRun(sim.Port(), plain, bytes);
  driverCpu.clear();
  bareCpu.clear();
  for (auto& p : phases) p.clear();
  for (int i = 0; i < kRuns; ++i) {
    if (i % 2 == 0) {
      driver.push_back(DriverRun(sim.Port(), records));
      bare.push_back(BareRun(sim.Port(), plain, bytes));
    } else {
      bare.push_back(BareRun(sim.Port(), plain, bytes));
      driver.push_back(DriverRun(sim.Port(), records));
    }
  }
  const double d = Median(driver), b = Median(bare);
  std::printf("clock read of %zu punches of %d pupils (%lld bytes on the wire), median of %d runs\n", punches, students, bytes, kRuns);
  std::printf("  driver (connect, read, %zu records handed out, enable, disconnect): %8.2f ms\n", records, d);
  std::printf("  plain code (same requests and checks, %zu records handed out):     %8.2f ms\n", plain, b);
  std::printf("    driver by step: connect %.2f, read %.2f, records handed out %.2f, enable and disconnect %.2f ms\n",
              Median(phases[0]), Median(phases[1]), Median(phases[2]), Median(phases[3]));
  std::vector<double> wire;  // the driver without handing the records out
  for (size_t i = 0; i < phases[0].size(); ++i) wire.push_back(phases[0][i] + phases[1][i] + phases[3][i]);
  std::printf("  driver reading the clock (all but handing out): %.2f ms\n", Median(wire));
  const double dc = Median(driverCpu), bc = Median(bareCpu);
  std::printf("  processor time of the reading thread: driver %.2f ms, plain %.2f ms, ratio %.2f\n", dc, bc, bc > 0 ? dc / bc : 0.0);
  double peak = 0;
  QFile status(QStringLiteral("/proc/self/status"));
  if (status.open(QIODevice::ReadOnly))
    for (const QByteArray& line : status.readAll().split('\n'))
      if (line.startsWith("VmHWM:")) peak = line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
  std::printf("RESULT path=clock students=%d ratio_min=%.2f ratio_med=%.2f peak_mb=%.0f\n", students,
              *std::min_element(driver.begin(), driver.end()) / *std::min_element(bare.begin(), bare.end()), b > 0 ? d / b : 0.0,
              peak);
  bench::PrintTimes("clock", students, driver, bare);
  return records == punches && plain == punches ? 0 : 1;
}
