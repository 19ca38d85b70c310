#pragma once
// Rows for the ID-change tests: one row of a schema table whose given column holds a person's
// code, its key and required columns filled with values of their own (never "S", so a row is
// never a student's book loan by chance), and counts of the rows a column holds a code in.
#include <QDate>
#include <QDateTime>
#include <QMap>
#include <QStringList>
#include <QVariant>

#include "framework/kvSchema.h"
#include "platform/db/Connection.h"

namespace updidtest {

struct TColumn {
  QString Table;
  QString Column;
};

inline QVariant FillValue(const TSchemaField& f, int n) {
  switch (f.Type) {
    case FieldType::String: {
      QString s = QStringLiteral("K%1").arg(n);
      return f.Size > 0 && s.size() > f.Size ? s.right(f.Size) : s;
    }
    case FieldType::Date:
      return QDate(2020, 1, 1).addDays(n);
    case FieldType::Time:
    case FieldType::DateTime:
      return QDateTime(QDate(2020, 1, 1), QTime(8, 0)).addSecs(qint64(n) * 60);
    case FieldType::Memo:
      return QStringLiteral("x");
    default:
      return n;
  }
}

// Inserts a row of table whose column holds id; `values` sets further columns. Key and required
// columns get values of their own (n makes them differ between rows).
inline void SeedRow(DbConnection& db, const QString& table, const QString& column, const QString& id,
                    const QMap<QString, QVariant>& values = {}) {
  static int n = 0;
  ++n;
  const TSchemaTable* t = FindSchemaTable(table);
  if (!t) throw EQuorvelError(QStringLiteral("no table ") + table);
  const QStringList key = QString::fromLatin1(t->Key).toUpper().split(QLatin1Char(';'), Qt::SkipEmptyParts);
  QStringList cols;
  QVariantList params;
  QMap<QString, QVariant> given;
  for (auto it = values.begin(); it != values.end(); ++it) given.insert(it.key().toUpper(), it.value());
  given.insert(column.toUpper(), id);
  for (const TSchemaField& f : t->Fields) {
    const QString name = QString::fromLatin1(f.Name).toUpper();
    if (given.contains(name)) {
      cols << name;
      params << given.value(name);
    } else if (key.contains(name) || f.Required) {
      cols << name;
      params << FillValue(f, n);
    }
  }
  QStringList marks;
  for (int i = 0; i < cols.size(); ++i) marks << QStringLiteral("?");
  db.ExecuteNonQuery(QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + cols.join(QLatin1Char(',')) +
                         QStringLiteral(") VALUES (") + marks.join(QLatin1Char(',')) + QLatin1Char(')'),
                     params);
}

inline int Count(DbConnection& db, const TColumn& c, const QString& id) {
  return db.Scalar(QStringLiteral("SELECT COUNT(*) FROM ") + c.Table + QStringLiteral(" WHERE ") + c.Column +
                       QStringLiteral(" = ?"),
                   {id})
      .toInt();
}

}  // namespace updidtest
