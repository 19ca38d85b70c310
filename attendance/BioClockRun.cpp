#include "BioClockRun.h"

#include <QApplication>
#include <QLocale>
#include <QScopeGuard>
#include <QWidget>

#include "framework/ClockKeys.h"
#include "framework/ProgressDlg.h"
#include "platform/clock/BackgroundClock.h"

namespace {
// The second line of the progress window: what is being done, and how far the read has come.
QString StepText(const qv::clock::BackgroundClock::Status& s) {
  const QLocale locale;
  if (s.Records >= 0 && s.Count > 0)
    return s.Step + u' ' +
           QStringLiteral("%1 of %2 records").arg(locale.toString(s.Records), locale.toString(s.Count));
  return s.Step;
}
}  // namespace

void RunClockPass(QWidget* window, const QString& caption, qv::clock::IClockDevice& device,
                  const std::function<void(qv::clock::BackgroundClock&)>& pass, bool numbered) {
  TProgressDlg progress;
  progress.SetCaption(caption);
  progress.Center = true;
  progress.Cancellable = true;
  qv::clock::BackgroundClock background(device, [&](const qv::clock::BackgroundClock::Status& s) {
    progress.SetLabel1(numbered ? QStringLiteral("Clock %1 at %2").arg(s.ClockNo).arg(s.Address)
                                : QStringLiteral("Clock at %1").arg(s.Address));
    progress.SetLabel2(StepText(s));
    if (!progress.IsShowing()) {
      progress.Show(false);
      // Wide enough for an address and a count, so that no line is cut short.
      if (TfrmProgress* f = progress.Form()) {
        f->setMinimumWidth(f->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 52);
        f->adjustSize();
      }
    }
    progress.SetProgress(std::max(s.Percent, 0));
    // The progress window up holds the input of the program's other windows; when it could not
    // be shown (too many windows open) their input waits for the end of the pass: a school
    // closed or a window shut meanwhile would pull the connection and the loader from under it.
    const TfrmProgress* form = progress.Form();
    const bool shown = form && form->isVisible();
    QApplication::processEvents(shown ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents, 20);
    return !shown || !progress.CancelRequested();
  });
  if (window) window->setEnabled(false);
  auto restore = qScopeGuard([&] {
    progress.Close();
    if (window) window->setEnabled(true);
  });
  pass(background);
}

qv::clock::ZkOptions ReadClockOptions() {
  qv::clock::ZkOptions o = qv::clock::ZkOptions::Read();
  o.CommKeys = StoredClockKeys();
  return o;
}
