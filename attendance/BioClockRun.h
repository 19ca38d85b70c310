#pragma once
// The clock loading windows' pass: the loading runs with the clock's waits (connect, read,
// enable, disconnect) on a thread of their own, so the program stays painted, and the progress
// window shows the clock ("Clock 2 at 10.0.0.5" when `numbered`), what is being done, the
// records read (then stored) so far and a bar, with a "Cancel" that stops the pass before
// anything of the clock is kept. The pass stores through BackgroundClock::Storing, which keeps
// the windows painted and tells of a cancel. The loading window takes no input meanwhile.
#include <QString>
#include <functional>

#include "platform/clock/BackgroundClock.h"
#include "platform/clock/ClockDevice.h"
#include "platform/clock/ZkClock.h"

class QWidget;

void RunClockPass(QWidget* window, const QString& caption, qv::clock::IClockDevice& device,
                  const std::function<void(qv::clock::BackgroundClock&)>& pass, bool numbered = false);

// The network clock driver's settings of this workstation: the default comm key of ini [BioClock]
// CommKey and the key of each clock set on the Bio-Clock tab of System Configuration.
qv::clock::ZkOptions ReadClockOptions();
