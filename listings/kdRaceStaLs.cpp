#include "kdRaceStaLs.h"
