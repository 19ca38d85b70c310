#include "ZkClock.h"

#include <QHash>
#include <QLoggingCategory>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <string_view>
#include <unordered_map>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/settings/SettingsStore.h"

Q_LOGGING_CATEGORY(lcClock, "quorvel.clock")

namespace qv::clock {

using namespace zk;
using Clock = std::chrono::steady_clock;

namespace {
// The largest packet accepted: a chunk of 64 KiB with its header, and room to spare. A length
// field above it means the stream is out of step.
constexpr uint32_t kMaxPacket = 1u << 20;
// Waits are cut into slices so that Abort is seen quickly.
constexpr int kSliceMs = 50;

int MsLeft(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? int(left) : 0;
}
}  // namespace

ZkOptions ZkOptions::Read() {
  ZkOptions o;
  const qv::settings::IniFile ini;
  const int key = ini.ReadInteger(kClockIniSection, kCommKeyIniKey, 0);
  o.CommKey = key > 0 ? uint32_t(key) : 0;
  return o;
}

// One socket to the clock: TCP with the 8-byte prefix before every packet, or one UDP datagram
// per packet.
class ZkClock::Link {
 public:
  enum class Got { Packet, Timeout, Closed, PeerClosed, Garbled, Aborted };

  Link(bool udp, const std::atomic<bool>& abort) : udp_(udp), abort_(abort) {}
  ~Link() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool Udp() const { return udp_; }

  // Connects to the address; for TCP waits at most timeoutMs for the connection.
  bool Open(const sockaddr* addr, socklen_t len, int timeoutMs) {
    fd_ = ::socket(addr->sa_family, (udp_ ? SOCK_DGRAM : SOCK_STREAM) | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd_ < 0) return false;
    if (!udp_) {
      const int one = 1;
      ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    }
    if (::connect(fd_, addr, len) == 0) return true;
    if (udp_ || errno != EINPROGRESS) return false;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      if (abort_) return false;
      pollfd p{fd_, POLLOUT, 0};
      const int n = ::poll(&p, 1, std::min(kSliceMs, MsLeft(deadline)));
      if (n > 0) {
        int err = 0;
        socklen_t l = sizeof err;
        ::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &err, &l);
        return err == 0;
      }
      if (n < 0 && errno != EINTR) return false;
      if (MsLeft(deadline) == 0) return false;
    }
  }

  bool Send(const QByteArray& packet) {
    QByteArray bytes = udp_ ? packet : TcpPrefix(packet.size()) + packet;
    qsizetype sent = 0;
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while (sent < bytes.size()) {
      const ssize_t n = ::send(fd_, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
      if (n > 0) {
        sent += n;
        continue;
      }
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
        pollfd p{fd_, POLLOUT, 0};
        if (::poll(&p, 1, kSliceMs) < 0 && errno != EINTR) return false;
        if (abort_ || MsLeft(deadline) == 0) return false;
        continue;
      }
      return false;
    }
    return true;
  }

  // The next whole packet (its bytes after the TCP prefix), waiting at most timeoutMs.
  Got Receive(QByteArray& packet, int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      if (!udp_) {
        const qsizetype have = buf_.size() - pos_;
        if (have >= kTcpPrefixSize) {
          const char* p = buf_.constData() + pos_;
          if (memcmp(p, kTcpTag, 4) != 0) return Got::Garbled;
          const uint32_t len = U32(p + 4);
          if (len < uint32_t(kHeaderSize) || len > kMaxPacket) return Got::Garbled;
          if (have >= kTcpPrefixSize + qsizetype(len)) {
            packet = buf_.mid(pos_ + kTcpPrefixSize, len);
            pos_ += kTcpPrefixSize + len;
            if (pos_ == buf_.size()) {
              buf_.resize(0);
              pos_ = 0;
            }
            return Got::Packet;
          }
          // A large packet: the rest of it is read straight into its place.
          packet.resize(qsizetype(len));
          memcpy(packet.data(), p + kTcpPrefixSize, size_t(have - kTcpPrefixSize));
          const qsizetype filled = have - kTcpPrefixSize;
          buf_.resize(0);
          pos_ = 0;
          return ReceiveRest(packet, filled, deadline);
        }
      }
      if (abort_) return Got::Aborted;
      const int wait = std::min(kSliceMs, MsLeft(deadline));
      pollfd p{fd_, POLLIN, 0};
      const int n = ::poll(&p, 1, wait);
      if (n < 0 && errno != EINTR) return Got::Closed;
      if (n <= 0) {
        if (MsLeft(deadline) == 0) return Got::Timeout;
        continue;
      }
      if (udp_) {
        packet.resize(65536);
        const ssize_t r = ::recv(fd_, packet.data(), size_t(packet.size()), 0);
        if (r < 0) {
          if (errno == EAGAIN || errno == EINTR) continue;
          return Got::Closed;  // nothing listens there (the refusal came back)
        }
        packet.resize(r);
        return Got::Packet;
      }
      if (pos_ > 0 && pos_ * 2 > buf_.size()) {
        buf_.remove(0, pos_);
        pos_ = 0;
      }
      const qsizetype old = buf_.size();
      buf_.resize(old + 256 * 1024);
      const ssize_t r = ::recv(fd_, buf_.data() + old, 256 * 1024, 0);
      buf_.resize(old + std::max<ssize_t>(r, 0));
      // The clock closed the connection (perhaps in mid-packet), or dropped it.
      if (r == 0 || (r < 0 && errno == ECONNRESET)) return Got::PeerClosed;
      if (r < 0 && errno != EAGAIN && errno != EINTR) return Got::Closed;
    }
  }

 private:
  Got ReceiveRest(QByteArray& packet, qsizetype filled, Clock::time_point deadline) {
    while (filled < packet.size()) {
      if (abort_) return Got::Aborted;
      pollfd p{fd_, POLLIN, 0};
      const int n = ::poll(&p, 1, std::min(kSliceMs, MsLeft(deadline)));
      if (n < 0 && errno != EINTR) return Got::Closed;
      if (n <= 0) {
        if (MsLeft(deadline) == 0) return Got::Timeout;
        continue;
      }
      const ssize_t r = ::recv(fd_, packet.data() + filled, size_t(packet.size() - filled), 0);
      if (r == 0) return Got::PeerClosed;  // closed in the middle of the packet
      if (r < 0) {
        if (errno == EAGAIN || errno == EINTR) continue;
        return errno == ECONNRESET ? Got::PeerClosed : Got::Closed;
      }
      filled += r;
    }
    return Got::Packet;
  }

  bool udp_;
  const std::atomic<bool>& abort_;
  int fd_ = -1;
  QByteArray buf_;
  qsizetype pos_ = 0;
};

