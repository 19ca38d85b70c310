#pragma once
// The print dialog of the audit-log viewer, "Print Transaction Log" (TrepPrnLog).
class TfrmTrxLog;

// Opens the print dialog from the viewer: the viewer's current row is kept, and the date range
// proposed is that of the viewer's first and last (filtered) rows.
void ShowTrxLogPrint(TfrmTrxLog& viewer);
