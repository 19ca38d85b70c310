#pragma once
// Writes .xlsx workbooks (through libxlsxwriter): sheets of text and number cells, number formats
// and column widths. The one workbook writer of the program: the report's spreadsheet output and
// the dataset export both write through it.
#include <QString>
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
  void WriteString(int row, int col, const QString& text);
  // numFormat is a spreadsheet number format such as "#,##0.00" (empty: general).
  void WriteNumber(int row, int col, double value, const QString& numFormat = {});
  void WriteBoolean(int row, int col, bool value);
  // Width of a column of the current sheet, in characters.
  void SetColumnWidth(int col, double width);
  // Writes the file; EQuorvelError on failure.
  void Close();

 private:
  struct Impl;
  std::unique_ptr<Impl> d;
};
