#include "kdRaceStdLs.h"
