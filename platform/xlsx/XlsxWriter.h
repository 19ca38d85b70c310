#pragma once
// Writes .xlsx workbooks (through libxlsxwriter): sheets of text and number cells, number formats
// and column widths. The one workbook writer of the program: the report's spreadsheet output and
// the dataset export both write through it.
#include <QDateTime>
#include <QString>
#include <QVector>
#include <memory>

class XlsxWriter {
 public:
  XlsxWriter();
  ~XlsxWriter();
  XlsxWriter(const XlsxWriter&) = delete;
  XlsxWriter& operator=(const XlsxWriter&) = delete;
  // Starts a workbook at path with one sheet. EQuorvelError on failure.
  void Open(const QString& path, const QString& sheetName = QStringLiteral("Sheet1"));
  // Adds a sheet (its name cut to the 31 characters a sheet name may have); the cells written
  // next go to it. EQuorvelError on failure.
  void AddSheet(const QString& name);
  bool IsOpen() const;
  // A text of several lines, or with wrap, wraps in its cell.
  void WriteString(int row, int col, const QString& text, bool wrap = false);
  // numFormat is a spreadsheet number format such as "#,##0.00" (empty: general).
  void WriteNumber(int row, int col, double value, const QString& numFormat = {});
  void WriteBoolean(int row, int col, bool value);
  // A date (with its time of day) as the spreadsheet's own date value, shown in numFormat; a date
  // before 1 March 1900, which a spreadsheet's day count does not reach, is written as its text.
  void WriteDate(int row, int col, const QDateTime& value, const QString& numFormat = QStringLiteral("dd/mm/yyyy"));
  // Width of a column of the current sheet, in characters.
  void SetColumnWidth(int col, double width);
  // How the current sheet prints: paper by its spreadsheet code (9 is A4, 0 the printer's own),
  // orientation, scale in percent (10 to 400) and the margins in inches.
  void SetPrintLayout(int paper, bool landscape, int scale, double margin);
  // Starts a printed page at each of these rows of the current sheet (0-based; row 0 is ignored).
  void SetPageBreaks(const QVector<int>& rows);
  // Writes the file; EQuorvelError on failure.
  void Close();

 private:
  struct Impl;
  std::unique_ptr<Impl> d;
};
