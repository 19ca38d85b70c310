#pragma once
// The record file of the outside portal: a master dataset with up to two nested detail levels,
// written as one line of JSON.
#include <QString>

class Dataset;
class TProgressDlg;

// Writes the record file (".txt" replaces the extension). Detail1 rows belong to a master when
// their "Code" equals the master's first field (Detail1 ordered by Code, its first field);
// Detail2 rows likewise by the Detail1 row's second field. DelLevel "1", "2" or "3" marks every
// record of that level with "del":true. NestedField names the field of the record sets that
// opens a nested object holding the fields after it (empty: none). A record without detail rows
// holds one empty object in its list ([{}]), or with emptyList an empty list ([]).
void ExportJsonTree(Dataset& master, Dataset* detail1, Dataset* detail2, const QString& detail1Name,
                    const QString& detail2Name, const QString& fileName, TProgressDlg* progress,
                    const QString& delLevel, const QString& nestedField = {}, bool emptyList = false);
// The record text of the current record from field StartIndex (0-based) to the last, without
// its closing brace.
QString RecordToJson(const Dataset& ds, int startIndex, const QString& nestedField = {});
