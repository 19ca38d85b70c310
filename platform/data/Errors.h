#pragma once
#include "platform/core/Errors.h"  // moved; kept until every include names the new place
