#pragma once
#include <QString>

namespace qvtest {

// Points QUORVEL_CONFIG_DIR at a fresh temporary folder for the whole test run, so no test
// reads or writes the user's own settings. Called by the shared main().
void IsolateConfig();

// The temporary configuration folder of this run.
QString ConfigDir();

}  // namespace qvtest
