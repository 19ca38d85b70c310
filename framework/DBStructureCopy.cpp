// Carrying the rows of a backup copy into the restructured table: the plan of each column (what
// the server can convert and check in bulk), the bulk and the row-by-row copy, and the log of the
// values the new structure cannot hold.
#include "General.h"
#include <QSqlQuery>
#include <algorithm>

#include "DBStructureInternal.h"
#include "DBStructureRecovery.h"
#include "DBStructureUi.h"
#include "platform/db/Connection.h"

using namespace dbstructure;

namespace dbstructure {

QString ValueText(const QVariant& v) {
  switch (v.typeId()) {
    case QMetaType::QDate: return DateToStr(v.toDate());
    case QMetaType::QDateTime: return DateTimeToStr(v.toDateTime());
    case QMetaType::QTime: return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::Double: return FloatToStrGeneral(v.toDouble());
    case QMetaType::QByteArray: return QString::fromUtf8(v.toByteArray());
    default: return v.toString();
  }
}


}  // namespace dbstructure

namespace {

// Carrying the rows of the backup copy into the new table

// How one column travels from the backup into the new table. `Expr` reads the backup's value as
// the new column takes it; `LossWhere`, when set, finds the rows whose value cannot be carried
// over unchanged (`Expr` then gives NULL, or the rounded number). An unchecked conversion is one
// the server cannot test in bulk; the table is then copied row by row.
struct TColumnCopy {
  QString Name;  // as the new definition writes it
  QString Expr;
  QString LossWhere;
  QString Problem;  // the report's words for a lost value
  bool Rounds = false;  // a number with a fraction: the new column holds it rounded
  bool Unchecked = false;
};

bool IsNumberFamily(TTypeFamily f) { return f == TTypeFamily::Small || f == TTypeFamily::Integer || f == TTypeFamily::Float; }

TColumnCopy PlanColumn(const TFieldDef& of, const TFieldDef& nf) {
  TColumnCopy c;
  c.Name = nf.Name;
  c.Expr = of.Name;
  const QString col = of.Name;
  const TTypeFamily from = TypeFamily(of.DataType), to = TypeFamily(nf.DataType);
  if (to == TTypeFamily::Text) {
    const int n = nf.Size;
    if (from == TTypeFamily::TextBlob) {
      // Firebird does not put a memo into a text column by itself.
      c.LossWhere = QStringLiteral("CHAR_LENGTH(%1) > %2").arg(col).arg(n);
      c.Expr = QStringLiteral("CASE WHEN CHAR_LENGTH(%1) <= %2 THEN CAST(%1 AS VARCHAR(%2)) END").arg(col).arg(n);
      c.Problem = QStringLiteral("longer than %1 characters; left empty").arg(n);
    } else if (from == TTypeFamily::Text) {
      if (of.Size > n || of.DataType == FieldType::FixedChar) {
        const QString v = of.DataType == FieldType::FixedChar ? QStringLiteral("TRIM(TRAILING FROM %1)").arg(col) : col;
        if (of.Size > n) {
          c.LossWhere = QStringLiteral("CHAR_LENGTH(%1) > %2").arg(v).arg(n);
          c.Expr = QStringLiteral("CASE WHEN CHAR_LENGTH(%1) <= %2 THEN %1 END").arg(v).arg(n);
          c.Problem = QStringLiteral("longer than %1 characters; left empty").arg(n);
        }
      }
    } else {
      c.Unchecked = true;  // numbers and dates become text the way the program writes them
    }
    return c;
  }
  if (to == TTypeFamily::TextBlob || to == TTypeFamily::BinaryBlob) {
    if (from != TTypeFamily::Text && from != TTypeFamily::TextBlob && from != TTypeFamily::BinaryBlob) c.Unchecked = true;
    return c;
  }
  if (to == TTypeFamily::Small || to == TTypeFamily::Integer) {
    if (!IsNumberFamily(from)) {
      c.Unchecked = true;
      return c;
    }
    const qint64 lo = to == TTypeFamily::Small ? -32768 : -2147483648LL;
    const qint64 hi = to == TTypeFamily::Small ? 32767 : 2147483647LL;
    const bool narrower = from == TTypeFamily::Float || (from == TTypeFamily::Integer && to == TTypeFamily::Small);
    if (!narrower) return c;
    const QString range = QStringLiteral("%1 BETWEEN %2 AND %3").arg(col).arg(lo).arg(hi);
    if (from == TTypeFamily::Float) {
      c.LossWhere = QStringLiteral("(NOT (%1) OR %2 <> ROUND(%2))").arg(range, col);
      c.Expr = QStringLiteral("CASE WHEN %1 THEN ROUND(%2) END").arg(range, col);
      c.Rounds = true;
    } else {
      c.LossWhere = QStringLiteral("NOT (%1)").arg(range);
      c.Expr = QStringLiteral("CASE WHEN %1 THEN %2 END").arg(range, col);
    }
    c.Problem = QStringLiteral("out of range; left empty");
    return c;
  }
  if (to == TTypeFamily::Float) {
    if (!IsNumberFamily(from)) c.Unchecked = true;
    return c;
  }
  if (to == TTypeFamily::DateTime) {
    if (from != TTypeFamily::DateTime) {
      c.Unchecked = true;
    } else if (nf.DataType == FieldType::Date && of.DataType != FieldType::Date) {
      c.LossWhere = QStringLiteral("CAST(%1 AS TIME) <> TIME '00:00:00'").arg(col);
      c.Expr = QStringLiteral("CAST(%1 AS DATE)").arg(col);
      c.Problem = QStringLiteral("time of day dropped");
    }
    return c;
  }
  if (of.DataType != nf.DataType) c.Unchecked = true;
  return c;
}

// The columns a copy from the backup into the live table carries: the old columns the new
// definition also has, written as the new definition writes them.
std::vector<TColumnCopy> PlanCopy(const TDBStructure& newDef, const TDBStructure& oldDef) {
  std::vector<TColumnCopy> out;
  for (const TFieldDef& of : oldDef.FieldDefs) {
    const int i = newDef.FieldIndex(of.Name);
    if (i >= 0) out.push_back(PlanColumn(of, newDef.FieldDefs[std::size_t(i)]));
  }
  return out;
}


void EnsureLogTable(DbConnection& c) {
  if (TableExists(c, kLogTable)) return;
  c.ExecuteNonQuery(QStringLiteral(
      "CREATE TABLE RestructureLog (LOGTIME TIMESTAMP, TABLENAME VARCHAR(31), BACKUPTABLE VARCHAR(35), "
      "COLUMNNAME VARCHAR(31), ROWKEY VARCHAR(250), OLDVALUE BLOB SUB_TYPE 1, NEWVALUE VARCHAR(40), "
      "PROBLEM VARCHAR(200))"));
}

// The SQL text that names a row of the backup: its key values joined by "/".
QString KeyExpr(const TDBStructure& newDef, const TDBStructure& oldDef) {
  QStringList parts;
  for (const QString& k : newDef.KeyFields())
    if (oldDef.FieldIndex(k) >= 0) parts << QStringLiteral("COALESCE(CAST(%1 AS VARCHAR(60)), '')").arg(k.toUpper());
  return parts.isEmpty() ? QStringLiteral("CAST(NULL AS VARCHAR(250))") : QStringLiteral("SUBSTRING(") + parts.join(QStringLiteral(" || '/' || ")) + QStringLiteral(" FROM 1 FOR 250)");
}

void LogLoss(DbConnection& c, const QString& table, const QString& column, const QString& rowKey, const QString& oldValue,
             const QString& newValue, const QString& problem) {
  c.ExecuteNonQuery(QStringLiteral("INSERT INTO RestructureLog (LOGTIME, TABLENAME, BACKUPTABLE, COLUMNNAME, ROWKEY, "
                                   "OLDVALUE, NEWVALUE, PROBLEM) VALUES (CURRENT_TIMESTAMP, ?, ?, ?, ?, ?, ?, ?)"),
                    {table, BackupTableName(table), column, rowKey.left(250), oldValue,
                     newValue.isNull() ? QVariant() : QVariant(newValue.left(40)), problem.left(200)});
}

constexpr int kReportExamples = 20;  // per column, in the message; the log table has them all

// Copies the rows of the backup into the live table one by one, converting each value through
// its text; a value that cannot be converted is left empty and reported. One transaction.
void CopyRowByRow(DbConnection& c, const TDBStructure& newDef, const std::vector<TColumnCopy>& plan, const QString& bk,
                  const TRestructureOptions& opt) {
  const qint64 total = CountRows(c, bk);
  const QStringList keys = newDef.KeyFields();
  QStringList cols;
  for (const TColumnCopy& p : plan) cols << p.Name;
  EnsureLogTable(c);
  TransactionGuard guard(c);
  QSqlQuery src = c.Execute(QStringLiteral("SELECT ") + cols.join(u',') + QStringLiteral(" FROM ") + bk);
  qint64 row = 0;
  while (src.next()) {
    ++row;
    if (opt.Progress && total > 0) opt.Progress(int(row * 100 / total));
    QStringList names;
    QVariantList values;
    QStringList keyText;
    for (int i = 0; i < cols.size(); ++i)
      if (keys.contains(cols[i], Qt::CaseInsensitive)) keyText << ValueText(src.value(i));
    const QString rowName = keyText.isEmpty() ? QStringLiteral("row %1").arg(row)
                                              : QStringLiteral("row %1 (%2)").arg(row).arg(keyText.join(u'/'));
    for (int i = 0; i < cols.size(); ++i) {
      const QVariant v = src.value(i);
      if (v.isNull()) continue;
      const TFieldDef& f = newDef.FieldDefs[std::size_t(newDef.FieldIndex(cols[i]))];
      if (IsBlobType(f.DataType)) {
        names << cols[i];
        values << v;
        continue;
      }
      const QString text = ValueText(v);
      try {
        if (IsTextType(f.DataType) && f.Size > 0 && text.size() > f.Size)
          throw EConvertError(QStringLiteral("longer than %1 characters").arg(f.Size));
        QVariant converted = TextToVariant(text, f.DataType);
        names << cols[i];
        values << converted;
      } catch (const EQuorvelError& e) {
        ++opt.Report->Count;
        LogLoss(c, newDef.TableName, f.Name, keyText.join(u'/'), text, QString(), e.Message() + QStringLiteral("; left empty"));
        if (opt.Report->Lines.size() < kReportExamples * 5)
          opt.Report->Add(newDef.TableName, QStringLiteral("%1: %2 value '%3' not converted (%4)")
                                                .arg(rowName, f.Name, text, e.Message()));
      }
    }
    QStringList marks;
    for (int i = 0; i < names.size(); ++i) marks << QStringLiteral("?");
    c.ExecuteNonQuery(QStringLiteral("INSERT INTO ") + newDef.TableName + u'(' + names.join(u',') +
                          QStringLiteral(") VALUES (") + marks.join(u',') + u')',
                      values);
    if (row == total / 2 && opt.StepHook) opt.StepHook(QStringLiteral("copying"));
  }
  guard.Commit();
}

// The values of the backup that the bulk copy cannot carry over unchanged: logged (in the
// copy's transaction) and counted, with a few examples per column for the message.
void LogBulkLosses(DbConnection& c, const TDBStructure& newDef, const TDBStructure& oldDef,
                   const std::vector<TColumnCopy>& plan, const QString& bk, TRestructureReport& report) {
  const QString key = KeyExpr(newDef, oldDef);
  for (const TColumnCopy& p : plan) {
    if (p.LossWhere.isEmpty()) continue;
    const TFieldDef& of = oldDef.FieldDefs[std::size_t(oldDef.FieldIndex(p.Name))];
    // Numbers of the float family as the program writes them: "12.5", not "12.50000000000000".
    auto numText = [](const QString& e) {
      const QString t = QStringLiteral("CAST(%1 AS VARCHAR(40))").arg(e);
      return QStringLiteral("CASE WHEN POSITION('.' IN %1) > 0 AND POSITION('e' IN LOWER(%1)) = 0 "
                            "THEN TRIM(TRAILING '.' FROM TRIM(TRAILING '0' FROM %1)) ELSE %1 END")
          .arg(t);
    };
    const QString oldCol = TypeFamily(of.DataType) == TTypeFamily::Float ? numText(of.Name) : of.Name;
    // A rounded number says what it became; anything else was left empty.
    const QString newValue = p.Rounds ? numText(p.Expr) : QStringLiteral("CAST(NULL AS VARCHAR(40))");
    const QString problem =
        p.Rounds ? QStringLiteral("CASE WHEN %1 IS NULL THEN 'out of range; left empty' ELSE 'rounded to ' || %2 END")
                       .arg(p.Expr, numText(p.Expr))
                 : u'\'' + p.Problem + u'\'';
    const int n = c.ExecuteNonQuery(
        QStringLiteral("INSERT INTO RestructureLog (LOGTIME, TABLENAME, BACKUPTABLE, COLUMNNAME, ROWKEY, OLDVALUE, NEWVALUE, "
                       "PROBLEM) SELECT CURRENT_TIMESTAMP, ?, ?, ?, %1, %2, %3, %4 FROM %5 WHERE %6")
            .arg(key, oldCol, newValue, problem, bk, p.LossWhere),
        {newDef.TableName, bk, p.Name});
    if (n <= 0) continue;
    report.Count += n;
    QSqlQuery q = c.Execute(QStringLiteral("SELECT FIRST %1 ROWKEY, CAST(SUBSTRING(OLDVALUE FROM 1 FOR 60) AS VARCHAR(60)), PROBLEM "
                                           "FROM RestructureLog WHERE TABLENAME = ? AND COLUMNNAME = ? ORDER BY LOGTIME DESC")
                                .arg(kReportExamples),
                            {newDef.TableName, p.Name});
    while (q.next())
      report.Add(newDef.TableName, QStringLiteral("row (%1): %2 value '%3' %4")
                                       .arg(q.value(0).toString(), p.Name, q.value(1).toString(), q.value(2).toString()));
    if (n > kReportExamples)
      report.Add(newDef.TableName, QStringLiteral("%1 more values of %2").arg(n - kReportExamples).arg(p.Name));
  }
}

bool HasLosses(const std::vector<TColumnCopy>& plan) {
  return std::any_of(plan.begin(), plan.end(), [](const TColumnCopy& p) { return !p.LossWhere.isEmpty(); });
}
bool NeedsRowByRow(const std::vector<TColumnCopy>& plan) {
  return std::any_of(plan.begin(), plan.end(), [](const TColumnCopy& p) { return p.Unchecked; });
}

// A value the new structure cannot hold in a column that may not be empty stops the
// restructure before the table is touched.
}  // namespace

