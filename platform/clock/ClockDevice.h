#pragma once
// The biometric time clock as the loaders see it: connect to an address, read the attendance log
// the clock holds, fetch its records one by one in one of three read forms, enable the clock and
// disconnect. A driver for a real device implements IClockDevice and is installed through
// SetClockDeviceFactory; without one MakeClockDevice answers none and the loaders write nothing.
//
// A record is normalised whatever the form: the enrolment number as text, the in/out state, the
// moment, and whether the moment carries seconds (the integer form has none: its seconds are 0).
#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace qv::clock {

// The port the clocks listen on.
inline constexpr int kClockPort = 4370;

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
