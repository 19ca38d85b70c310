#pragma once
// The biometric time clock as the loaders see it: connect to an address, read the attendance log
// the clock holds, fetch its records one by one in one of three read forms, enable the clock and
// disconnect. A driver for a real device implements IClockDevice and is installed through
// SetClockDeviceFactory (the program installs the network driver, ZkClock.h, at start-up);
// without one MakeClockDevice answers none and the loaders write nothing.
//
// A record is normalised whatever the form: the enrolment number as text, the in/out state, the
// moment, and whether the moment carries seconds (the integer form has none: its seconds are 0).
#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace qv::clock {

// The port the clocks listen on.
inline constexpr int kClockPort = 4370;

// The workstation's clock settings in quorvel.ini: the comm key of every clock without a key of
// its own (0 or none: no key). The keys of single clocks are set on the Bio-Clock tab of System
// Configuration.
inline const QString kClockIniSection = QStringLiteral("BioClock");
inline const QString kCommKeyIniKey = QStringLiteral("CommKey");

// The error numbers a device reports through LastError, beside the clock's own reply codes
// (2001 refused, 2005 comm key, 65535 unknown command). ClockErrorText says what each means.
namespace ClockError {
inline constexpr int None = 0;
inline constexpr int NotReachable = -1;   // no answer on TCP or UDP
inline constexpr int NoAnswer = -2;       // stopped answering, or the connection was lost
inline constexpr int UnknownLayout = -3;  // records of a size this program cannot read
inline constexpr int Garbled = -4;        // a reply with a bad checksum or out of step
inline constexpr int Cancelled = -5;      // the clerk cancelled the loading
inline constexpr int Closed = -6;         // the clock closed the connection in the middle of the read
inline constexpr int CountMismatch = -7;  // the clock's record count does not match the records it sent
inline constexpr int NoUserTable = -8;    // records under the clock's own user numbers, without its user table
inline constexpr int Silent = -9;         // a device took the TCP connection but answered nothing in time
inline constexpr int Refused = 2001;      // the clock answered "error" to a request
inline constexpr int KeyRefused = 2005;   // the clock wants a comm key and refused this one
inline constexpr int UnknownCommand = 65535;
}  // namespace ClockError

// A sentence for the clerk on an error number, empty for a number without one. The comm key
// sentence names the workstation setting that holds the key.
QString ClockErrorText(int errorNo);

enum class ReadForm {
  Integer,  // integer enrolment number, no seconds
  Text,     // text enrolment number, with seconds (clocks with a colour screen)
  Face,     // as Text, from a face unit
};

struct ClockRecord {
  QString EnrollNo;
  int State = 0;  // 0 in, 1 out, 2 and more: further states
  QDateTime Moment;
  bool HasSeconds = false;
};

class IClockDevice {
 public:
  virtual ~IClockDevice();
  // True when connected; LastError tells why not.
  virtual bool Connect(const QString& address, int port) = 0;
  virtual int LastError() const = 0;
  // True when the records can now be fetched; false: nothing to read.
  virtual bool ReadLog(int machine) = 0;
  // The next record in the given form; none after the last.
  virtual std::optional<ClockRecord> NextRecord(int machine, ReadForm form) = 0;
  // The two steps after a complete read. The loaders never clear a clock's log: a driver keeps
  // them without effect on the device's records.
  virtual void AfterReadStep1(int machine) = 0;
  virtual void AfterReadStep2(int machine) = 0;
  virtual void Enable(int machine, bool on) = 0;
  virtual void Disconnect() = 0;
  // From another thread while Connect or ReadLog waits on the clock: give up waiting at once
  // (that call then fails with ClockError::Cancelled). Devices that never wait ignore it.
  virtual void Abort() {}
  // Percent of the log read so far during ReadLog (any thread); -1 when not known.
  virtual int Progress() const { return -1; }
  // The records the clock holds and how many of them have arrived so far during ReadLog (any
  // thread); -1 when not known.
  virtual int RecordCount() const { return -1; }
  virtual int RecordsRead() const { return -1; }
  // What went wrong in the last failure, for the clerk, when the device knows more than the
  // error number says (ClockErrorText); empty otherwise.
  virtual QString LastErrorDetail() const { return {}; }
  // Before ReadLog: a record dated after this day is no punch yet (a clock whose time ran ahead):
  // it is left out of the records handed out and its date told by LaterDates. Devices that do
  // not check ignore it.
  virtual void SetLatestDate(const QDate& /*day*/) {}
  // The records of the last read that were left out because their date is impossible.
  virtual int SkippedRecords() const { return 0; }
  // The date of every record of the last read left out because it lies after the latest date.
  virtual QList<QDate> LaterDates() const { return {}; }
};

using ClockDeviceFactory = std::function<std::unique_ptr<IClockDevice>()>;
// The installed driver (an empty factory removes it).
void SetClockDeviceFactory(ClockDeviceFactory factory);
bool ClockDriverInstalled();
// A new device of the installed driver; null without one.
std::unique_ptr<IClockDevice> MakeClockDevice();

// A clock that plays back records given to it: per address its log of raw records, each read in
// whatever form the caller asks (integer form: the enrolment number must read as a number, else
// the record comes back with the text as it is; the seconds are dropped). An address it does not
// know refuses the connection with error number -1 (the vendor's "not reachable"). Calls are
// counted for the tests.
class ScriptedClock : public IClockDevice {
 public:
  struct Raw {
    QString EnrollNo;
    int State = 0;
    QDateTime Moment;
  };
  // The log of one address; an empty log makes ReadLog answer false.
  void SetLog(const QString& address, std::vector<Raw> records);
  // A connection to this address fails with the error number.
  void Refuse(const QString& address, int errorNo);

  bool Connect(const QString& address, int port) override;
  int LastError() const override { return lastError_; }
  bool ReadLog(int machine) override;
  std::optional<ClockRecord> NextRecord(int machine, ReadForm form) override;
  void AfterReadStep1(int machine) override;
  void AfterReadStep2(int machine) override;
  void Enable(int machine, bool on) override;
  void Disconnect() override;

  // What happened, in order ("connect 10.0.0.1:4370", "read", "enable", "disconnect" ...).
  std::vector<QString> Calls;
  bool Connected() const { return connected_; }

 private:
  struct Log {
    QString address;
    std::vector<Raw> records;
    int refuse = 0;
  };
  Log* find(const QString& address);
  std::vector<Log> logs_;
  Log* current_ = nullptr;
  size_t next_ = 0;
  bool reading_ = false;
  bool connected_ = false;
  int lastError_ = 0;
};

}  // namespace qv::clock
