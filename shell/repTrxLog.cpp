/*
 * Gives ShowTrxLogPrint a body that leaves its viewer untouched.
 */
#include "repTrxLog.h"

#include "TrxLogView.h"

void ShowTrxLogPrint(TfrmTrxLog& viewer) { Q_UNUSED(viewer); }