ZkClock::ZkClock(ZkOptions options) : options_(options) {}

ZkClock::~ZkClock() { Disconnect(); }

bool ZkClock::UsesUdp() const { return link_ && link_->Udp(); }

void ZkClock::fail(int errorNo, const QString& why, const QString& detail) {
  lastError_ = errorNo;
  detail_ = detail;
  qCWarning(lcClock).noquote() << QStringLiteral("clock %1: %2 (error %3)").arg(address_, why).arg(errorNo);
}

int ZkClock::RecordsRead() const {
  const int count = count_, percent = progress_;
  return count >= 0 && percent >= 0 ? int(qint64(count) * percent / 100) : -1;
}

void ZkClock::closeLink() {
  link_.reset();
  connected_ = false;
}

std::optional<Reply> ZkClock::await(uint16_t replyNo, int timeoutMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    QByteArray bytes;
    switch (link_->Receive(bytes, MsLeft(deadline))) {
      case Link::Got::Packet: break;
      case Link::Got::Timeout:
        failure_ = ClockError::NoAnswer;
        quiet_ = true;
        return std::nullopt;
      case Link::Got::Aborted:
        failure_ = ClockError::Cancelled;
        quiet_ = true;
        return std::nullopt;
      case Link::Got::Closed:
        failure_ = ClockError::NoAnswer;
        closeLink();
        return std::nullopt;
      case Link::Got::PeerClosed:
        failure_ = ClockError::Closed;
        closeLink();
        return std::nullopt;
      case Link::Got::Garbled:
        failure_ = ClockError::Garbled;
        closeLink();
        return std::nullopt;
    }
    std::optional<Reply> r = ParsePacket(std::move(bytes));
    if (!r) {
      // A damaged datagram is passed over as the clock passes over ours: the wait runs on, and a
      // lost answer is asked for again. On TCP the stream itself is damaged.
      if (link_->Udp()) continue;
      failure_ = ClockError::Garbled;
      return std::nullopt;
    }
    // Events the clock sends of itself, and late answers to earlier requests, are passed over.
    if (r->Code == CMD_REG_EVENT || r->ReplyNo != replyNo) continue;
    return r;
  }
}

std::optional<Reply> ZkClock::request(uint16_t command, const QByteArray& data, int timeoutMs) {
  if (!link_) {
    failure_ = ClockError::NoAnswer;
    return std::nullopt;
  }
  replyNo_ = uint16_t(replyNo_ + 1);
  const QByteArray packet = Packet(command, session_, replyNo_, data);
  // On UDP a lost datagram is asked for again with the same number: the clock answers a repeat
  // from its last reply without doing the work twice.
  const int tries = link_->Udp() ? 3 : 1;
  for (int i = 0; i < tries; ++i) {
    if (!link_->Send(packet)) {
      failure_ = abort_ ? ClockError::Cancelled : ClockError::NoAnswer;
      return std::nullopt;
    }
    std::optional<Reply> r = await(replyNo_, timeoutMs / tries);
    if (r || failure_ != ClockError::NoAnswer || !link_) return r;
  }
  return std::nullopt;
}

