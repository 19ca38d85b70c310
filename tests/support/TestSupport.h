#pragma once
#include <QString>

namespace qvtest {

// Points QUORVEL_CONFIG_DIR at a fresh temporary folder for the whole test run, so no test
// reads or writes the user's own settings. Called by the shared main().
void IsolateConfig();

// The temporary configuration folder of this run.
QString ConfigDir();

// The project's source folder, for tests that read its files (the build writes it beside each
// test program; QUORVEL_SOURCE_DIR overrides it).
QString SourceDir();

}  // namespace qvtest

#include "platform/core/Errors.h"

// Runs a test body and turns an error of the program into a test failure with its message
// (QtTest would only say "Caught unhandled exception").
#define QV_GUARD(...)                                       \
  do {                                                      \
    try {                                                   \
      __VA_ARGS__;                                          \
    } catch (const EQuorvelError& qv_guard_error) {         \
      QFAIL(qPrintable(qv_guard_error.Message()));          \
    }                                                       \
  } while (0)
