#pragma once
// The clock loading windows' pass: the loading runs with the clock's waits (connect, read,
// enable, disconnect) on a thread of their own, so the program stays painted, and the progress
// window shows what is being done with a "Cancel" that stops the pass before anything of the
// clock is written. The loading window takes no input meanwhile.
#include <QString>
#include <functional>

#include "platform/clock/ClockDevice.h"

class QWidget;

void RunClockPass(QWidget* window, const QString& caption, qv::clock::IClockDevice& device,
                  const std::function<void(qv::clock::IClockDevice&)>& pass);