bool ZkClock::open(int timeoutMs) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const QByteArray host = address_.trimmed().toLatin1();
  const QByteArray service = QByteArray::number(port_);
  if (host.isEmpty() || ::getaddrinfo(host.constData(), service.constData(), &hints, &found) != 0 || !found) {
    failure_ = ClockError::NotReachable;
    return false;
  }
  sockaddr_storage addr{};
  const socklen_t len = found->ai_addrlen;
  memcpy(&addr, found->ai_addr, len);
  ::freeaddrinfo(found);

  // TCP first: the connection, then the session within the connect wait.
  session_ = 0;
  replyNo_ = 0;
  link_ = std::make_unique<Link>(false, abort_);
  // Whether a device took the TCP connection: one that then answers nothing is there, not absent.
  bool accepted = false;
  if (link_->Open(reinterpret_cast<sockaddr*>(&addr), len, timeoutMs) &&
      link_->Send(Packet(CMD_CONNECT, 0, 0))) {
    accepted = true;
    if (std::optional<Reply> r = await(0, timeoutMs)) {
      session_ = r->Session;
      replyCode_ = r->Code;
      return true;
    }
    if (failure_ == ClockError::Garbled || failure_ == ClockError::Cancelled) return false;
  }
  if (abort_) {
    failure_ = ClockError::Cancelled;
    return false;
  }
  // UDP when TCP is refused or silent: the connect is sent twice before giving up.
  link_ = std::make_unique<Link>(true, abort_);
  if (!link_->Open(reinterpret_cast<sockaddr*>(&addr), len, timeoutMs)) {
    link_.reset();
    failure_ = accepted ? ClockError::Silent : ClockError::NotReachable;
    return false;
  }
  for (int i = 0; i < 2; ++i) {
    if (!link_ || !link_->Send(Packet(CMD_CONNECT, 0, 0))) break;
    if (std::optional<Reply> r = await(0, options_.UdpTryMs)) {
      session_ = r->Session;
      replyCode_ = r->Code;
      return true;
    }
    if (failure_ != ClockError::NoAnswer) return false;
  }
  link_.reset();
  failure_ = accepted ? ClockError::Silent : ClockError::NotReachable;
  return false;
}

bool ZkClock::openSession() {
  if (!open(options_.ConnectTimeoutMs)) return false;
  if (replyCode_ == CMD_ACK_UNAUTH) {
    const uint32_t key = options_.CommKeys.value(address_, options_.CommKey);
    if (key == 0) {
      failure_ = ClockError::KeyRefused;
      return false;
    }
    const std::optional<Reply> r = request(CMD_AUTH, CommKeyAnswer(key, session_), options_.ConnectTimeoutMs);
    if (!r) return false;
    replyCode_ = r->Code;
  }
  if (replyCode_ != CMD_ACK_OK) {
    failure_ = replyCode_;
    return false;
  }
  return true;
}

bool ZkClock::Connect(const QString& address, int port) {
  Disconnect();
  abort_ = false;
  clearRecords();
  recordSize_ = 0;
  skipped_ = 0;
  later_.clear();
  progress_ = -1;
  count_ = -1;
  lastError_ = 0;
  detail_.clear();
  quiet_ = false;
  address_ = address.trimmed();
  port_ = options_.Port > 0 ? options_.Port : port;
  if (!openSession()) {
    // An unauthenticated session is not told goodbye: the clock would answer that with 2005 too.
    closeLink();
    fail(failure_ == ClockError::NoAnswer ? ClockError::NotReachable : failure_,
         QStringLiteral("connect failed"));
    return false;
  }
  connected_ = true;
  hadSession_ = true;
  quiet_ = false;  // a connect datagram lost on the way says nothing of the clock now
  qCInfo(lcClock).noquote() << QStringLiteral("clock %1: connected over %2, session %3")
                                   .arg(address_, UsesUdp() ? QStringLiteral("UDP") : QStringLiteral("TCP"))
                                   .arg(session_);
  return true;
}

