/*
 * Plays a network time clock on a loopback address, over TCP and UDP on one port. Start binds both
 * sockets, builds the datasets and launches a thread; run polls the sockets, cuts TCP streams into
 * requests and passes them to handle, which collects the answer packets and has send write them,
 * spoilt or shortened as the switches ask. Sessions and fault counters belong to that thread while
 * it runs; the command list is shared under a mutex, and the enabled flag and session count are
 * atomic. The thread reads the switches and Log without a lock, so they must be set before Start.
 */
#include "SimClock.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qvtest {

namespace {
// kAttLog serves twice: as the command that reads the whole log at once, and as the dataset type
// inside a kReadBuffer request. kUsers is used only as such a type.
constexpr uint16_t kConnect = 1000, kExit = 1001, kEnable = 1002, kDisable = 1003, kVersion = 1100, kAuth = 1102,
                   kPrepare = 1500, kData = 1501, kFree = 1502, kReadBuffer = 1503, kReadChunk = 1504, kOk = 2000,
                   kError = 2001, kUnauth = 2005, kUnknown = 65535, kOptions = 11, kAttLog = 13, kUsers = 9,
                   kFreeSizes = 50, kGetTime = 201, kSetTime = 202;

// Numbers travel low byte first. The uint8_t casts keep a byte above 0x7F from being sign-extended
// into the high half: bytes 0x50 0x82 give 0x8250.
uint16_t Get16(const char* p) { return uint16_t(uint8_t(p[0]) | uint8_t(p[1]) << 8); }
uint32_t Get32(const char* p) { return uint32_t(Get16(p)) | uint32_t(Get16(p + 2)) << 16; }
void Add16(QByteArray& b, uint16_t v) {
  b.append(char(v));
  b.append(char(v >> 8));
}
void Add32(QByteArray& b, uint32_t v) {
  Add16(b, uint16_t(v));
  Add16(b, uint16_t(v >> 16));
}
// Overwrites four bytes in place, so the array must already reach to at + 4.
void Set32(QByteArray& b, int at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = char(v >> (8 * i));
}

// The key the clock expects, as its firmware works it out: the key's bits reversed, plus the
// session, mixed with "ZKSO", halves swapped.
QByteArray ExpectedKey(uint32_t key, uint16_t session) {
  uint32_t r = 0;
  for (int i = 0; i < 32; ++i)
    if (key & (1u << i)) r |= 1u << (31 - i);
  // Worked example: key 1 reversed is 0x80000000, and session 0x2C7A makes it 0x80002C7A. Its
  // bytes 7A 2C 00 80 mixed with the letters give 20 67 53 CF, and the swap returns 53 CF 20 67.
  const uint32_t k = r + session;
  const char z[4] = {'Z', 'K', 'S', 'O'};
  QByteArray b(4, '\0');
  for (int i = 0; i < 4; ++i) b[i] = char(uint8_t(k >> (8 * i)) ^ uint8_t(z[i]));
  return QByteArray() + b[2] + b[3] + b[0] + b[1];
}

// The sockets do not block, so a full send buffer shows as EAGAIN and is waited out in 20 ms
// steps. The five-second limit keeps a peer that stopped reading from holding the thread, and with
// it Stop, for good. MSG_NOSIGNAL turns a closed connection into an error return instead of a
// signal that would end the test program.
void SendAll(int fd, const char* p, size_t n) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (n > 0 && std::chrono::steady_clock::now() < deadline) {
    const ssize_t w = ::send(fd, p, n, MSG_NOSIGNAL);
    if (w > 0) {
      p += w;
      n -= size_t(w);
    } else if (w < 0 && (errno == EAGAIN || errno == EINTR)) {
      pollfd q{fd, POLLOUT, 0};
      ::poll(&q, 1, 20);
    } else {
      return;
    }
  }
}
}  // namespace

// A session is found by its Id, not by its connection, so it outlives a closed TCP peer until
// kExit or Stop deletes it. LastReply and LastAnswer serve repeated requests; Buffer holds the
// dataset that kReadBuffer prepared for kReadChunk.
struct SimClock::Session {
  uint16_t Id = 0;
  bool Authed = true;
  bool HasLast = false;
  uint16_t LastReply = 0;
  std::vector<QByteArray> LastAnswer;
  QByteArray Buffer;
};

