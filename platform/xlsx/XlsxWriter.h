#pragma once
// Writes .xlsx workbooks (through libxlsxwriter): sheets of text and number cells.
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
  void AddSheet(const QString& name);
  void WriteString(int row, int col, const QString& text);
  void WriteNumber(int row, int col, double value);
  void WriteBoolean(int row, int col, bool value);
  // Writes the file; EQuorvelError on failure.
  void Close();

 private:
  struct Impl;
  std::unique_ptr<Impl> d;
};
