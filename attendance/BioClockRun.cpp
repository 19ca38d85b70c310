#include "BioClockRun.h"

#include <QApplication>
#include <QScopeGuard>
#include <QWidget>

#include "framework/ProgressDlg.h"
#include "platform/clock/BackgroundClock.h"

void RunClockPass(QWidget* window, const QString& caption, qv::clock::IClockDevice& device,
                  const std::function<void(qv::clock::IClockDevice&)>& pass) {
  TProgressDlg progress;
  progress.SetCaption(caption);
  progress.Center = true;
  progress.Cancellable = true;
  qv::clock::BackgroundClock background(device, [&](const QString& step, int percent) {
    if (!progress.IsShowing()) progress.Show(percent < 0);
    progress.SetLabel1(step);
    if (percent >= 0) progress.SetProgress(percent);
    QApplication::processEvents(QEventLoop::AllEvents, 20);
    return !progress.CancelRequested();
  });
  if (window) window->setEnabled(false);
  auto restore = qScopeGuard([&] {
    progress.Close();
    if (window) window->setEnabled(true);
  });
  pass(background);
}