// TCP has one Peer per connection, with In gathering bytes until a request is whole. UDP shares a
// single Peer whose From is overwritten by each datagram, so an answer must go out before the next
// receive. Closed is only a mark: run closes the descriptor later.
struct SimClock::Peer {
  bool Udp = false;
  int Fd = -1;
  sockaddr_in From{};
  QByteArray In;
  bool Closed = false;
};

SimClock::~SimClock() { Stop(); }

// Counts every month as 31 days, so the result orders moments but is no count of elapsed seconds.
// 2024-03-18 08:00 gives 24 * 372 + 2 * 31 + 17 = 9007 days, hence 9007 * 86400 + 28800 =
// 778233600.
uint32_t SimClock::EncodeTime(const QDateTime& m) {
  const QDate d = m.date();
  const QTime t = m.time();
  const uint32_t days = uint32_t((d.year() - 2000) * 12 * 31 + (d.month() - 1) * 31 + d.day() - 1);
  return days * 86400u + uint32_t(t.hour() * 3600 + t.minute() * 60 + t.second());
}

// The inverted ones' complement sum of the 16-bit words. The checksum's own bytes count as zero,
// so the same function makes and verifies it; the packet must have at least four bytes. A bare
// header with code 1000 (0x03E8) and zeros elsewhere gives 0xFC17.
uint16_t SimClock::Checksum(const QByteArray& packet) {
  QByteArray p = packet;
  p[2] = 0;
  p[3] = 0;
  if (p.size() % 2) p.append('\0');
  uint64_t sum = 0;
  for (int i = 0; i < p.size(); i += 2) sum += Get16(p.constData() + i);
  while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
  return uint16_t(~sum);
}

// Header of eight bytes: code, checksum, session, reply number. The checksum is patched in last
// because it covers the data too.
QByteArray SimClock::packet(uint16_t code, uint16_t session, uint16_t reply, const QByteArray& data) const {
  QByteArray p;
  Add16(p, code);
  Add16(p, 0);
  Add16(p, session);
  Add16(p, reply);
  p += data;
  const uint16_t sum = Checksum(p);
  p[2] = char(sum);
  p[3] = char(sum >> 8);
  return p;
}

QByteArray SimClock::Record(const Punch& p) const {
  const uint32_t t = EncodeTime(p.Moment);
  // Only the low 16 bits of the enrolment number fit here: 70000 becomes 4464, and text that is no
  // number becomes 0.
  const uint16_t user = p.UserNo ? p.UserNo : uint16_t(p.EnrollNo.toUInt());
  QByteArray r;
  if (RecordSize == 16) {
    Add32(r, p.EnrollNo.toUInt());
    Add32(r, t);
    r.append(char(p.State));
    r.append(char(p.Verify));
    Add16(r, 0);
    Add32(r, 0);
    return r;
  }
  if (RecordSize == 8) {
    Add16(r, user);
    // State takes the low three bits and Verify the next two: state 1 with verify 1 gives 9.
    r.append(char((p.State & 7) | (p.Verify & 3) << 3));
    if (Short8TimeAt3) {
      Add32(r, t);
      r.append('\0');
    } else {
      r.append('\0');
      Add32(r, t);
    }
    return r;
  }
  // Offsets of this layout: user number 0, enrolment text 2, verify 26, moment 27, state 31, then
  // eight closing bytes, 40 in all.
  Add16(r, user);
  QByteArray text = p.EnrollNo.toLatin1().left(24);
  text.resize(24, '\0');
  r += text;
  r.append(char(p.Verify));
  Add32(r, t);
  r.append(char(p.State));
  Add32(r, 0);
  // The explicit length is needed because the literal contains zero bytes, at which a plain
  // conversion would stop.
  r += QByteArray("\xFF\0\0\0", 4);
  r.resize(std::max(RecordSize, 8), '\0');  // other sizes: the 40-byte fields, padded
  return r;
}

// The leading size counts the record bytes without itself. An empty log therefore gives exactly
// four bytes, which handle takes as the sign of an empty dataset.
QByteArray SimClock::AttendanceDataset() const {
  QByteArray records;
  for (const Punch& p : Log) records += Record(p);
  for (const QByteArray& raw : RawRecords) records += raw;
  QByteArray d;
  Add32(d, uint32_t(records.size()));
  return d + records;
}

