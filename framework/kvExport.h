#pragma once
// The generic exporter: any dataset as fixed-width text (0), tab-separated text (1),
// comma-separated text (2), an Excel workbook (3) or an XML data packet (4).
#include <QString>
#include <QStringConverter>
#include <QStringList>

class Dataset;
class TProgressDlg;

// Writes every record of the dataset. Formats 0, 1, 2 and 4 replace the file name's extension
// (".txt", ".tsv", ".csv", ".xml"); format 3 writes the name as given (.xlsx). BeginEndTag adds
// the BEGIN and END lines (formats 0-2); IncludeHeader the field-name line (formats 0-3); a workbook takes Headings (one a field) for it when given.
// Progress is the caller's progress window, or none (the exporter shows its own). Text formats
// are written in the encoding given (UTF-8 unless told; Latin-1 for readers of 8-bit files, where
// a character outside it becomes "?"). ByteOrderMark starts a UTF-8 text file with its mark, for a
// file the clerk opens in a spreadsheet, which reads Chinese script right only with it.
// EmptyTail ends each data line of formats 0-2 with three empty quoted values, as the readers of
// the outside systems' files expect; a file read back by this program (a mark sheet) goes without
// them, one value per header name.
// A number without a value is written 0 in formats 0-2, as the outside systems' readers expect;
// with NullsEmpty it is left empty, as a workbook leaves its cell (a file whose workbook and CSV
// forms are to say the same).
// InertText (formats 1 and 2) puts an apostrophe before a text a spreadsheet would run as a
// formula; a file for another program, which reads it as text, goes without (false).
void ExportDataSet(Dataset& ds, const QString& fileName, int format, bool beginEndTag, bool includeHeader,
                   TProgressDlg* progress = nullptr, QStringConverter::Encoding encoding = QStringConverter::Utf8,
                   bool byteOrderMark = false, bool emptyTail = true, const QStringList& headings = {},
                   bool nullsEmpty = false, bool inertText = true);
// The file ExportDataSet writes for fileName in the format (formats 0-2 and 4 take their own
// extension in place of the name's).
QString ExportedFileName(const QString& fileName, int format);
// The text line of the current record for formats 0-2 (without the line break).
QString ExportLine(const Dataset& ds, int format, bool emptyTail = true, bool nullsEmpty = false, bool inertText = true);
