#pragma once
// A mark sheet file as the mark sheet export writes it (its columns, through the program's own
// exporter): format 2 a CSV file, 3 a workbook.
#include <QList>
#include <QString>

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

}  // namespace markstest
