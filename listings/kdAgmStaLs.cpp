#include "kdAgmStaLs.h"
