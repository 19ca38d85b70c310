#pragma once
#include "framework/TrxLog.h"  // moved; ShowTransactionLog is in shell/TrxLogView.h
#include "shell/TrxLogView.h"
