#pragma once
#include "platform/data/DatasetPipeline.h"  // moved beside the dataset layer