QByteArray SimClock::UserDataset() const {
  QByteArray users;
  // One entry per user number, in ascending order; when several punches share a number, the last
  // one's EnrollNo stays.
  std::map<uint16_t, QString> seen;
  for (const Punch& p : Log) seen[p.UserNo ? p.UserNo : uint16_t(p.EnrollNo.toUInt())] = p.EnrollNo;
  for (const auto& [no, enroll] : seen) {
    QByteArray u(UserSize, '\0');
    u[0] = char(no);
    u[1] = char(no >> 8);
    if (UserSize == 28) {
      Set32(u, 24, enroll.toUInt());
    } else {
      // The text replaces as many zero bytes as it has, so the entry keeps its length. With up to
      // 24 characters from offset 48, the entry needs 72 bytes.
      const QByteArray t = enroll.toLatin1().left(24);
      u.replace(48, t.size(), t);
    }
    users += u;
  }
  QByteArray d;
  Add32(d, uint32_t(users.size()));
  return d + users;
}

bool SimClock::Start(const char* address, int port) {
  // With port 0 the system picks a free TCP port, but the UDP port of that number may be taken, so
  // another pair is tried. A port the caller chose gets one attempt.
  for (int attempt = 0; attempt < 20; ++attempt) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    if (::inet_pton(AF_INET, address, &a.sin_addr) != 1) return false;
    // Loopback only.
    if ((ntohl(a.sin_addr.s_addr) >> 24) != 127) return false;
    tcpFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    const int one = 1;
    ::setsockopt(tcpFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (::bind(tcpFd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
      ::close(tcpFd_);
      tcpFd_ = -1;
      if (port != 0) return false;
      continue;
    }
    // Writes the port the system picked back into the address, so that the UDP bind below asks for
    // the same number.
    socklen_t len = sizeof a;
    ::getsockname(tcpFd_, reinterpret_cast<sockaddr*>(&a), &len);
    udpFd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (::bind(udpFd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
      ::close(tcpFd_);
      ::close(udpFd_);
      tcpFd_ = udpFd_ = -1;
      if (port != 0) return false;
      continue;
    }
    // Without TCP the port stays bound but never listens: a connection is refused.
    if (Tcp) ::listen(tcpFd_, 4);
    port_ = ntohs(a.sin_port);
    // Both datasets must be ready before the thread starts, since it reads them without a lock.
    attendance_ = AttendanceDataset();
    users_ = UserSize != 0 ? UserDataset() : QByteArray();
    stop_ = false;
    thread_ = std::thread([this] { run(); });
    return true;
  }
  return false;
}

// The thread is joined before the descriptors are closed and the sessions deleted, because it uses
// both until it returns. A second call finds nothing left to do, so the destructor may follow an
// explicit Stop.
void SimClock::Stop() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  if (tcpFd_ >= 0) ::close(tcpFd_);
  if (udpFd_ >= 0) ::close(udpFd_);
  tcpFd_ = udpFd_ = -1;
  for (Session* s : sessions_) delete s;
  sessions_.clear();
}

std::vector<SimClock::Command> SimClock::Commands() const {
  std::lock_guard lock(mutex_);
  return commands_;
}

std::vector<uint16_t> SimClock::Codes() const {
  std::vector<uint16_t> out;
  for (const Command& c : Commands()) out.push_back(c.Code);
  return out;
}

void SimClock::run() {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeLimitMs);
  std::vector<Peer> clients;
  Peer udp;
  udp.Udp = true;
  udp.Fd = udpFd_;
  int packets = 0;
  std::vector<char> buf(1 << 17);
  while (!stop_ && std::chrono::steady_clock::now() < deadline && packets < PacketCap) {
    std::vector<pollfd> fds;
    // The order matters below: entry 0 is TCP, entry 1 is UDP, and client i is entry i + 2.
    fds.push_back({tcpFd_, POLLIN, 0});
    fds.push_back({udpFd_, POLLIN, 0});
    for (const Peer& c : clients) fds.push_back({c.Fd, POLLIN, 0});
    // The 20 ms timeout lets the loop look at stop_ and the deadline even when no one sends.
    if (::poll(fds.data(), nfds_t(fds.size()), 20) <= 0) continue;
    if (Tcp && (fds[0].revents & POLLIN)) {
      const int fd = ::accept4(tcpFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
      if (fd >= 0) {
        const int one = 1;  // each answer goes out as it is written, as a clock sends it
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        Peer p;
        p.Fd = fd;
        clients.push_back(p);
      }
    }
    if (fds[1].revents & POLLIN) {
      socklen_t len = sizeof udp.From;
      const ssize_t n = ::recvfrom(udpFd_, buf.data(), buf.size(), 0, reinterpret_cast<sockaddr*>(&udp.From), &len);
      if (n > 0) {
        ++packets;
        handle(QByteArray(buf.data(), n), udp);
      }
    }
    // A client accepted in this round has no poll entry yet; the second condition leaves it for
    // the next round.
    for (size_t i = 0; i < clients.size() && i + 2 < fds.size(); ++i) {
      Peer& c = clients[i];
      if (!(fds[i + 2].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      const ssize_t n = ::recv(c.Fd, buf.data(), buf.size(), 0);
      if (n <= 0) {
        c.Closed = true;
        continue;
      }
      c.In.append(buf.data(), n);
      // Requests may arrive split or several at once: take every whole one.
      while (!c.Closed && c.In.size() >= 8) {
        // The marker send puts before each TCP packet, read low byte first. After anything else
        // the request boundaries are lost, so the connection is dropped.
        if (Get32(c.In.constData()) != 0x7D825050u) {
          c.Closed = true;
          break;
        }
        const uint32_t len = Get32(c.In.constData() + 4);
        if (c.In.size() < qsizetype(8 + len)) break;
        const QByteArray request = c.In.mid(8, len);
        c.In.remove(0, 8 + len);
        ++packets;
        handle(request, c);
      }
    }
    // Goes backwards so that an erase does not shift the clients still to be looked at.
    for (size_t i = clients.size(); i-- > 0;)
      if (clients[i].Closed) {
        ::close(clients[i].Fd);
        clients.erase(clients.begin() + long(i));
      }
  }
  for (Peer& c : clients) ::close(c.Fd);
}

void SimClock::send(Peer& peer, QByteArray p, bool cut) {
  if (cut) p.truncate(p.size() / 2);
  if (peer.Udp) {
    ::sendto(peer.Fd, p.constData(), size_t(p.size()), 0, reinterpret_cast<sockaddr*>(&peer.From), sizeof peer.From);
    return;
  }
  QByteArray framed("\x50\x50\x82\x7D", 4);
  // The frame announces the size from before the cut, so the reader waits for bytes that do not
  // come: a packet of 1032 bytes sends 516 and still announces 1032.
  Add32(framed, uint32_t(cut ? p.size() * 2 : p.size()));
  framed += p;
  SendAll(peer.Fd, framed.constData(), size_t(framed.size()));
  if (cut) {
    ::shutdown(peer.Fd, SHUT_RDWR);
    peer.Closed = true;
  }
}

void SimClock::handle(const QByteArray& request, Peer& peer) {
  if (request.size() < 8 || Get16(request.constData() + 2) != Checksum(request)) return;  // dropped, as a clock does
  const uint16_t code = Get16(request.constData());
  const uint16_t sessionId = Get16(request.constData() + 4);
  const uint16_t reply = Get16(request.constData() + 6);
  const QByteArray data = request.mid(8);
  {
    std::lock_guard lock(mutex_);
    // Noted before the silence, session and repeat checks, so the list also shows requests that
    // got no answer and each repeat of one.
    commands_.push_back({code, sessionId, reply});
  }
  // Once set, the silence holds for all later commands, whatever their code.
  if (Silent || (SilentFrom != 0 && code == SilentFrom)) silentNow_ = true;
  if (silentNow_) return;
  if (CloseOn != 0 && code == CloseOn && !peer.Udp) {
    ::shutdown(peer.Fd, SHUT_RDWR);
    peer.Closed = true;
    return;
  }

  Session* s = nullptr;
  if (code == kConnect) {
    s = new Session;
    s->Id = nextSession_++;
    // Skips 0 when the 16-bit counter wraps round.
    if (s->Id == 0) s->Id = nextSession_++;
    s->Authed = CommKey == 0;
    sessions_.push_back(s);
    ++sessionCount_;
  } else {
    for (Session* x : sessions_)
      if (x->Id == sessionId) s = x;
    if (!s) return;  // a session it does not know
    // The command is not carried out twice, and the stored packets go out without the fault
    // switches, so a retry after a spoilt answer succeeds.
    if (s->HasLast && reply == s->LastReply) {  // a repeat: the last answer again
      for (const QByteArray& p : s->LastAnswer) send(peer, p, false);
      return;
    }
    // A lower reply number is a late request and is dropped: 5 after 7 gets nothing. After 65535
    // the numbering starts again, so there a lower number is accepted.
    if (s->HasLast && reply < s->LastReply && s->LastReply != 65535) return;
  }

  // Packets are collected before any is sent, so that the whole answer can be kept for a repeat
  // and a fault can pick its packet.
  std::vector<QByteArray> answer;
  auto ok = [&](const QByteArray& d = {}) { answer.push_back(packet(kOk, s->Id, reply, d)); };
  auto reply1 = [&](uint16_t c, const QByteArray& d = {}) { answer.push_back(packet(c, s->Id, reply, d)); };
  // A transfer: the announcement, the pieces (their index in the session field), the closing OK.
  auto stream = [&](const QByteArray& bytes) {
    // 2500 bytes over UDP go out as pieces of 1024, 1024 and 452 with indexes 0, 1 and 2. TcpPiece
    // must be above zero, or the loop below would not advance.
    const int piece = peer.Udp ? 1024 : TcpPiece;
    QByteArray head;
    Add32(head, uint32_t(bytes.size()));
    Add32(head, uint32_t(piece));
    answer.push_back(packet(kPrepare, s->Id, reply, head));
    uint16_t index = 0;
    for (int at = 0; at < bytes.size(); at += piece) answer.push_back(packet(kData, index++, reply, bytes.mid(at, piece)));
    answer.push_back(packet(kOk, s->Id, reply, {}));
  };

  if (!s->Authed && code != kConnect && code != kAuth) {
    reply1(kUnauth);
  } else {
    switch (code) {
      case kConnect: reply1(s->Authed ? kOk : kUnauth); break;
      case kAuth: {
        // The third byte arrives plain and is the mask over the other three, so it is not compared
        // with the key. The size test comes first because the bytes are indexed after it. With
        // CommKey 0 the request is refused.
        const bool right = data.size() == 4 && CommKey != 0 && [&] {
          const QByteArray want = ExpectedKey(CommKey, s->Id);
          const char t = data[2];
          return char(data[0] ^ t) == want[0] && char(data[1] ^ t) == want[1] && char(data[3] ^ t) == want[3];
        }();
        if (right) s->Authed = true;
        reply1(right ? kOk : kUnauth);
        break;
      }
      case kExit:
        ok();
        enabled_ = true;  // the last session going enables the clock again
        break;
      case kEnable: enabled_ = true; ok(); break;
      case kDisable: enabled_ = false; ok(); break;
      case kFreeSizes: {
        if (RefuseFreeSizes) {
          reply1(kError);
          break;
        }
        // Both lengths reach past the last field written, at offset 64. RawRecords raise the
        // record count but not the user count, which comes from the distinct numbers in Log.
        QByteArray f(ShortFreeSizes ? 80 : 92, '\0');
        std::map<uint16_t, int> users;
        for (const Punch& p : Log) users[p.UserNo ? p.UserNo : uint16_t(p.EnrollNo.toUInt())] = 1;
        Set32(f, 16, uint32_t(users.size()));
        Set32(f, 32, AnnouncedCount >= 0 ? uint32_t(AnnouncedCount) : uint32_t(Log.size() + RawRecords.size()));
        Set32(f, 64, 100000);
        ok(f);
        break;
      }
      case kOptions: {
        const QByteArray name = data.left(data.indexOf('\0'));
        QByteArray value;
        if (name == "~Platform") value = RecordSize == 40 ? "ZEM560_TFT" : "ZEM500";
        else if (name == "~ExtendFmt") value = RecordSize == 16 ? "1" : "0";
        else if (name == "~SerialNumber") value = "SIM0001";
        else if (name == "~DeviceName") value = "Simulated clock";
        // An unknown option name leaves the value empty and is answered with an error; a known one
        // returns as name=value with a closing zero.
        if (value.isEmpty()) reply1(kError);
        else ok(name + '=' + value + '\0');
        break;
      }
      case kVersion: ok(QByteArray("Ver 6.60 Sim\0", 13)); break;
      case kGetTime: {
        QByteArray t;
        // A fixed moment, so results do not depend on the day of the run; kSetTime is acknowledged
        // but does not change it.
        Add32(t, EncodeTime(QDateTime(QDate(2024, 3, 18), QTime(8, 0))));
        ok(t);
        break;
      }
      case kSetTime: ok(); break;
      case kReadBuffer: {
        if (data.size() != 11) {
          reply1(kError);
          break;
        }
        const uint16_t type = Get16(data.constData() + 1);
        // Only the log is refused in this mode; the user table can still be read through the
        // buffer.
        if (Legacy && type == kAttLog) {
          reply1(kUnknown);
          break;
        }
        QByteArray set;
        if (type == kAttLog) set = attendance_;
        else if (type == kUsers && UserSize != 0) set = users_;
        else {
          reply1(kError);
          break;
        }
        if (set.size() == 4 && !EmptyAsDataset) {
          reply1(kError);
          break;
        }
        // A small dataset is the answer itself; a larger one is kept in the session and only its
        // size announced, for kReadChunk to fetch. With 40-byte records, 25 make 1004 bytes and go
        // directly, while 26 make 1044 and are buffered.
        if (set.size() <= 1024) {
          reply1(kData, set);
          break;
        }
        s->Buffer = set;
        QByteArray head(1, '\0');
        Add32(head, uint32_t(set.size()));
        Add32(head, uint32_t(set.size()));
        Add32(head, 0x12345678);
        ok(head);
        break;
      }
      case kReadChunk: {
        if (data.size() != 8) {
          reply1(kError);
          break;
        }
        const uint32_t offset = Get32(data.constData()), length = Get32(data.constData() + 4);
        // Added in 64 bits, because offset 0xFFFFFFFF with length 2 would wrap to 1 in 32 bits and
        // pass the check.
        if (uint64_t(offset) + length > uint64_t(s->Buffer.size())) {
          reply1(kError);
          break;
        }
        const QByteArray bytes = s->Buffer.mid(offset, length);
        if (length <= 1024) reply1(kData, bytes);
        else stream(bytes);
        break;
      }
      case kAttLog: {
        const QByteArray& set = attendance_;
        if (set.size() == 4 && !EmptyAsDataset) reply1(kError);
        else stream(set);
        break;
      }
      case kFree: s->Buffer.clear(); ok(); break;
      default: reply1(kUnknown); break;
    }
  }
  s->HasLast = true;
  s->LastReply = reply;
  // Stored before the faults below are applied, so a repeat gets the undamaged packets.
  s->LastAnswer = answer;
  if (peer.Udp && StrayBefore != 0 && code == StrayBefore && !strayed_) {
    strayed_ = true;
    QByteArray stray = answer.empty() ? packet(kOk, s->Id, reply, {}) : answer.front();
    stray[2] = char(stray[2] ^ 0x33);  // its checksum spoilt
    send(peer, stray, false);
  }
  // Faults: the first data-bearing packet of the answer is the one spoilt.
  size_t target = 0;
  // An answer without a data packet leaves the target at 0, its first packet.
  for (size_t i = 0; i < answer.size(); ++i)
    if (Get16(answer[i].constData()) == kData) {
      target = i;
      break;
    }
  for (size_t i = 0; i < answer.size(); ++i) {
    QByteArray p = answer[i];
    if (i == target && BadChecksumOn == code) p[2] = char(p[2] ^ 0x5A);
    // Counts data datagrams across all answers, so 3 loses the third one of the run and no other.
    // The count starts at 1, so 0 drops none. Replayed answers do not pass here.
    if (peer.Udp && Get16(p.constData()) == kData && ++udpData_ == DropUdpData) continue;
    const bool cut = i == target && CutShortOn == code;
    send(peer, p, cut);
    if (cut) break;
  }
  // The session goes last because its answer was stored and sent above. A repeated kExit then
  // finds no session and gets no answer.
  if (code == kExit) {
    for (size_t i = 0; i < sessions_.size(); ++i)
      if (sessions_[i] == s) {
        delete s;
        sessions_.erase(sessions_.begin() + long(i));
        break;
      }
  }
}

}  // namespace qvtest
