#pragma once
// Forwarding header: the parent data module is records/kdPrtDm.h.
#include "records/kdPrtDm.h"