bool ZkClock::collect(const Reply& prepare, QByteArray& out, uint32_t expected, int silenceMs) {
  if (prepare.Data.size() < 4) {
    failure_ = ClockError::Garbled;
    return false;
  }
  const uint32_t count = U32(prepare.Data.constData());
  if (count != expected) {
    failure_ = ClockError::Garbled;
    return false;
  }
  const qsizetype start = out.size();
  while (uint32_t(out.size() - start) < count) {
    std::optional<Reply> r = await(replyNo_, silenceMs);
    if (!r) return false;
    if (r->Code == CMD_DATA) {
      if (uint32_t(out.size() - start) + uint32_t(r->Data.size()) > count) {
        failure_ = ClockError::Garbled;  // more than announced
        return false;
      }
      out.append(r->Data);
      if (expected > 0 && progressTotal_ > 0)
        progress_ = int(qint64(progressDone_ + (out.size() - start)) * 100 / progressTotal_);
      continue;
    }
    // The closing answer before the announced count: a piece was lost or the data cut short.
    failure_ = r->Code == CMD_ACK_OK ? ClockError::Garbled : r->Code;
    return false;
  }
  // The closing CMD_ACK_OK; a lost one costs nothing, the data are whole.
  if (link_) await(replyNo_, link_->Udp() ? options_.ReplyTimeoutMs / 3 : silenceMs);
  if (failure_ == ClockError::Cancelled) return false;
  failure_ = 0;
  return true;
}

bool ZkClock::readChunk(uint32_t offset, uint32_t length, QByteArray& out) {
  QByteArray request;
  PutU32(request, offset);
  PutU32(request, length);
  // A chunk that came in short on UDP is asked for again under a new number; the tries share the
  // silence one TCP try waits.
  const int tries = link_ && link_->Udp() ? 3 : 1;
  const int silenceMs = options_.TransferTimeoutMs / tries;
  for (int i = 0; i < tries; ++i) {
    const qsizetype before = out.size();
    if (!link_) return false;
    replyNo_ = uint16_t(replyNo_ + 1);
    if (!link_->Send(Packet(CMD_READ_CHUNK, session_, replyNo_, request))) {
      failure_ = abort_ ? ClockError::Cancelled : ClockError::NoAnswer;
      return false;
    }
    std::optional<Reply> r = await(replyNo_, silenceMs);
    bool ok = false;
    if (r && r->Code == CMD_DATA) {
      ok = uint32_t(r->Data.size()) == length;
      if (ok) out.append(r->Data);
      else failure_ = ClockError::Garbled;
    } else if (r && r->Code == CMD_PREPARE_DATA) {
      ok = collect(*r, out, length, silenceMs);
    } else if (r) {
      failure_ = r->Code;
    }
    if (ok) return true;
    out.truncate(before);
    if (failure_ == ClockError::Cancelled || !link_ || (r && r->Code != CMD_PREPARE_DATA && r->Code != CMD_DATA))
      return false;
  }
  return false;
}

void ZkClock::freeData() {
  if (link_) request(CMD_FREE_DATA, {}, options_.ReplyTimeoutMs);
}

ZkClock::DatasetResult ZkClock::readDataset(uint8_t type, uint32_t param, int count, QByteArray& dataset) {
  dataset.clear();
  for (uint8_t compress : {uint8_t(1), uint8_t(0)}) {
    QByteArray ask;
    ask.append(char(compress));
    PutU16(ask, type);
    PutU32(ask, param);
    PutU32(ask, 0);
    std::optional<Reply> r = request(CMD_READ_WITH_BUFFER, ask, options_.TransferTimeoutMs);
    if (!r) return DatasetResult::Failed;
    switch (r->Code) {
      case CMD_DATA:  // a small dataset comes at once
        dataset = r->Data.toByteArray();
        return DatasetResult::Read;
      case CMD_PREPARE_DATA:  // some clocks stream it straight away
        if (r->Data.size() < 4) break;
        progressTotal_ = U32(r->Data.constData());
        progressDone_ = 0;
        return collect(*r, dataset, U32(r->Data.constData()), options_.TransferTimeoutMs) ? DatasetResult::Read : DatasetResult::Failed;
      case CMD_ACK_OK: {
        if (r->Data.size() < 5) {
          failure_ = ClockError::Garbled;
          return DatasetResult::Failed;
        }
        if (r->Data.at(0) != 0) {  // compressed: this program cannot unpack it; ask once without
          freeData();
          failure_ = ClockError::UnknownLayout;
          continue;
        }
        const uint32_t total = U32(r->Data.constData() + 1);
        if (total > 64u * 1024 * 1024) {
          failure_ = ClockError::Garbled;
          return DatasetResult::Failed;
        }
        const uint32_t chunk = uint32_t(link_->Udp() ? options_.UdpChunk : options_.TcpChunk);
        progressTotal_ = total;
        progressDone_ = 0;
        dataset.reserve(qsizetype(total));
        for (uint32_t offset = 0; offset < total; offset += chunk) {
          const uint32_t length = std::min(chunk, total - offset);
          progressDone_ = offset;
          if (!readChunk(offset, length, dataset)) return DatasetResult::Failed;
        }
        progress_ = 100;
        return DatasetResult::Read;
      }
      case CMD_ACK_ERROR:
        // The clocks answer so for an empty log; with records counted it is a refusal.
        if (count > 0) {
          failure_ = ClockError::Refused;
          return DatasetResult::Failed;
        }
        return DatasetResult::Empty;
      case CMD_ACK_UNKNOWN: {
        if (type != CMD_ATTLOG_RRQ) break;
        // Firmware without the buffered read sends the whole log on the old request.
        std::optional<Reply> old = request(CMD_ATTLOG_RRQ, {}, options_.TransferTimeoutMs);
        if (!old) return DatasetResult::Failed;
        if (old->Code == CMD_DATA) {
          dataset = old->Data.toByteArray();
          return DatasetResult::Read;
        }
        if (old->Code == CMD_PREPARE_DATA && old->Data.size() >= 4) {
          progressTotal_ = U32(old->Data.constData());
          progressDone_ = 0;
          return collect(*old, dataset, U32(old->Data.constData()), options_.TransferTimeoutMs) ? DatasetResult::Read
                                                                               : DatasetResult::Failed;
        }
        if (old->Code == CMD_ACK_ERROR && count <= 0) return DatasetResult::Empty;
        failure_ = old->Code;
        return DatasetResult::Failed;
      }
      default: break;
    }
    failure_ = r->Code;
    return DatasetResult::Failed;
  }
  return DatasetResult::Failed;
}

