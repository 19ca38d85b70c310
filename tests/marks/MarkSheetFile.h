#pragma once
// A mark sheet file as the mark sheet export writes it (its columns, through the program's own
// exporter): format 2 a CSV file, 3 a workbook. And workbooks as other programs save them, made
// part by part: several sheets, some hidden, one active; formulas stored without their results.
#include <zip.h>

#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdlib>
#include <cstring>

#include "framework/kvExport.h"
#include "platform/data/Dataset.h"

namespace markstest {

struct SheetRow {
  QString code;
  int seq;
  QString mark;
  QString grade;
};

inline void WriteMarkSheet(const QString& path, const QString& title, const QList<SheetRow>& rows, int format) {
  MemDataset t;
  t.AddField(QStringLiteral("TITLE"), FieldType::String, 20);
  t.AddField(QStringLiteral("SEQNO"), FieldType::Integer);
  t.AddField(QStringLiteral("CODE"), FieldType::String, 10);
  t.AddField(QStringLiteral("NAME"), FieldType::String, 70);
  t.AddField(QStringLiteral("CNAME"), FieldType::String, 12);
  t.AddField(QStringLiteral("SEX"), FieldType::String, 1);
  t.AddField(QStringLiteral("Mark"), FieldType::String, 5);
  t.AddField(QStringLiteral("GRADE"), FieldType::String, 1);
  t.AddField(QStringLiteral("MARKS"), FieldType::Float);
  t.AddField(QStringLiteral("GRED"), FieldType::String, 1);
  t.CreateDataSet();
  for (const SheetRow& r : rows)
    t.AppendRecord({title, r.seq, r.code, QStringLiteral("Tan \"Ah\" Kow, ") + r.code, QString::fromUtf8("陈大文"),
                    QStringLiteral("M"), r.mark, r.grade, QVariant(), QVariant()});
  ExportDataSet(t, path, format, false, true);
}

// A worksheet of a hand-made workbook: its rows of cells, each a number (written as one), a text
// (an inline string), "=..." (a formula without its result) or empty (no cell).
struct BookSheet {
  QString name;
  bool hidden = false;
  QList<QStringList> rows;
};

inline QByteArray Escaped(const QString& s) { return s.toHtmlEscaped().toUtf8(); }

inline QByteArray SheetXml(const BookSheet& sheet) {
  QByteArray x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet "
                 "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>";
  for (int r = 0; r < sheet.rows.size(); ++r) {
    x += "<row r=\"" + QByteArray::number(r + 1) + "\">";
    for (int c = 0; c < sheet.rows[r].size(); ++c) {
      const QString& v = sheet.rows[r][c];
      if (v.isEmpty()) continue;
      const QByteArray ref = QByteArray(1, char('A' + c)) + QByteArray::number(r + 1);
      bool number = false;
      v.toDouble(&number);
      if (v.startsWith(u'='))
        x += "<c r=\"" + ref + "\"><f>" + Escaped(v.mid(1)) + "</f></c>";
      else if (number)
        x += "<c r=\"" + ref + "\"><v>" + v.toUtf8() + "</v></c>";
      else
        x += "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t>" + Escaped(v) + "</t></is></c>";
    }
    x += "</row>";
  }
  return x + "</sheetData></worksheet>";
}

// Writes the sheets as an .xlsx package whose workbook opens on the sheet activeTab (from 0).
inline bool WriteBook(const QString& path, const QList<BookSheet>& sheets, int activeTab) {
  QByteArray book = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook "
                    "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                    "<bookViews><workbookView activeTab=\"" +
                    QByteArray::number(activeTab) + "\"/></bookViews><sheets>";
  QByteArray rels = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
                    "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
  QList<std::pair<QByteArray, QByteArray>> parts;
  for (int i = 0; i < sheets.size(); ++i) {
    const QByteArray n = QByteArray::number(i + 1);
    book += "<sheet name=\"" + Escaped(sheets[i].name) + "\" sheetId=\"" + n + "\"" +
            (sheets[i].hidden ? " state=\"hidden\"" : "") + " r:id=\"rId" + n + "\"/>";
    rels += "<Relationship Id=\"rId" + n +
            "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
            "Target=\"worksheets/sheet" + n + ".xml\"/>";
    parts.append({"xl/worksheets/sheet" + n + ".xml", SheetXml(sheets[i])});
  }
  parts.append({"xl/workbook.xml", book + "</sheets></workbook>"});
  parts.append({"xl/_rels/workbook.xml.rels", rels + "</Relationships>"});
  int err = 0;
  zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  if (!z) return false;
  for (const auto& [name, data] : parts) {
    void* copy = std::malloc(size_t(data.size()));
    std::memcpy(copy, data.constData(), size_t(data.size()));
    zip_source_t* src = zip_source_buffer(z, copy, zip_uint64_t(data.size()), 1);
    if (!src || zip_file_add(z, name.constData(), src, ZIP_FL_ENC_UTF_8) < 0) {
      zip_source_free(src);
      zip_discard(z);
      return false;
    }
  }
  return zip_close(z) == 0;
}

}  // namespace markstest
