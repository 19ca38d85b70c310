#pragma once
// The binary protocol the school's time clocks speak on port 4370 (TCP and UDP): packet layout,
// checksum, the comm-key answer, the clock's time encoding and the attendance record layouts.
// Pure functions over bytes, shared by the network driver (ZkClock) and its tests.
//
// A packet: u16 command (or reply code), u16 checksum, u16 session id, u16 reply number, data;
// every integer little-endian. On TCP each packet is preceded by 50 50 82 7D and the packet's
// length as a u32.
#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <optional>

namespace qv::clock::zk {

// Commands and reply codes.
enum Code : uint16_t {
  CMD_USERTEMP_RRQ = 9,
  CMD_OPTIONS_RRQ = 11,
  CMD_ATTLOG_RRQ = 13,
  CMD_GET_FREE_SIZES = 50,
  CMD_GET_TIME = 201,
  CMD_SET_TIME = 202,
  CMD_REG_EVENT = 500,
  CMD_CONNECT = 1000,
  CMD_EXIT = 1001,
  CMD_ENABLEDEVICE = 1002,
  CMD_DISABLEDEVICE = 1003,
  CMD_GET_VERSION = 1100,
  CMD_AUTH = 1102,
  CMD_PREPARE_DATA = 1500,
  CMD_DATA = 1501,
  CMD_FREE_DATA = 1502,
  CMD_READ_WITH_BUFFER = 1503,
  CMD_READ_CHUNK = 1504,
  CMD_ACK_OK = 2000,
  CMD_ACK_ERROR = 2001,
  CMD_ACK_UNAUTH = 2005,
  CMD_ACK_UNKNOWN = 65535,
};

inline constexpr int kHeaderSize = 8;
inline constexpr int kTcpPrefixSize = 8;
inline constexpr char kTcpTag[4] = {'\x50', '\x50', '\x82', '\x7D'};

inline uint16_t U16(const char* p) { return uint16_t(uint8_t(p[0]) | uint8_t(p[1]) << 8); }
inline uint32_t U32(const char* p) {
  return uint32_t(uint8_t(p[0])) | uint32_t(uint8_t(p[1])) << 8 | uint32_t(uint8_t(p[2])) << 16 |
         uint32_t(uint8_t(p[3])) << 24;
}
void PutU16(QByteArray& b, uint16_t v);
void PutU32(QByteArray& b, uint32_t v);

// The 16-bit one's-complement sum of the little-endian words of the packet, carries folded,
// inverted; the checksum field (bytes 2 and 3) counts as zero whatever it holds.
uint16_t Checksum(const char* packet, qsizetype size);
// A packet with its checksum in place.
QByteArray Packet(uint16_t command, uint16_t session, uint16_t reply, const QByteArray& data = {});
// The TCP prefix for a packet of that size.
QByteArray TcpPrefix(qsizetype packetSize);

// A received packet, its checksum verified. Data looks into the packet's bytes (shared by every
// copy of the reply), so a large data packet is not copied before it is used.
struct Reply {
  uint16_t Code = 0;
  uint16_t Session = 0;
  uint16_t ReplyNo = 0;
  QByteArray Bytes;
  QByteArrayView Data;
};
// None when the packet is shorter than a header or its checksum is wrong.
std::optional<Reply> ParsePacket(QByteArray packet);

// The four data bytes of CMD_AUTH for the comm key and the session of the connect reply.
QByteArray CommKeyAnswer(uint32_t key, uint16_t session, uint8_t ticks = 50);

// The clock's time: seconds on a calendar of twelve 31-day months from 2000-01-01.
uint32_t EncodeTime(const QDate& date, int hour, int minute, int second);
struct ClockTime {
  int Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0;
  // A real date of 2000 .. 2099 (the encoding also holds 31 February).
  bool Valid() const { return QDate::isValid(Year, Month, Day); }
};
ClockTime DecodeTime(uint32_t t);

// The attendance record layouts and what each holds.
enum class Layout { Short8 = 8, Extended16 = 16, Text40 = 40 };
struct RawRecord {
  QString EnrollNo;       // 40: the text; 16: the number; 8: the internal user number until mapped
  uint16_t UserNo = 0;    // 8 and 40: the clock's internal user number
  uint8_t State = 0;
  uint32_t Time = 0;
};
// One record of the layout at p (exactly size(layout) bytes are read).
RawRecord DecodeRecord(Layout layout, const char* p);
// Only the encoded moment of that record.
uint32_t RecordTime(Layout layout, const char* p);
// Whether an encoded moment is a real one (not none, not "31 February").
inline bool PossibleTime(uint32_t t) { return t != 0 && DecodeTime(t).Valid(); }

// The user table of clocks with 8-byte records: the internal number and the enrolment number of
// each user, users of 28 or 72 bytes. False for another size.
bool DecodeUser(int size, const char* p, uint16_t& userNo, QString& enrollNo);

}  // namespace qv::clock::zk
