#pragma once
// Reads the worksheet a workbook shows as text: .xlsx (through libzip and QXmlStreamReader),
// .xls (Excel 97-2003: the records of its Workbook stream, read from its compound file by
// CompoundFile) or a text file of values separated by commas, semicolons or tabs. The row that
// names the columns gives them; every later row is one record. The one workbook reader of the
// program, beside XlsxWriter.
//
// The sheet of a workbook, of either kind, is the one it opens on (its active sheet) when that is
// visible, else its first visible sheet: a hidden or very hidden sheet (an old draft, a lookup
// list) is never read.
//
// Cell values come back as text: strings as they are, numbers in their shortest exact form ("1",
// "55.5"), Booleans as "TRUE"/"FALSE", errors as the spreadsheet shows them ("#DIV/0!"). A number
// whose cell has a date or time format is its number too ("46095"), and Dates gives what the
// spreadsheet shows for it, "dd/mm/yyyy" (and "hh:mm"): the same number format reads the same in
// both kinds of workbook. A formula's stored result is its value. A formula whose result the workbook does
// not hold (written by a program that leaves the reckoning to the spreadsheet) comes back as "="
// and its formula (an .xls formula as "=(formula)"), and its cell is listed in NoResult: it is
// never an empty cell. A cell missing from a row (a gap in the cell references, a short line) is
// empty. Cells to the
// right of the last column name are dropped (the export ends each CSV line with three empty
// columns of its own), and rows whose every cell is empty are left out.
//
// A text file (.csv or .txt) is read as spreadsheets write one: UTF-8 (with or without its mark),
// UTF-16 by its byte-order mark (a spreadsheet's "Unicode text" save), and any other file as
// Windows-1252 (a spreadsheet's plain "CSV" save); values are separated by "," or, where the row
// naming the columns is separated by it, by ";" or a tab (a first line "sep=;" names it too); text
// in double quotes with inner quotes doubled.
//
// With columns to keep named, the row naming the columns is the first that names one of them:
// rows above it (a title over the table) are passed over. Without, it is the first row with a
// value.
//
// Only the parts of a workbook the sheet needs are read (the workbook, its relations, the
// shared strings and that sheet), each bounded in size. Cells are taken one by one as they are read
// and only those under the kept column names are held: neither a row nor a CSV record is ever
// built whole, so what a file claims beyond its named columns costs no memory, and a CSV file is
// read in pieces as it is split. A sheet
// beyond what a mark sheet can hold (more than MaxColumns named columns, more than MaxCells cells
// under them, a cell longer than MaxCellLength characters) is refused as it is read. A file that
// is missing, damaged, truncated, too large or not a workbook raises EQuorvelError with a message
// naming the file and saying what was found where something else was expected.
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// The rows of a sheet under their column names.
struct SheetTable {
  QStringList Columns;      // the first row, trimmed
  QList<QStringList> Rows;  // each exactly as wide as Columns
  QList<int> RowNumbers;     // each record's row as a spreadsheet numbers it (from 1)
  QList<int> ColumnNumbers;  // each column's place in the sheet (0 for A)
  QString Sheet;             // the name of the worksheet read (empty for a CSV file)
  QString Encoding;          // a CSV file's text: "UTF-8", "UTF-16" or "Windows-1252"
  QChar Separator;           // a CSV file's separator
  QStringList FirstRow;      // the first row with a value, as found (says what a sheet holds when
                             // no row names the columns kept)
  // (record, column) of the cells holding a formula without its result.
  QSet<std::pair<int, int>> NoResult;
  // (record, column) of the numbers shown as a date or time -> the text shown ("14/03/2026").
  QHash<std::pair<int, int>, QString> Dates;

  int RowCount() const { return int(Rows.size()); }
  // The position of a column, its name matched without regard to case; -1 when there is none.
  int Column(const QString& name) const;
  bool HasColumn(const QString& name) const { return Column(name) >= 0; }
  // The cell of a row under a column name; empty when the column is missing.
  QString Value(int row, const QString& name) const;
  // The row of a record as a spreadsheet numbers it; 0 when there is none.
  int RowNumber(int row) const { return RowNumbers.value(row); }
  // The letters of a column as a spreadsheet names it ("A", "G", "AB").
  QString ColumnLetters(int column) const;
  bool HasResult(int row, int column) const { return !NoResult.contains({row, column}); }
  bool IsDate(int row, int column) const { return Dates.contains({row, column}); }
  // The date or time a cell shows; empty for any other cell.
  QString DateShown(int row, int column) const { return Dates.value({row, column}); }
};

class XlsxReader {
 public:
  // Largest part of a workbook read (uncompressed), and largest text file.
  static constexpr qint64 MaxPartSize = 64LL * 1024 * 1024;
  // What a sheet may hold: columns named by its first row, cells of its records under those
  // names (records x columns), characters in one cell (a workbook's own limit).
  static constexpr int MaxColumns = 256;
  static constexpr qint64 MaxCells = 1'000'000;
  static constexpr int MaxCellLength = 32'767;

  // Reads a .xlsx or .xls workbook (told apart by their contents, so a workbook whose name has
  // the other extension reads all the same) or, for a name ending in ".csv" or ".txt", a text file.
  // With columns to keep named, the table holds only those (matched without regard to case, in
  // the sheet's order); whatever else a row holds is passed over as it is read.
  static SheetTable ReadFile(const QString& path, const QStringList& keep = {});
  static SheetTable ReadXlsx(const QString& path, const QStringList& keep = {});
  static SheetTable ReadXls(const QString& path, const QStringList& keep = {});
  static SheetTable ReadCsv(const QString& path, const QStringList& keep = {});
  // The records of CSV text (UTF-8, comma-separated), split as the export writes them. EQuorvelError for an
  // unterminated quoted value.
  static QList<QStringList> ParseCsv(const QByteArray& text);
  // A table from the rows of a sheet: the first non-empty row gives the column names (EQuorvelError
  // for a sheet beyond the limits above).
  static SheetTable FromRows(const QList<QStringList>& rows);
};
