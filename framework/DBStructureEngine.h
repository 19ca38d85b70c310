#pragma once
// The whole structure engine, for its users: the table definitions and, each in its own unit,
// the compare, the restructure and its copy, the recovery of an interrupted one, compacting, and
// the questions and messages.
#include "DBStructure.h"
#include "DBStructureCompact.h"
#include "DBStructureCompare.h"
#include "DBStructureRecovery.h"
#include "DBStructureRestructure.h"
#include "DBStructureUi.h"
