// The network clock driver reading 50,000 punches (40-byte records, about 2 MB) from the
// simulated clock on loopback, against a bare loop on a TCP socket of its own that sends the same
// requests and receives the same bytes, framing them only by their length (no checksum, no
// decoding, no records). Prints the median of several runs of each, the driver's time by step,
// and the ratios: reading the clock, and reading it with every record handed out as a
// ClockRecord (text and moment objects the bare loop never makes). The processor time of the
// reading thread is printed too, as the elapsed times follow the load of the machine.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <arpa/inet.h>
#include <cstdio>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <ctime>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "platform/clock/ZkClock.h"
#include "platform/clock/ZkProtocol.h"
#include "tests/support/SimClock.h"

using namespace qv::clock;

namespace {
constexpr int kRecords = 50000;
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

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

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

// The same requests on a bare socket; answers are received by length and counted.
double BareRun(int port, qint64& bytes) {
  const double cpu = ThreadCpuMs();
  QElapsedTimer t;
  t.start();
  bytes = 0;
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
  QByteArray in;
  uint16_t reply = 0, session = 0;
  auto ask = [&](uint16_t command, const QByteArray& data, int answers) {
    SendPacket(fd, zk::Packet(command, session, reply, data));
    ++reply;
    for (int i = 0; i < answers; ++i) {
      if (!ReceivePacket(fd, in)) return false;
      bytes += in.size() + 8;
    }
    return true;
  };
  ask(zk::CMD_CONNECT, {}, 1);
  session = zk::U16(in.constData() + 4);
  QByteArray seconds;
  zk::PutU32(seconds, 60);
  ask(zk::CMD_DISABLEDEVICE, seconds, 1);
  ask(zk::CMD_GET_FREE_SIZES, {}, 1);
  ask(zk::CMD_READ_WITH_BUFFER, QByteArray::fromHex("010d000000000000000000"), 1);
  const uint32_t total = zk::U32(in.constData() + 9);
  for (uint32_t offset = 0; offset < total; offset += 65472) {
    QByteArray chunk;
    zk::PutU32(chunk, offset);
    zk::PutU32(chunk, std::min<uint32_t>(65472, total - offset));
    ask(zk::CMD_READ_CHUNK, chunk, 3);  // announcement, the data, the closing OK
  }
  ask(zk::CMD_FREE_DATA, {}, 1);
  ask(zk::CMD_ENABLEDEVICE, {}, 1);
  ask(zk::CMD_EXIT, {}, 1);
  ::close(fd);
  bareCpu.push_back(ThreadCpuMs() - cpu);
  return double(t.nsecsElapsed()) / 1e6;
}
}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  qvtest::SimClock sim;
  sim.Log.reserve(kRecords);
  const QDateTime start(QDate(2024, 1, 2), QTime(7, 0));
  for (int i = 0; i < kRecords; ++i)
    sim.Log.push_back({QString::number(1000 + i % 1500), i % 2, start.addSecs(qint64(i) * 37), uint16_t(1 + i % 1500), 1});
  sim.TimeLimitMs = 600000;
  sim.PacketCap = 10000000;
  if (!sim.Start()) {
    std::fprintf(stderr, "the simulated clock did not start\n");
    return 1;
  }
  std::vector<double> driver, bare;
  size_t records = 0;
  qint64 bytes = 0;
  DriverRun(sim.Port(), records);  // warm-up of both
  BareRun(sim.Port(), bytes);
  driverCpu.clear();
  bareCpu.clear();
  for (auto& p : phases) p.clear();
  for (int i = 0; i < kRuns; ++i) {
    driver.push_back(DriverRun(sim.Port(), records));
    bare.push_back(BareRun(sim.Port(), bytes));
  }
  const double d = Median(driver), b = Median(bare);
  std::printf("clock read of %d punches (%lld bytes on the wire), median of %d runs\n", kRecords, bytes, kRuns);
  std::printf("  driver (connect, read, %zu records handed out, enable, disconnect): %8.2f ms\n", records, d);
  std::printf("  bare loop (same requests, bytes received by length only):            %8.2f ms\n", b);
  std::printf("    of which connect %.2f, read %.2f, records handed out %.2f, enable and disconnect %.2f ms\n",
              Median(phases[0]), Median(phases[1]), Median(phases[2]), Median(phases[3]));
  std::vector<double> wire;  // the driver without handing the records out
  for (size_t i = 0; i < phases[0].size(); ++i) wire.push_back(phases[0][i] + phases[1][i] + phases[3][i]);
  const double w = Median(wire);
  std::printf("  ratio driver / bare, reading the clock (all but handing out):  %.2f\n", b > 0 ? w / b : 0.0);
  std::printf("  ratio driver / bare, with the 50,000 records handed out:        %.2f\n", b > 0 ? d / b : 0.0);
  const double dc = Median(driverCpu), bc = Median(bareCpu);
  std::printf("  processor time of the reading thread: driver %.2f ms, bare %.2f ms, ratio %.2f\n", dc, bc,
              bc > 0 ? dc / bc : 0.0);
  return records == size_t(kRecords) ? 0 : 1;
}
