#pragma once
// The code-table listing ("Table Listing"): ShowTableListing opens it modally preset to one code
// table, as the print button of every code-table window does.
#include <QString>

class TdmMain;

// Opens the listing for the table (one of the listing's fixed list of code tables), its code
// range set to the table's lowest and highest code, modally; the window frees itself when closed.
void ShowTableListing(TdmMain& main, const QString& tableName);