namespace {
// The fields a record of that size holds: 8, 16, or those of the 40-byte record (49-byte records
// carry the 40-byte fields first).
int Fields(int size) { return size >= 40 ? 40 : size; }
bool KnownSize(int size) { return size == 8 || size == 16 || size == 40 || size == 49; }
// The enrolment text of a 40-byte record: up to the first NUL, printable characters only.
std::optional<std::string_view> EnrollText(const char* p) {
  qsizetype n = 0;
  while (n < 24 && p[2 + n] != '\0') {
    const auto c = uint8_t(p[2 + n]);
    if (c < 0x21 || c > 0x7E) return std::nullopt;
    ++n;
  }
  if (n == 0) return std::nullopt;
  return std::string_view(p + 2, size_t(n));
}
uint8_t StateOf(int fields, const char* p) {
  return fields == 8 ? uint8_t(p[2]) & 0x07 : uint8_t(p[fields == 40 ? 31 : 8]);
}
}  // namespace

QString ZkClock::checkLayout(const char* base, uint32_t bytes, int size, int at, qsizetype& impossible,
                             QList<QDate>& later) {
  const int fields = Fields(size);
  const qsizetype n = bytes / uint32_t(size);
  const QDate latest = latest_.isValid() ? latest_ : QDate::currentDate().addDays(1);
  const uint32_t last = EncodeTime(latest, 23, 59, 59);
  impossible = 0;
  later.clear();
  qsizetype possible = 0;
  for (qsizetype i = 0; i < n; ++i) {
    const char* p = base + i * size;
    // The record's place, told only when it is refused.
    const auto which = [&] { return QStringLiteral("record %1 of %2").arg(i + 1).arg(n); };
    if (fields == 40 && !EnrollText(p)) return which() + QStringLiteral(" holds no enrolment number");
    if (fields == 16 && (U32(p) == 0 || U32(p) > 999999999u))
      return which() + QStringLiteral(" holds the enrolment number %1").arg(U32(p));
    if (fields == 8 && !users_.contains(U16(p)))
      return which() + QStringLiteral(" is under the user number %1, which the clock's user table does not hold").arg(U16(p));
    if (const uint8_t state = StateOf(fields, p); state > 5)
      return which() + QStringLiteral(" holds the in/out state %1").arg(state);
    const uint32_t t = U32(p + at);
    if (!PossibleTime(t)) {
      ++impossible;  // left out and counted, like a punch of 31 February
      continue;
    }
    if (t > last) {  // no punch yet: left out, its date told
      const ClockTime c = DecodeTime(t);
      later.append(QDate(c.Year, c.Month, c.Day));
      continue;
    }
    ++possible;
  }
  if (possible == 0 && later.isEmpty()) return QStringLiteral("none of its %1 records holds a possible date").arg(n);
  return {};
}

bool ZkClock::wholeShortRecords(const char* base, uint32_t bytes, int at) const {
  if (bytes % 8 != 0 || users_.isEmpty()) return false;
  const uint32_t from = EncodeTime(QDate(2001, 1, 1), 0, 0, 0);
  for (uint32_t i = 0; i < bytes / 8; ++i) {
    const char* p = base + i * 8;
    const uint32_t t = U32(p + at);
    if (!users_.contains(U16(p)) || StateOf(8, p) > 5 || t < from || !PossibleTime(t)) return false;
  }
  return true;
}

