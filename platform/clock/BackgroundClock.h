#pragma once
// BackgroundClock: a clock device whose waiting calls (Connect, ReadLog, Enable, Disconnect) run
// on a thread of their own while the calling thread keeps turning: every few milliseconds it
// calls `pump` with what is being done and the percent read so far (-1 unknown); pump answers
// false to cancel. A cancelled Connect or ReadLog fails with ClockError::Cancelled (a connection
// made meanwhile is closed again, records read meanwhile are dropped), so nothing of that clock
// is handed out; Enable and Disconnect always run to their end, since they give the clock back.
// NextRecord and the after-read steps do no waiting and run on the calling thread.
#include <QString>
#include <functional>

#include "ClockDevice.h"

namespace qv::clock {

class BackgroundClock : public IClockDevice {
 public:
  using Pump = std::function<bool(const QString& step, int percent)>;
  BackgroundClock(IClockDevice& device, Pump pump);

  bool Connect(const QString& address, int port) override;
  int LastError() const override;
  bool ReadLog(int machine) override;
  std::optional<ClockRecord> NextRecord(int machine, ReadForm form) override;
  void AfterReadStep1(int machine) override;
  void AfterReadStep2(int machine) override;
  void Enable(int machine, bool on) override;
  void Disconnect() override;
  bool Cancelled() const { return cancelled_; }

 private:
  bool run(const QString& step, bool cancellable, const std::function<bool()>& work);
  IClockDevice& device_;
  Pump pump_;
  QString address_;
  bool cancelled_ = false;
};

}  // namespace qv::clock
