#pragma once
// ZkClock: the network driver of the school's biometric time clocks (port 4370, TCP, and UDP when
// a clock answers no TCP). Connect opens a session, answering the clock's comm key challenge with
// the workstation's key; ReadLog disables the clock, reads the whole attendance log with the
// buffered read in chunks, frees the clock's buffer, finds the record layout (8, 16 or 40 bytes,
// and the 40-byte fields of 49-byte records) and keeps the log in memory: the read is all or
// nothing and NextRecord, which decodes the records one by one, never waits on the network.
// A layout is taken only when every record reads as a punch: a person (8-byte records: one of
// the clock's user table), an in/out state 0..5; records whose date is impossible (31 February,
// none) are left out and counted, and so are records dated after the latest date (a clock whose
// time ran ahead), their dates kept for the clerk. The clock's record count decides the size;
// a count that makes pairs of 8-byte records of known users look like 16-byte records is refused
// as the wrong count. A log that reads so in no layout is refused whole.
// Enable and Disconnect give the clock back, briefly when the clock had fallen silent or the
// read was cancelled. Every wait is bounded (on UDP the retries share the wait of one TCP try);
// Abort (from another thread) ends a wait at once. Failures leave their number in LastError
// (ClockError, or the clock's own reply code), a sentence in LastErrorDetail where there is more
// to say, and a line in the log category "quorvel.clock".
#include <QHash>
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <unordered_map>

#include "ClockDevice.h"
#include "ZkProtocol.h"

namespace qv::clock {

// The driver's settings. The comm key of a clock is CommKeys[its address], else CommKey (ini
// section kClockIniSection, key kCommKeyIniKey; 0 or missing: no key).
struct ZkOptions {
  uint32_t CommKey = 0;
  QHash<QString, uint32_t> CommKeys;
  int Port = 0;                   // 0: the port the caller names
  int ConnectTimeoutMs = 3000;    // the TCP connect, and the connect reply on TCP
  int UdpTryMs = 2000;            // each of the two connect tries on UDP
  int ReplyTimeoutMs = 5000;      // a simple reply (three tries on UDP share it)
  int TransferTimeoutMs = 10000;  // silence inside a transfer (three tries on UDP share it)
  int GiveBackMs = 400;           // enable and goodbye to a clock that fell silent or was cancelled
  int DisableSeconds = 60;        // the clock enables itself after this long without a word
  int TcpChunk = 65472;           // bytes asked for per chunk read
  int UdpChunk = 16384;
  // The settings of this workstation (the comm key from quorvel.ini).
  static ZkOptions Read();
};

class ZkClock : public IClockDevice {
 public:
  explicit ZkClock(ZkOptions options = {});
  ~ZkClock() override;

  bool Connect(const QString& address, int port) override;
  int LastError() const override { return lastError_; }
  bool ReadLog(int machine) override;
  std::optional<ClockRecord> NextRecord(int machine, ReadForm form) override;
  void AfterReadStep1(int machine) override;
  void AfterReadStep2(int machine) override;
  void Enable(int machine, bool on) override;
  void Disconnect() override;
  void Abort() override { abort_ = true; }
  int Progress() const override { return progress_; }
  int RecordCount() const override { return count_; }
  int RecordsRead() const override;
  QString LastErrorDetail() const override { return detail_; }
  void SetLatestDate(const QDate& day) override { latest_ = day; }
  int SkippedRecords() const override { return skipped_; }
  QList<QDate> LaterDates() const override { return later_; }

  // The transport of the open session (for the tests and the log).
  bool UsesUdp() const;
  // The record size of the last read (0 before one).
  int RecordSize() const { return recordSize_; }
  class Link;

 private:
  bool open(int timeoutMs);
  bool openSession();
  std::optional<zk::Reply> request(uint16_t command, const QByteArray& data, int timeoutMs);
  std::optional<zk::Reply> await(uint16_t replyNo, int timeoutMs);
  bool collect(const zk::Reply& prepare, QByteArray& out, uint32_t expected, int silenceMs);
  bool readChunk(uint32_t offset, uint32_t length, QByteArray& out);
  enum class DatasetResult { Read, Empty, Failed };
  DatasetResult readDataset(uint8_t type, uint32_t param, int count, QByteArray& dataset);
  // Takes the dataset over when its records read as punches of one layout.
  bool decodeLog(QByteArray& dataset, int count, int users);
  // Why the records at base do not read as punches of that size (the moment at `at`); empty
  // when they do. Counts the records with an impossible date in `impossible` and gives the dates
  // of those after the latest date in `later`.
  QString checkLayout(const char* base, uint32_t bytes, int size, int at, qsizetype& impossible, QList<QDate>& later);
  // Whether every one of the records reads as an 8-byte punch of a user of the clock's user table
  // with a moment of this century at `at`: records of 16 bytes never do (their second half holds
  // the work code where the moment would be).
  bool wholeShortRecords(const char* base, uint32_t bytes, int at) const;
  bool readUsers(int users);
  void freeData();
  void fail(int errorNo, const QString& why, const QString& detail = {});
  void closeLink();

  ZkOptions options_;
  std::unique_ptr<Link> link_;
  QString address_;
  int port_ = 0;
  uint16_t session_ = 0;
  uint16_t replyNo_ = 0;
  uint16_t replyCode_ = 0;  // the answer to the connect (or to the comm key)
  bool connected_ = false;
  bool hadSession_ = false;  // connected since the last Disconnect
  int lastError_ = 0;
  QString detail_;
  int failure_ = 0;  // the ClockError of the last wait that failed
  bool quiet_ = false;  // a wait ran out or was cancelled since the connect
  QDate latest_;
  std::atomic<bool> abort_{false};
  std::atomic<int> progress_{-1};
  std::atomic<int> count_{-1};
  qint64 progressTotal_ = 0, progressDone_ = 0;

  // The log as read: the records stay in the bytes the clock sent and are decoded as they are
  // handed out; each enrolment number is made into text once.
  void clearRecords();
  struct Person {
    QString Text, Integer;  // the text and integer read forms of the enrolment number
  };
  QByteArray dataset_;  // the records, after the dataset's size
  qsizetype total_ = 0, kept_ = 0, next_ = 0;
  std::unordered_map<std::string_view, Person> people_;  // by the record's enrolment bytes
  std::unordered_map<int, int> offsets_;  // the local offset from UTC by hour of the clock's time
  QHash<uint16_t, QString> users_;  // 8-byte records: the enrolment number of each internal number
  bool usersRead_ = false;
  int recordSize_ = 0;
  int timeAt_ = 0;  // where a record holds its moment
  int skipped_ = 0;
  uint32_t lastTime_ = 0;  // the last moment a record handed out may carry
  QList<QDate> later_;  // the dates of the records after the latest date, left out
};

// Installs the network driver as the program's clock driver; each device made reads the
// workstation's settings anew (or those `options` gives, for the tests).
void InstallZkClock(std::function<ZkOptions()> options = &ZkOptions::Read);

}  // namespace qv::clock
