#include "XlsxWriter.h"

#include <xlsxwriter.h>

#include "platform/data/Errors.h"

struct XlsxWriter::Impl {
  lxw_workbook* book = nullptr;
  lxw_worksheet* sheet = nullptr;
};

XlsxWriter::XlsxWriter() : d(std::make_unique<Impl>()) {}

XlsxWriter::~XlsxWriter() {
  if (d->book) workbook_close(d->book);
}

void XlsxWriter::Open(const QString& path, const QString& sheetName) {
  if (d->book) workbook_close(d->book);
  d->book = workbook_new(path.toUtf8().constData());
  if (!d->book) throw EQuorvelError(QStringLiteral("Cannot create workbook %1").arg(path));
  AddSheet(sheetName);
}

void XlsxWriter::AddSheet(const QString& name) {
  if (!d->book) throw EQuorvelError(QStringLiteral("No workbook is open"));
  d->sheet = workbook_add_worksheet(d->book, name.isEmpty() ? nullptr : name.left(31).toUtf8().constData());
  if (!d->sheet) throw EQuorvelError(QStringLiteral("Cannot add sheet %1").arg(name));
}

void XlsxWriter::WriteString(int row, int col, const QString& text) {
  if (!d->sheet) return;
  worksheet_write_string(d->sheet, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(col), text.toUtf8().constData(), nullptr);
}

void XlsxWriter::WriteNumber(int row, int col, double value) {
  if (!d->sheet) return;
  worksheet_write_number(d->sheet, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(col), value, nullptr);
}

void XlsxWriter::WriteBoolean(int row, int col, bool value) {
  if (!d->sheet) return;
  worksheet_write_boolean(d->sheet, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(col), value ? 1 : 0, nullptr);
}

void XlsxWriter::Close() {
  if (!d->book) return;
  const lxw_error err = workbook_close(d->book);
  d->book = nullptr;
  d->sheet = nullptr;
  if (err != LXW_NO_ERROR) throw EQuorvelError(QStringLiteral("Error writing Excel worksheet !"));
}
