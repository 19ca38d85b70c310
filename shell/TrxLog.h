#pragma once
#include "framework/TrxLog.h"  // moved; ShowTransactionLog is in shell/TrxLogFm.h
#include "shell/TrxLogView.h"
