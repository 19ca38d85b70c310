/*
 * Builds and takes apart the clock's packets and turns record bytes into plain values, holding no
 * state of its own. Outgoing data goes through Packet, which calls Checksum, with TcpPrefix made
 * from the finished packet's size; ParsePacket runs the same Checksum over what arrives. Integers
 * are put together byte by byte, so neither host byte order nor alignment matters. The record
 * decoders check no lengths: the caller must supply a whole record.
 */
#include "ZkProtocol.h"

namespace qv::clock::zk {

void PutU16(QByteArray& b, uint16_t v) {
  b.append(char(v & 0xFF));
  b.append(char(v >> 8));
}

void PutU32(QByteArray& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.append(char((v >> (8 * i)) & 0xFF));
}

uint16_t Checksum(const char* packet, qsizetype size) {
  // A 64-bit sum cannot overflow on a packet of this size; the carries are folded at the end.
  uint64_t acc = size >= 2 ? U16(packet) : 0;  // the checksum field (bytes 2 and 3) is left out
  for (qsizetype i = 4; i + 1 < size; i += 2) acc += U16(packet + i);
  // An odd last byte counts as the low half of a word whose high half is zero.
  if (size & 1) acc += uint8_t(packet[size - 1]);
  while (acc > 0xFFFF) acc = (acc & 0xFFFF) + (acc >> 16);
  return uint16_t(~acc);
}

QByteArray Packet(uint16_t command, uint16_t session, uint16_t reply, const QByteArray& data) {
  QByteArray p;
  p.reserve(kHeaderSize + data.size());
  PutU16(p, command);
  PutU16(p, 0);
  PutU16(p, session);
  PutU16(p, reply);
  p.append(data);
  const uint16_t sum = Checksum(p.constData(), p.size());
  p[2] = char(sum & 0xFF);
  p[3] = char(sum >> 8);
  return p;
}

QByteArray TcpPrefix(qsizetype packetSize) {
  QByteArray b(kTcpTag, 4);
  PutU32(b, uint32_t(packetSize));
  return b;
}

std::optional<Reply> ParsePacket(QByteArray packet) {
  if (packet.size() < kHeaderSize) return std::nullopt;
  const char* p = packet.constData();
  if (U16(p + 2) != Checksum(p, packet.size())) return std::nullopt;
  Reply r;
  r.Code = U16(p);
  r.Session = U16(p + 4);
  r.ReplyNo = U16(p + 6);
  r.Bytes = std::move(packet);
  // The view is taken from r.Bytes after the move, so it points into the buffer the reply itself
  // keeps alive.
  r.Data = QByteArrayView(r.Bytes).sliced(kHeaderSize);
  return r;
}

// Reverses the key's 32 bits, adds the session modulo 2^32, then masks and swaps. Key 0, session 0
// and ticks 50 (hex 32) give the bytes 61 7D 32 79.
QByteArray CommKeyAnswer(uint32_t key, uint16_t session, uint8_t ticks) {
  uint32_t reversed = 0;
  for (int i = 0; i < 32; ++i) reversed = (reversed << 1) | ((key >> i) & 1u);
  const uint32_t k = reversed + session;
  uint8_t b[4] = {uint8_t(k & 0xFF), uint8_t(k >> 8), uint8_t(k >> 16), uint8_t(k >> 24)};
  b[0] ^= 'Z';
  b[1] ^= 'K';
  b[2] ^= 'S';
  b[3] ^= 'O';
  // The two 16-bit halves swapped; the third byte carries the ticks in place of the first.
  const uint8_t c[4] = {b[2], b[3], b[0], b[1]};
  QByteArray out;
  out.append(char(c[0] ^ ticks));
  out.append(char(c[1] ^ ticks));
  out.append(char(ticks));
  out.append(char(c[3] ^ ticks));
  return out;
}

// 2024-03-15 08:30:00 gives (24 * 12 + 2) * 31 + 14 = 9004 days, hence 777976200. Only the year's
// last two digits survive.
uint32_t EncodeTime(const QDate& date, int hour, int minute, int second) {
  const uint32_t days = ((uint32_t(date.year() % 100) * 12 + uint32_t(date.month() - 1)) * 31 + uint32_t(date.day() - 1));
  return ((days * 24 + uint32_t(hour)) * 60 + uint32_t(minute)) * 60 + uint32_t(second);
}

// Peels the fields off in the reverse order of EncodeTime. Zero comes out as 1 January 2000, a
// real date, so PossibleTime has to test for it separately.
ClockTime DecodeTime(uint32_t t) {
  ClockTime c;
  c.Second = int(t % 60);
  t /= 60;
  c.Minute = int(t % 60);
  t /= 60;
  c.Hour = int(t % 24);
  t /= 24;
  c.Day = int(t % 31) + 1;
  t /= 31;
  c.Month = int(t % 12) + 1;
  t /= 12;
  c.Year = int(t) + 2000;
  return c;
}

namespace {
// Text of at most n bytes up to the first NUL.
QString FixedText(const char* p, int n) {
  // A text that fills its field has no NUL, so n must bound the scan.
  int len = 0;
  while (len < n && p[len] != '\0') ++len;
  return QString::fromLatin1(p, len).trimmed();
}
}  // namespace

RawRecord DecodeRecord(Layout layout, const char* p) {
  RawRecord r;
  switch (layout) {
    case Layout::Text40:
      r.UserNo = U16(p);
      r.EnrollNo = FixedText(p + 2, 24);
      r.Time = U32(p + 27);
      r.State = uint8_t(p[31]);
      break;
    case Layout::Extended16:
      r.EnrollNo = QString::number(U32(p));
      r.Time = U32(p + 4);
      r.State = uint8_t(p[8]);
      break;
    case Layout::Short8:
      r.UserNo = U16(p);
      r.EnrollNo = QString::number(r.UserNo);
      // Only the low three bits are the state: 0x0A gives 2.
      r.State = uint8_t(p[2]) & 0x07;
      r.Time = U32(p + 4);
      break;
  }
  return r;
}

// These offsets must stay equal to those in DecodeRecord; reading the moment alone avoids building
// the enrolment text.
uint32_t RecordTime(Layout layout, const char* p) {
  switch (layout) {
    case Layout::Text40: return U32(p + 27);
    case Layout::Extended16: return U32(p + 4);
    case Layout::Short8: return U32(p + 4);
  }
  return 0;
}

bool DecodeUser(int size, const char* p, uint16_t& userNo, QString& enrollNo) {
  // Set even when the size is then refused, so callers must go by the result.
  userNo = U16(p);
  if (size == 28) {
    enrollNo = QString::number(U32(p + 24));
    return true;
  }
  if (size == 72) {
    enrollNo = FixedText(p + 48, 24);
    return true;
  }
  return false;
}

}  // namespace qv::clock::zk