bool ZkClock::decodeLog(QByteArray& dataset, int count, int users) {
  if (dataset.size() < 4) {
    fail(ClockError::Garbled, QStringLiteral("the log came without its size"));
    return false;
  }
  const uint32_t bytes = U32(dataset.constData());
  if (qsizetype(bytes) > dataset.size() - 4) {
    fail(ClockError::Garbled, QStringLiteral("the log holds %1 bytes of records, %2 announced")
                                  .arg(dataset.size() - 4)
                                  .arg(bytes));
    return false;
  }
  if (bytes == 0) return true;
  const char* base = dataset.constData() + 4;
  // Read at the wrong offset an 8-byte record's moment still looks possible (a day of 2000, or a
  // date to come), so the offset whose moments lie after 2000 and before next year wins. The
  // moment is at offset 4 (reported from three kinds of clock), or at 3 (as one widely used client
  // reads it).
  auto plausible = [&](int at) {
    const uint32_t from = EncodeTime(QDate(2001, 1, 1), 0, 0, 0);
    const int lastYear = QDate::currentDate().year() + 1;
    qsizetype n = 0;
    for (qsizetype i = 0; i < bytes / 8u; ++i) {
      const uint32_t t = U32(base + i * 8 + at);
      if (t >= from && PossibleTime(t) && DecodeTime(t).Year <= lastYear) ++n;
    }
    return n;
  };
  auto usersKnown = [&] {
    if (!usersRead_) {
      usersRead_ = true;
      readUsers(users);
    }
    return !users_.isEmpty();
  };
  const auto shortAt = [&] { return plausible(3) > plausible(4) ? 3 : 4; };
  // Whether every record reads as a punch of that size; why not in `why`.
  auto fits = [&](int size, QString& why) {
    if (bytes % uint32_t(size) != 0) return false;
    if (size == 8 && !usersKnown()) return false;
    const int at = size == 8 ? shortAt() : Fields(size) == 40 ? 27 : 4;
    qsizetype impossible = 0;
    QList<QDate> later;
    why = checkLayout(base, bytes, size, at, impossible, later);
    if (!why.isEmpty()) return false;
    recordSize_ = size;
    timeAt_ = at;
    skipped_ = int(impossible);
    later_ = std::move(later);
    return true;
  };
  // Records read as 16 bytes that are pairs of 8-byte punches: the second half of each holds a
  // moment where a 16-byte record holds its work code, and the user table knows every half.
  auto pairsOfShort = [&] {
    if (bytes % 16 != 0) return false;
    const uint32_t from = EncodeTime(QDate(2001, 1, 1), 0, 0, 0);
    for (uint32_t i = 0; i < bytes / 16; ++i) {
      const uint32_t t = U32(base + i * 16 + 12);
      if (t < from || !PossibleTime(t)) return false;
    }
    return usersKnown() && wholeShortRecords(base, bytes, shortAt());
  };
  const auto refuse = [&](int error, const QString& detail) {
    recordSize_ = 0;
    skipped_ = 0;
    later_.clear();
    fail(error, QStringLiteral("%1 bytes of records for %2 records: %3").arg(bytes).arg(count).arg(detail), detail);
    return false;
  };
  QString why;
  if (count <= 0) {  // no count: the first layout every record fits
    for (int size : {40, 16, 8})
      if (fits(size, why)) break;
    if (recordSize_ == 16 && pairsOfShort() && !fits(8, why)) recordSize_ = 0;
    if (recordSize_ == 0) {
      if (bytes % 8 == 0 && usersRead_ && users_.isEmpty())
        return refuse(ClockError::NoUserTable, ClockErrorText(ClockError::NoUserTable));
      return refuse(ClockError::UnknownLayout,
                    QStringLiteral("Its %1 bytes of records read as punches in none of the record forms this program "
                                   "knows.")
                        .arg(bytes));
    }
  } else {
    const int size = bytes % uint32_t(count) == 0 ? int(bytes / uint32_t(count)) : 0;
    // The count is right for 8-byte records: without the user table they cannot be read, whatever
    // else the bytes would pass for.
    if (size == 8 && !usersKnown()) return refuse(ClockError::NoUserTable, ClockErrorText(ClockError::NoUserTable));
    const bool fitting = KnownSize(size) && fits(size, why);
    if (fitting && size == 16 && pairsOfShort())
      return refuse(ClockError::CountMismatch,
                    QStringLiteral("It announced %1 records, but the %2 bytes it sent are %3 records of 8 bytes.")
                        .arg(count)
                        .arg(bytes)
                        .arg(bytes / 8));
    if (!fitting) {
      // When the data read whole as records of another size, the count is what is wrong.
      QString other;
      for (int k : {40, 16, 8})
        if (k != size && fits(k, other))
          return refuse(ClockError::CountMismatch,
                        QStringLiteral("It announced %1 records, but the %2 bytes it sent are %3 records of %4 bytes.")
                            .arg(count)
                            .arg(bytes)
                            .arg(bytes / uint32_t(k))
                            .arg(k));
      if (size == 8 && users_.isEmpty())
        return refuse(ClockError::NoUserTable, ClockErrorText(ClockError::NoUserTable));
      if (size == 0)
        return refuse(ClockError::UnknownLayout,
                      QStringLiteral("It announced %1 records in %2 bytes, records of no size this program knows.")
                          .arg(count)
                          .arg(bytes));
      if (size == 49)
        return refuse(ClockError::UnknownLayout,
                      QStringLiteral("Its records of 49 bytes (a firmware of 2022) do not read as punches (%1): this "
                                     "firmware is not supported.")
                          .arg(why));
      if (!KnownSize(size))
        return refuse(ClockError::UnknownLayout,
                      QStringLiteral("Its records are of %1 bytes, a form this program does not know.").arg(size));
      return refuse(ClockError::UnknownLayout,
                    QStringLiteral("Its records do not read as punches of %1 bytes: %2.").arg(size).arg(why));
    }
  }
  total_ = bytes / uint32_t(recordSize_);
  kept_ = total_ - skipped_ - later_.size();
  lastTime_ = EncodeTime(latest_.isValid() ? latest_ : QDate::currentDate().addDays(1), 23, 59, 59);
  dataset_ = std::move(dataset);  // the records start after its 4-byte size
  if (skipped_ > 0)
    qCWarning(lcClock).noquote() << QStringLiteral("clock %1: %2 records with an impossible moment left out")
                                        .arg(address_)
                                        .arg(skipped_);
  if (!later_.isEmpty())
    qCWarning(lcClock).noquote() << QStringLiteral("clock %1: %2 records dated after the latest date left out")
                                        .arg(address_)
                                        .arg(later_.size());
  return true;
}

