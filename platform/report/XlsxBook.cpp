/*
 * Builds a spreadsheet through libxlsxwriter, which puts it on disk when the book is closed.
 * addSheet returns the index that the writing calls take, and they ignore an index outside the
 * list. close empties that list, so later writes do nothing and a second close returns false.
 */
#include "platform/report/XlsxBook.h"

#include <xlsxwriter.h>

namespace qv::report {

XlsxBook::XlsxBook(const QString& file) { book_ = workbook_new(file.toUtf8().constData()); }

XlsxBook::~XlsxBook() {
  // A book not closed by hand is still written here, but its error code is lost.
  if (book_) workbook_close(book_);
}

int XlsxBook::addSheet(const QString& name) {
  if (!book_) return -1;
  // Excel allows 31 characters in a sheet name; for a null name the library makes one up.
  lxw_worksheet* ws = workbook_add_worksheet(book_, name.isEmpty() ? nullptr : name.left(31).toUtf8().constData());
  if (!ws) return -1;
  sheets_.append(ws);
  return int(sheets_.size()) - 1;
}

void XlsxBook::writeString(int sheet, int row, int col, const QString& text) {
  if (sheet < 0 || sheet >= sheets_.size()) return;
  worksheet_write_string(sheets_[sheet], lxw_row_t(row), lxw_col_t(col), text.toUtf8().constData(), nullptr);
}

void XlsxBook::writeNumber(int sheet, int row, int col, double value, const QString& numFormat) {
  if (sheet < 0 || sheet >= sheets_.size()) return;
  lxw_format* f = nullptr;
  if (!numFormat.isEmpty()) {
    // One format per distinct string: 5,000 amounts in "#,##0.00" share one.
    f = formats_.value(numFormat);
    if (!f) {
      f = workbook_add_format(book_);
      format_set_num_format(f, numFormat.toUtf8().constData());
      formats_.insert(numFormat, f);
    }
  }
  worksheet_write_number(sheets_[sheet], lxw_row_t(row), lxw_col_t(col), value, f);
}

void XlsxBook::setColumnWidth(int sheet, int col, double width) {
  if (sheet < 0 || sheet >= sheets_.size()) return;
  worksheet_set_column(sheets_[sheet], lxw_col_t(col), lxw_col_t(col), width, nullptr);
}

bool XlsxBook::close(QString* error) {
  if (!book_) {
    if (error) *error = QStringLiteral("the workbook could not be created");
    return false;
  }
  const lxw_error e = workbook_close(book_);
  // The library frees the workbook even when closing fails, so every pointer into it goes before
  // the error check.
  book_ = nullptr;
  sheets_.clear();
  formats_.clear();
  if (e != LXW_NO_ERROR) {
    if (error) *error = QString::fromUtf8(lxw_strerror(e));
    return false;
  }
  return true;
}

}  // namespace qv::report
