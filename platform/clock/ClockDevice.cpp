/*
 * Turns clock error numbers into sentences, holds the factory that makes clock devices, and plays
 * back given logs without a real clock. The factory is shared by the whole process, so setting it
 * changes what later MakeClockDevice calls return. In the scripted clock Connect selects the log
 * of an address, ReadLog rewinds it, and NextRecord walks it to its end. Device calls are noted in
 * Calls in order, except NextRecord, which leaves no entry.
 */
#include "ClockDevice.h"

#include "platform/settings/SettingsStore.h"

namespace qv::clock {

QString ClockErrorText(int errorNo) {
  // The one table of the error numbers a clock device reports.
  switch (errorNo) {
    case ClockError::NotReachable:
      return QStringLiteral("The clock does not answer at this address (checked on TCP and UDP). Check the address, "
                            "the network cable and that the clock is switched on.");
    case ClockError::Silent:
      return QStringLiteral("A device at this address took the connection but did not answer within the seconds the "
                            "program waits: the clock is there, but busy or slow to answer (a long log, a menu open on "
                            "its screen, a slow network). Try again in a moment; if it keeps happening, restart the "
                            "clock.");
    case ClockError::NoAnswer:
      return QStringLiteral("The clock stopped answering or the connection was lost while its log was read.");
    case ClockError::UnknownLayout:
      return QStringLiteral("The clock keeps its records in a form this program cannot read.");
    case ClockError::Garbled: return QStringLiteral("The clock sent a damaged reply (a bad checksum, or out of step).");
    case ClockError::Cancelled: return QStringLiteral("The loading was cancelled.");
    case ClockError::Closed: return QStringLiteral("The clock closed the connection while its log was read.");
    case ClockError::CountMismatch:
      return QStringLiteral("The number of records the clock announced does not match the records it sent.");
    case ClockError::NoUserTable:
      return QStringLiteral("The clock keeps its punches under its own user numbers and its user table could not be "
                            "read, so no punch can be put to the right person.");
    case ClockError::Refused: return QStringLiteral("The clock refused to hand over its log.");
    case ClockError::KeyRefused:
      // The three-argument arg fills the placeholders in one pass, so a percent sign in the file
      // path is not taken for another placeholder.
      return QStringLiteral("The clock asks for a comm key and refused the key given. Enter the clock's comm key "
                            "beside its address on the Bio-Clock tab of System Configuration (the key of every "
                            "clock without one of its own is %1 in the [%2] section of %3).")
          .arg(kCommKeyIniKey, kClockIniSection, qv::settings::IniFilePath());
    case ClockError::UnknownCommand: return QStringLiteral("The clock does not know a command this program sent.");
    // 0 and numbers without a case give an empty text.
    default: return {};
  }
}

IClockDevice::~IClockDevice() = default;

namespace {
// The function-local static is built on first use, so the factory can be set even while other
// static objects are still being initialised.
ClockDeviceFactory& Factory() {
  static ClockDeviceFactory factory;
  return factory;
}
}  // namespace

void SetClockDeviceFactory(ClockDeviceFactory factory) { Factory() = std::move(factory); }
bool ClockDriverInstalled() { return static_cast<bool>(Factory()); }
// The factory is tested first because calling an empty std::function throws.
std::unique_ptr<IClockDevice> MakeClockDevice() { return Factory() ? Factory()() : nullptr; }

// For a known address only the records are replaced; a refusal set earlier stays in force.
void ScriptedClock::SetLog(const QString& address, std::vector<Raw> records) {
  if (Log* l = find(address)) {
    l->records = std::move(records);
    return;
  }
  logs_.push_back({address, std::move(records), 0});
}

// For a known address the records are kept, so a later call with 0 lets it connect again with its
// log.
void ScriptedClock::Refuse(const QString& address, int errorNo) {
  if (Log* l = find(address)) {
    l->refuse = errorNo;
    return;
  }
  logs_.push_back({address, {}, errorNo});
}

ScriptedClock::Log* ScriptedClock::find(const QString& address) {
  for (Log& l : logs_)
    if (l.address == address) return &l;
  return nullptr;
}

bool ScriptedClock::Connect(const QString& address, int port) {
  Calls.push_back(QStringLiteral("connect %1:%2").arg(address).arg(port));
  Log* l = find(address);
  if (!l || l->refuse != 0) {
    // An address without an entry fails with -1, the NotReachable number; a refused one fails with
    // the number given to Refuse.
    lastError_ = l ? l->refuse : -1;
    return false;
  }
  current_ = l;
  connected_ = true;
  reading_ = false;
  lastError_ = 0;
  return true;
}

// Each read starts again at the first record, so the same log can be played back repeatedly.
// Without a connection, or with an empty log, it answers false and NextRecord then yields nothing.
bool ScriptedClock::ReadLog(int machine) {
  Calls.push_back(QStringLiteral("read %1").arg(machine));
  reading_ = connected_ && current_ && !current_->records.empty();
  next_ = 0;
  return reading_;
}

// The machine number plays no part here: the records come from the log chosen by Connect. The text
// and face forms hand them out unchanged.
std::optional<ClockRecord> ScriptedClock::NextRecord(int /*machine*/, ReadForm form) {
  if (!reading_ || next_ >= current_->records.size()) return std::nullopt;
  const Raw& raw = current_->records[next_++];
  ClockRecord r;
  r.EnrollNo = raw.EnrollNo;
  r.State = raw.State;
  r.Moment = raw.Moment;
  r.HasSeconds = form != ReadForm::Integer;
  // In the integer form " 0042 " becomes "42" and 08:15:37 becomes 08:15:00. A number such as
  // "A17" does not parse and keeps its text, but its seconds are dropped all the same.
  if (form == ReadForm::Integer) {
    bool ok = false;
    const int n = raw.EnrollNo.trimmed().toInt(&ok);
    if (ok) r.EnrollNo = QString::number(n);
    const QTime t = raw.Moment.time();
    r.Moment = QDateTime(raw.Moment.date(), QTime(t.hour(), t.minute(), 0));
  }
  return r;
}

void ScriptedClock::AfterReadStep1(int machine) { Calls.push_back(QStringLiteral("after1 %1").arg(machine)); }
void ScriptedClock::AfterReadStep2(int machine) { Calls.push_back(QStringLiteral("after2 %1").arg(machine)); }
void ScriptedClock::Enable(int machine, bool on) {
  Calls.push_back(QStringLiteral("enable %1 %2").arg(machine).arg(on ? 1 : 0));
}
// Logs and refusals are kept, so the same address can be connected to again; until then ReadLog
// answers false.
void ScriptedClock::Disconnect() {
  Calls.push_back(QStringLiteral("disconnect"));
  connected_ = false;
  reading_ = false;
  current_ = nullptr;
}

}  // namespace qv::clock