bool ZkClock::readUsers(int users) {
  QByteArray table;
  if (users <= 0 || readDataset(CMD_USERTEMP_RRQ, 5, users, table) != DatasetResult::Read || table.size() < 4) {
    qCWarning(lcClock).noquote() << QStringLiteral("clock %1: no user table").arg(address_);
    failure_ = 0;
    return false;
  }
  freeData();
  failure_ = 0;
  const uint32_t bytes = std::min<uint32_t>(U32(table.constData()), uint32_t(table.size() - 4));
  if (bytes % uint32_t(users) != 0) return false;
  const int size = int(bytes / uint32_t(users));
  if (size != 28 && size != 72) return false;
  for (qsizetype i = 0; i < users; ++i) {
    uint16_t no = 0;
    QString enroll;
    if (DecodeUser(size, table.constData() + 4 + i * size, no, enroll) && !enroll.isEmpty()) users_.insert(no, enroll);
  }
  return !users_.isEmpty();
}

void ZkClock::clearRecords() {
  people_.clear();  // its keys look into the dataset
  offsets_.clear();
  users_.clear();
  usersRead_ = false;
  dataset_.clear();
  total_ = kept_ = next_ = 0;
}

bool ZkClock::ReadLog(int /*machine*/) {
  clearRecords();
  recordSize_ = 0;
  skipped_ = 0;
  later_.clear();
  progress_ = 0;
  count_ = -1;
  failure_ = 0;
  detail_.clear();
  if (!connected_ || !link_) {
    fail(ClockError::NoAnswer, QStringLiteral("read without a connection"));
    return false;
  }
  lastError_ = 0;
  auto failed = [&](const QString& why) {
    const int error = failure_ != 0 ? failure_ : ClockError::NoAnswer;
    // A clock that stopped answering would not answer this either.
    if (error != ClockError::Cancelled && error != ClockError::NoAnswer && link_) freeData();
    clearRecords();
    fail(error, why);
    return false;
  };
  // The clock takes no punches while it is read; it enables itself if this workstation falls
  // silent for long.
  QByteArray seconds;
  PutU32(seconds, uint32_t(options_.DisableSeconds));
  std::optional<Reply> r = request(CMD_DISABLEDEVICE, seconds, options_.ReplyTimeoutMs);
  if (r && r->Code != CMD_ACK_OK) r = request(CMD_DISABLEDEVICE, {}, options_.ReplyTimeoutMs);
  if (!r) return failed(QStringLiteral("no answer to disable"));

  int count = -1, users = 0;
  r = request(CMD_GET_FREE_SIZES, {}, options_.ReplyTimeoutMs);
  if (!r && (failure_ == ClockError::Cancelled || !link_)) return failed(QStringLiteral("no answer to the record count"));
  if (r && r->Code == CMD_ACK_OK && r->Data.size() >= 36) {
    count = int(U32(r->Data.constData() + 32));
    users = int(U32(r->Data.constData() + 16));
  }
  count_ = count;
  failure_ = 0;
  if (count == 0) {
    freeData();
    progress_ = 100;
    return false;  // an empty clock
  }
  QByteArray dataset;
  switch (readDataset(CMD_ATTLOG_RRQ, 0, count, dataset)) {
    case DatasetResult::Failed: return failed(QStringLiteral("the log could not be read"));
    case DatasetResult::Empty: freeData(); return false;
    case DatasetResult::Read: break;
  }
  freeData();
  failure_ = 0;
  if (!decodeLog(dataset, count, users)) {
    clearRecords();
    return false;
  }
  if (abort_) {
    clearRecords();
    fail(ClockError::Cancelled, QStringLiteral("cancelled"));
    return false;
  }
  qCInfo(lcClock).noquote() << QStringLiteral("clock %1: %2 records of %3 bytes read")
                                   .arg(address_)
                                   .arg(kept_)
                                   .arg(recordSize_);
  // A log whose every record lies after the latest date is read all the same: the loader tells
  // of the dates it left out.
  return kept_ > 0 || !later_.isEmpty();
}