namespace dbstructure {

void CheckRequiredColumns(DbConnection& c, const TDBStructure& newDef, const TDBStructure& oldDef, const QString& bk) {
  const std::vector<TColumnCopy> plan = PlanCopy(newDef, oldDef);
  const QStringList keys = newDef.KeyFields();
  for (const TColumnCopy& p : plan) {
    if (p.LossWhere.isEmpty() || p.Rounds) continue;
    const TFieldDef& nf = newDef.FieldDefs[std::size_t(newDef.FieldIndex(p.Name))];
    if (!nf.Required && !keys.contains(nf.Name, Qt::CaseInsensitive)) continue;
    const QString col = oldDef.FieldDefs[std::size_t(oldDef.FieldIndex(p.Name))].Name;
    QSqlQuery q = c.Execute(QStringLiteral("SELECT FIRST 1 CAST(SUBSTRING(%1 FROM 1 FOR 60) AS VARCHAR(60)) FROM %2 WHERE %3")
                                .arg(col, bk, p.LossWhere));
    if (q.next())
      throw EQuorvelError(QStringLiteral("Column %1 may not be empty, and its value '%2' is %3.")
                              .arg(nf.Name, q.value(0).toString(), p.Problem.section(u';', 0, 0)));
  }
}

// Carries the rows of the backup into the (empty) live table: in bulk, with every value the new
// structure cannot hold logged, or row by row (the "-C" switch, or a conversion the bulk copy
// cannot test). The copy and its log commit together.
void CopyBack(DbConnection& c, const TDBStructure& newDef, const TDBStructure& oldDef, const QString& bk,
              const TRestructureOptions& opt) {
  const std::vector<TColumnCopy> plan = PlanCopy(newDef, oldDef);
  if (plan.empty()) return;
  TRestructureReport local;
  TRestructureOptions o = opt;
  if (!o.Report) o.Report = &local;
  if (opt.RowByRow || NeedsRowByRow(plan)) {
    CopyRowByRow(c, newDef, plan, bk, o);
    return;
  }
  if (HasLosses(plan)) EnsureLogTable(c);
  QStringList cols, exprs;
  for (const TColumnCopy& p : plan) {
    cols << p.Name;
    exprs << p.Expr;
  }
  TransactionGuard guard(c);
  c.ExecuteNonQuery(QStringLiteral("INSERT INTO ") + newDef.TableName + u'(' + cols.join(u',') + QStringLiteral(") SELECT ") +
                    exprs.join(u',') + QStringLiteral(" FROM ") + bk);
  LogBulkLosses(c, newDef, oldDef, plan, bk, *o.Report);
  if (opt.StepHook) opt.StepHook(QStringLiteral("copying"));
  guard.Commit();
}

}  // namespace dbstructure
