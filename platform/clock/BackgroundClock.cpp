/*
 * Wraps another clock device so that its slow calls run on a worker thread while the calling
 * thread polls and reports to pump_. Connect, ReadLog, Enable and Disconnect go through run, which
 * also records a cancel. The flag cancelled_ then stays set until the next Connect; meanwhile
 * ReadLog answers false, NextRecord yields nothing and LastError answers Cancelled.
 */
#include "BackgroundClock.h"

#include <chrono>
#include <future>

namespace qv::clock {

BackgroundClock::BackgroundClock(IClockDevice& device, Pump pump) : device_(device), pump_(std::move(pump)) {
  since_.start();
}

bool BackgroundClock::Storing(int done, int total) {
  const qint64 now = since_.elapsed();
  // Calls within 40 ms of the last one shown answer true without asking the pump. The first call
  // gets through because paced_ starts at -1, the final one because done has reached total.
  if (paced_ >= 0 && now - paced_ < 40 && done < total) return true;
  paced_ = now;
  // 50 of 200 gives 25. The 64-bit product keeps done * 100 from overflowing an int, and a total
  // of 0 gives -1, unknown.
  const int percent = total > 0 ? int(qint64(done) * 100 / total) : -1;
  return !pump_ || pump_({StoreStep(), address_, clockNo_, percent, done, total});
}

bool BackgroundClock::run(const QString& step, bool cancellable, const std::function<bool()>& work) {
  // The work may refer to the caller's locals, because run does not return before it has ended.
  std::future<bool> done = std::async(std::launch::async, work);
  bool asked = false;
  while (done.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
    // How far the read has come is told while the log is read.
    const bool reading = step == readStep();
    const bool goOn = !pump_ || pump_({step, address_, clockNo_, device_.Progress(),
                                       reading ? device_.RecordsRead() : -1, reading ? device_.RecordCount() : -1});
    // Abort is sent once at most; the loop then goes on waiting until the work itself returns.
    if (!goOn && cancellable && !asked) {
      asked = true;
      cancelled_ = true;
      device_.Abort();
    }
  }
  return done.get();
}

bool BackgroundClock::Connect(const QString& address, int port) {
  cancelled_ = false;
  address_ = address;
  ++clockNo_;
  const bool connected = run(QStringLiteral("Connecting..."), true,
                             [&] { return device_.Connect(address, port); });
  // The device may have connected just as the cancel came in, so the connection is closed again
  // and reported as failed.
  if (connected && cancelled_) {
    run(QStringLiteral("Closing the connection..."), false, [&] {
      device_.Disconnect();
      return true;
    });
    return false;
  }
  return connected;
}

int BackgroundClock::LastError() const { return cancelled_ ? ClockError::Cancelled : device_.LastError(); }

bool BackgroundClock::ReadLog(int machine) {
  const bool read = run(readStep(), true,
                        [&] { return device_.ReadLog(machine); });
  return read && !cancelled_;
}

std::optional<ClockRecord> BackgroundClock::NextRecord(int machine, ReadForm form) {
  if (cancelled_) return std::nullopt;
  return device_.NextRecord(machine, form);
}

void BackgroundClock::AfterReadStep1(int machine) { device_.AfterReadStep1(machine); }
void BackgroundClock::AfterReadStep2(int machine) { device_.AfterReadStep2(machine); }

void BackgroundClock::Enable(int machine, bool on) {
  run(QStringLiteral("Giving the clock back..."), false, [&] {
    device_.Enable(machine, on);
    return true;
  });
}

void BackgroundClock::Disconnect() {
  run(QStringLiteral("Disconnecting..."), false, [&] {
    device_.Disconnect();
    return true;
  });
}

}  // namespace qv::clock
