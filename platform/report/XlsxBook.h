#pragma once
// A small owner of a libxlsxwriter workbook for the report's spreadsheet output.
#include <QHash>
#include <QString>
#include <QVector>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace qv::report {

class XlsxBook {
 public:
  explicit XlsxBook(const QString& file);
  ~XlsxBook();
  XlsxBook(const XlsxBook&) = delete;
  XlsxBook& operator=(const XlsxBook&) = delete;

  bool isOpen() const { return book_ != nullptr; }
  int addSheet(const QString& name);
  void writeString(int sheet, int row, int col, const QString& text);
  // numFormat is an Excel number format such as "#,##0.00" (empty: general).
  void writeNumber(int sheet, int row, int col, double value, const QString& numFormat = {});
  void setColumnWidth(int sheet, int col, double width);
  // Writes the file; false with a message when it fails.
  bool close(QString* error = nullptr);

 private:
  lxw_workbook* book_ = nullptr;
  QVector<lxw_worksheet*> sheets_;
  QHash<QString, lxw_format*> formats_;  // owned by the workbook
};

}  // namespace qv::report
