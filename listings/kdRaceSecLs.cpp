#include "kdRaceSecLs.h"
