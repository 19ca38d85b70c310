#pragma once
#include "framework/PortalExport.h"  // moved to the framework
