#pragma once
// The records tests' school: the shared school fixture (tests/support/School.h) with the whole
// schema, the settings object (the global SysMem while it lives) and the connected main data
// module.
#include "framework/DBStructureEngine.h"
#include "framework/SysMems.h"
#include "framework/kvMainDm.h"
#include "framework/kvOpenDb.h"
#include "tests/support/FbTestDb.h"
#include "tests/support/School.h"

namespace recordstest {

using School = qvtest::School;

}  // namespace recordstest
