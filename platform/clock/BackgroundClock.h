#pragma once
// BackgroundClock: a clock device whose waiting calls (Connect, ReadLog, Enable, Disconnect) run
// on a thread of their own while the calling thread keeps turning: every few milliseconds it
// calls `pump` with what is being done, at which clock, and how far the read has come; pump
// answers false to cancel. A cancelled Connect or ReadLog fails with ClockError::Cancelled (a connection
// made meanwhile is closed again, records read meanwhile are dropped), so nothing of that clock
// is handed out; Enable and Disconnect always run to their end, since they give the clock back.
// NextRecord and the after-read steps do no waiting and run on the calling thread.
#include <QElapsedTimer>
#include <QString>
#include <functional>

#include "ClockDevice.h"

namespace qv::clock {

class BackgroundClock : public IClockDevice {
 public:
  struct Status {
    QString Step;      // "Reading the log..."
    QString Address;   // the clock's
    int ClockNo = 0;   // 1 for the first clock connected to, 2 for the next ...
    int Percent = -1;  // of the log read; -1 unknown
    int Records = -1, Count = -1;  // records arrived and the clock's count; -1 unknown
  };
  using Pump = std::function<bool(const Status&)>;
  BackgroundClock(IClockDevice& device, Pump pump);

  bool Connect(const QString& address, int port) override;
  int LastError() const override;
  bool ReadLog(int machine) override;
  std::optional<ClockRecord> NextRecord(int machine, ReadForm form) override;
  void AfterReadStep1(int machine) override;
  void AfterReadStep2(int machine) override;
  void Enable(int machine, bool on) override;
  void Disconnect() override;
  int Progress() const override { return device_.Progress(); }
  int RecordCount() const override { return device_.RecordCount(); }
  int RecordsRead() const override { return device_.RecordsRead(); }
  QString LastErrorDetail() const override { return cancelled_ ? QString() : device_.LastErrorDetail(); }
  void SetLatestDate(const QDate& day) override { device_.SetLatestDate(day); }
  int SkippedRecords() const override { return device_.SkippedRecords(); }
  QList<QDate> LaterDates() const override { return device_.LaterDates(); }
  bool Cancelled() const { return cancelled_; }
  // While the loader stores what it read (the clock given back): shows the step with `done` of
  // `total` records, at most every few milliseconds, and answers false once the clerk cancelled.
  bool Storing(int done, int total);
  static QString StoreStep() { return QStringLiteral("Storing its punches..."); }

 private:
  bool run(const QString& step, bool cancellable, const std::function<bool()>& work);
  static QString readStep() { return QStringLiteral("Reading its log..."); }
  IClockDevice& device_;
  Pump pump_;
  QString address_;
  int clockNo_ = 0;
  QElapsedTimer since_;
  bool cancelled_ = false;
  qint64 paced_ = -1;  // when Storing last turned the calling thread (ms since the start)
};

}  // namespace qv::clock