std::optional<ClockRecord> ZkClock::NextRecord(int /*machine*/, ReadForm form) {
  const int fields = Fields(recordSize_);
  while (next_ < total_) {
    const char* p = dataset_.constData() + 4 + next_ * recordSize_;
    ++next_;
    const uint32_t time = U32(p + timeAt_);
    if (!PossibleTime(time) || time > lastTime_) continue;  // left out, counted by the read
    const std::string_view key = fields == 40 ? *EnrollText(p) : std::string_view(p, fields == 16 ? 4 : 2);
    auto it = people_.find(key);
    if (it == people_.end()) {
      Person person;
      person.Text = fields == 8 ? users_.value(U16(p)) : DecodeRecord(Layout(fields), p).EnrollNo;
      bool ok = false;
      const qlonglong n = person.Text.toLongLong(&ok);
      person.Integer = ok ? QString::number(n) : person.Text;
      it = people_.emplace(key, std::move(person)).first;
    }
    const ClockTime t = DecodeTime(time);
    ClockRecord r;
    r.State = StateOf(fields, p);
    r.HasSeconds = form != ReadForm::Integer;
    r.EnrollNo = r.HasSeconds ? it->second.Text : it->second.Integer;
    // The clock's wall-clock time at this workstation's offset from UTC for that hour: the same
    // moment as a local time, without asking the time zone rules for every record.
    const QDate day(t.Year, t.Month, t.Day);
    const int hour = int(time / 3600);
    auto offset = offsets_.find(hour);
    if (offset == offsets_.end()) offset = offsets_.emplace(hour, QDateTime(day, QTime(t.Hour, 0)).offsetFromUtc()).first;
    r.Moment = QDateTime(day, QTime(t.Hour, t.Minute, r.HasSeconds ? t.Second : 0), Qt::OffsetFromUTC, offset->second);
    return r;
  }
  return std::nullopt;
}

void ZkClock::AfterReadStep1(int /*machine*/) {}  // the read already gave the clock's buffer back
void ZkClock::AfterReadStep2(int /*machine*/) {}

void ZkClock::Enable(int /*machine*/, bool on) {
  const uint16_t command = on ? CMD_ENABLEDEVICE : CMD_DISABLEDEVICE;
  abort_ = false;
  // A clock that fell silent, or whose read was cancelled, gets a brief try: it enables itself
  // after the disable's timeout, or at the goodbye, anyway.
  if (connected_ && link_) {
    if (request(command, {}, quiet_ ? options_.GiveBackMs : options_.ReplyTimeoutMs) || link_) return;
  }
  if (!hadSession_) return;
  // The connection died on the way: one quick new session to give the clock back.
  if (!openSession()) {
    closeLink();
    return;
  }
  connected_ = true;
  request(command, {}, options_.ConnectTimeoutMs);
}

void ZkClock::Disconnect() {
  if (link_) {
    abort_ = false;
    if (connected_) request(CMD_EXIT, {}, std::min(quiet_ ? options_.GiveBackMs : options_.ReplyTimeoutMs, 1000));
  }
  closeLink();
  hadSession_ = false;
}

void InstallZkClock(std::function<ZkOptions()> options) {
  SetClockDeviceFactory([options = std::move(options)]() -> std::unique_ptr<IClockDevice> {
    return std::make_unique<ZkClock>(options ? options() : ZkOptions());
  });
}

}  // namespace qv::clock
