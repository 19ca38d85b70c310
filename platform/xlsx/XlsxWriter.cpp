/*
 * Builds an .xlsx workbook through libxlsxwriter, which puts the file together when the book is
 * closed. Open starts a book with its first sheet, and AddSheet moves the writing on to a new one.
 * The cell and layout methods act on the latest sheet and do nothing when there is none. Close
 * ends the book and is where a failed save is reported.
 */
#include "XlsxWriter.h"

#include <xlsxwriter.h>

#include <QHash>
#include <algorithm>
#include <vector>

#include "platform/core/Errors.h"

struct XlsxWriter::Impl {
  lxw_workbook* book = nullptr;
  lxw_worksheet* sheet = nullptr;
  QHash<QString, lxw_format*> formats;  // owned by the workbook
};

XlsxWriter::XlsxWriter() : d(std::make_unique<Impl>()) {}

XlsxWriter::~XlsxWriter() {
  // A book still open is closed here with its result dropped, since a destructor must not throw;
  // call Close to learn of a failure.
  if (d->book) workbook_close(d->book);
}

void XlsxWriter::Open(const QString& path, const QString& sheetName) {
  if (d->book) workbook_close(d->book);
  // The cached formats belonged to the book just closed, so their pointers must not reach the next
  // one.
  d->formats.clear();
  d->sheet = nullptr;
  d->book = workbook_new(path.toUtf8().constData());
  if (!d->book) throw EQuorvelError(QStringLiteral("Cannot create workbook %1").arg(path));
  AddSheet(sheetName);
}

bool XlsxWriter::IsOpen() const { return d->book != nullptr; }

void XlsxWriter::AddSheet(const QString& name) {
  if (!d->book) throw EQuorvelError(QStringLiteral("No workbook is open"));
  // A sheet name holds at most 31 characters; a null name lets the library number the sheet
  // itself. Names alike in their first 31 characters clash, and the second raises the error below.
  d->sheet = workbook_add_worksheet(d->book, name.isEmpty() ? nullptr : name.left(31).toUtf8().constData());
  if (!d->sheet) throw EQuorvelError(QStringLiteral("Cannot add sheet %1").arg(name));
}

void XlsxWriter::WriteString(int row, int col, const QString& text, bool wrap) {
  if (!d->sheet) return;
  // A text of several lines wraps in its cell, its lines as they are.
  lxw_format* f = nullptr;
  if (wrap || text.contains(u'\n')) {
    // Shares the cache with the number formats, the leading line break keeping this key apart from
    // ordinary ones.
    static const QString kWrap = QStringLiteral("\nwrap");
    f = d->formats.value(kWrap);
    if (!f) {
      f = workbook_add_format(d->book);
      format_set_text_wrap(f);
      format_set_align(f, LXW_ALIGN_VERTICAL_TOP);
      d->formats.insert(kWrap, f);
    }
  }
  worksheet_write_string(d->sheet, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(col), text.toUtf8().constData(), f);
}

void XlsxWriter::WriteNumber(int row, int col, double value, const QString& numFormat) {
  if (!d->sheet) return;
  lxw_format* f = nullptr;
  if (!numFormat.isEmpty()) {
    // One format per distinct number format, reused by later cells of the book.
    f = d->formats.value(numFormat);
    if (!f) {
      f = workbook_add_format(d->book);
      format_set_num_format(f, numFormat.toUtf8().constData());
      d->formats.insert(numFormat, f);
    }
  }
  worksheet_write_number(d->sheet, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(col), value, f);
}

void XlsxWriter::WriteDate(int row, int col, const QDateTime& value, const QString& numFormat) {
  const QDate day = value.date();
  if (!day.isValid()) return;
  // Spreadsheets count a 29 February 1900 that never existed, so serials before March would be a
  // day out; such dates go in as text.
  if (day < QDate(1900, 3, 1)) {
    WriteString(row, col, value.toString(QStringLiteral("dd/MM/yyyy")));
    return;
  }
  // Days since 30 December 1899 (the spreadsheet's day 0 for every date from March 1900 on), the
  // time of day as the fraction.
  const double serial = double(QDate(1899, 12, 30).daysTo(day)) + value.time().msecsSinceStartOfDay() / 86'400'000.0;
  WriteNumber(row, col, serial, numFormat);
}

void XlsxWriter::WriteBoolean(int row, int col, bool value) {
  if (!d->sheet) return;
  worksheet_write_boolean(d->sheet, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(col), value ? 1 : 0, nullptr);
}

void XlsxWriter::SetColumnWidth(int col, double width) {
  if (!d->sheet) return;
  worksheet_set_column(d->sheet, static_cast<lxw_col_t>(col), static_cast<lxw_col_t>(col), width, nullptr);
}

void XlsxWriter::SetPrintLayout(int paper, bool landscape, int scale, double margin) {
  if (!d->sheet) return;
  // Clamped before the narrowing cast, which would turn 256 into 0.
  worksheet_set_paper(d->sheet, static_cast<uint8_t>(std::clamp(paper, 0, 255)));
  if (landscape) worksheet_set_landscape(d->sheet);
  else worksheet_set_portrait(d->sheet);
  worksheet_set_print_scale(d->sheet, static_cast<uint16_t>(std::clamp(scale, 10, 400)));
  worksheet_set_margins(d->sheet, margin, margin, margin, margin);
}

void XlsxWriter::SetPageBreaks(const QVector<int>& rows) {
  if (!d->sheet) return;
  // A list ended by 0, of at most the 1023 breaks a sheet may have.
  std::vector<lxw_row_t> breaks;
  for (int r : rows)
    if (r > 0 && breaks.size() < 1023) breaks.push_back(static_cast<lxw_row_t>(r));
  if (breaks.empty()) return;
  breaks.push_back(0);
  worksheet_set_h_pagebreaks(d->sheet, breaks.data());
}

void XlsxWriter::Close() {
  if (!d->book) return;
  const lxw_error err = workbook_close(d->book);
  // The library frees the book even on an error, so the pointers are cleared before the throw, or
  // the destructor would close it again.
  d->book = nullptr;
  d->sheet = nullptr;
  d->formats.clear();
  if (err != LXW_NO_ERROR) throw EQuorvelError(QStringLiteral("Error writing Excel worksheet !"));
}
