#include "DBStructure.h"

#include "Dialogs.h"

#include <QApplication>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QMessageBox>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>

#include "General.h"
#include "platform/db/Connection.h"

namespace {

const QString kPendingMark = QStringLiteral("Quorvel restructure pending");
const QString kCompleteMark = QStringLiteral("Quorvel restructure complete");

// Splits a field list ("A;B", "A, B") into names.
QStringList SplitFields(const QString& fields) {
  QString s = fields;
  s.replace(u';', u',');
  static const QRegularExpression sep(QStringLiteral("[,\\s]+"));
  return s.split(sep, Qt::SkipEmptyParts);
}

bool IsBlobType(FieldType t) {
  return t == FieldType::Memo || t == FieldType::FmtMemo || t == FieldType::Blob || t == FieldType::Graphic;
}

// A name the database accepts for a new object: names Firebird made up itself are not reused.
bool UsablePhysicalName(const QString& n) { return !n.isEmpty() && !n.startsWith(QStringLiteral("RDB$")); }

QString Trimmed(const QVariant& v) { return v.toString().trimmed(); }

FieldType TypeFromSystemTables(int type, int subType, int scale) {
  switch (type) {
    case 7: return scale < 0 ? FieldType::BCD : FieldType::Smallint;
    case 8: return scale < 0 ? FieldType::BCD : FieldType::Integer;
    case 16: return scale < 0 ? FieldType::FMTBcd : FieldType::Largeint;
    case 10:
    case 11:
    case 27: return FieldType::Float;
    case 12: return FieldType::Date;
    case 13: return FieldType::Time;
    case 35: return FieldType::DateTime;
    case 14: return FieldType::FixedChar;
    case 37: return FieldType::String;
    case 23: return FieldType::Boolean;
    case 261: return subType == 1 ? FieldType::Memo : FieldType::Blob;
    default: return FieldType::Unknown;
  }
}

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

[[noreturn]] void RaiseRestructureError(const QString& table, const QString& reason) {
  throw EDatabaseError(QStringLiteral("Unable to Restructure Table : ") + table + QStringLiteral("\n\n") + reason);
}

QString ErrorText(const std::exception& e) {
  if (auto* q = dynamic_cast<const EQuorvelError*>(&e)) return q->Message();
  return QString::fromLocal8Bit(e.what());
}

void MarkBackup(DbConnection& c, const QString& bk, const QString& mark) {
  c.ExecuteNonQuery(QStringLiteral("COMMENT ON TABLE ") + bk + QStringLiteral(" IS '") + mark + u'\'');
}

// ---------------------------------------------------------------------------------------------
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

const QString kLogTable = QStringLiteral("RestructureLog");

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
void CheckRequiredColumns(DbConnection& c, const TDBStructure& newDef, const TDBStructure& oldDef,
                          const std::vector<TColumnCopy>& plan, const QString& bk) {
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

void DropTableIfExists(DbConnection& c, const QString& name) {
  if (TableExists(c, name)) c.ExecuteNonQuery(QStringLiteral("DROP TABLE ") + name);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TDBStructure

TDBStructure::TDBStructure(const QString& tableName) : TableName(tableName) {}

void TDBStructure::AddField(const QString& name, FieldType type, int size, bool required) {
  FieldDefs.push_back(TFieldDef{name.toUpper(), type, size, required});
}

void TDBStructure::AddIndex(const QString& name, const QString& fields, int options) {
  IndexDefs.push_back(TIndexDef{name.toUpper(), fields, options, {}});
}

int TDBStructure::FieldIndex(const QString& name) const {
  for (std::size_t i = 0; i < FieldDefs.size(); ++i)
    if (FieldDefs[i].Name.compare(name, Qt::CaseInsensitive) == 0) return int(i);
  return -1;
}

const TIndexDef* TDBStructure::PrimaryKey() const {
  for (const TIndexDef& ix : IndexDefs)
    if (ix.IsPrimary()) return &ix;
  return nullptr;
}

QStringList TDBStructure::KeyFields() const {
  const TIndexDef* pk = PrimaryKey();
  return pk ? SplitFields(pk->Fields) : QStringList();
}

QString TDBStructure::ConstraintName() const {
  const TIndexDef* pk = PrimaryKey();
  if (pk && UsablePhysicalName(pk->PhysicalName)) return pk->PhysicalName;
  return (QStringLiteral("PK_") + TableName).left(20);
}

QString TDBStructure::IndexName(const TIndexDef& index) const {
  if (UsablePhysicalName(index.PhysicalName)) return index.PhysicalName;
  return (TableName + index.Name.toUpper()).left(20);
}

QString TDBStructure::SQLType(FieldType type) {
  switch (type) {
    case FieldType::String:
    case FieldType::WideString: return QStringLiteral("VarChar");
    case FieldType::FixedChar: return QStringLiteral("Char");
    case FieldType::Smallint:
    case FieldType::Boolean: return QStringLiteral("SmallInt");
    case FieldType::Integer:
    case FieldType::AutoInc:
    case FieldType::Largeint: return QStringLiteral("Integer");
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::BCD: return QStringLiteral("Double Precision");
    case FieldType::Date: return QStringLiteral("Date");
    case FieldType::Time:
    case FieldType::DateTime: return QStringLiteral("TimeStamp");
    case FieldType::Memo:
    case FieldType::FmtMemo: return QStringLiteral("BLOB SUB_TYPE 1");
    case FieldType::Blob:
    case FieldType::Graphic: return QStringLiteral("BLOB");
    default: return {};
  }
}

bool TDBStructure::HasSizeClause(FieldType type) {
  return type == FieldType::String || type == FieldType::FixedChar || type == FieldType::WideString;
}

bool TDBStructure::HasDefaultZero(FieldType type) {
  switch (type) {
    case FieldType::Smallint:
    case FieldType::Boolean:
    case FieldType::Integer:
    case FieldType::AutoInc:
    case FieldType::Largeint:
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::BCD:
    case FieldType::FMTBcd: return true;
    default: return false;
  }
}

QString TDBStructure::CreateTableSQL() const {
  const QStringList keys = KeyFields();
  QString sql = QStringLiteral("CREATE TABLE ") + TableName + u'(';
  for (const TFieldDef& f : FieldDefs) {
    sql += f.Name + u' ' + SQLType(f.DataType);
    if (HasSizeClause(f.DataType)) sql += u'(' + QString::number(f.Size) + u')';
    if (HasDefaultZero(f.DataType)) sql += QStringLiteral(" DEFAULT 0");
    if (f.Required || keys.contains(f.Name, Qt::CaseInsensitive)) sql += QStringLiteral(" NOT NULL");
    sql += u',';
  }
  if (PrimaryKey()) {
    sql += QStringLiteral("CONSTRAINT ") + ConstraintName() + QStringLiteral(" PRIMARY KEY (") + keys.join(u',') +
           QStringLiteral("))");
  } else if (sql.endsWith(u',')) {
    sql[sql.size() - 1] = u')';
  } else {
    sql += u')';
  }
  return sql;
}

QString TDBStructure::CreateIndexSQL(const TIndexDef& index) const {
  // Firebird orders a whole index one way: "CREATE DESCENDING INDEX", not DESC per column.
  QString fields = index.Fields;
  fields.replace(u';', u',');
  return QStringLiteral("CREATE ") + ((index.Options & ixUnique) ? QStringLiteral("UNIQUE ") : QString()) +
         ((index.Options & ixDescending) ? QStringLiteral("DESCENDING ") : QString()) + QStringLiteral("INDEX ") +
         IndexName(index) + QStringLiteral(" ON ") + TableName + u'(' + fields + u')';
}

QString TDBStructure::DropIndexSQL(const TIndexDef& index) const {
  if (index.IsPrimary()) return QStringLiteral("ALTER TABLE ") + TableName + QStringLiteral(" DROP CONSTRAINT ") + ConstraintName();
  return QStringLiteral("DROP INDEX ") + IndexName(index);
}

QString TDBStructure::AddPrimaryKeySQL(const TIndexDef& index) const {
  QString fields = index.Fields;
  fields.replace(u';', u',');
  return QStringLiteral("ALTER TABLE ") + TableName + QStringLiteral(" ADD CONSTRAINT ") + ConstraintName() +
         QStringLiteral(" PRIMARY KEY (") + fields + u')';
}

TTypeFamily TypeFamily(FieldType type) {
  switch (type) {
    case FieldType::String:
    case FieldType::FixedChar:
    case FieldType::WideString: return TTypeFamily::Text;
    case FieldType::Smallint:
    case FieldType::Boolean: return TTypeFamily::Small;
    case FieldType::Integer:
    case FieldType::AutoInc:
    case FieldType::Largeint: return TTypeFamily::Integer;
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::BCD:
    case FieldType::FMTBcd: return TTypeFamily::Float;
    case FieldType::Date:
    case FieldType::Time:
    case FieldType::DateTime: return TTypeFamily::DateTime;
    case FieldType::Memo:
    case FieldType::FmtMemo: return TTypeFamily::TextBlob;
    case FieldType::Blob:
    case FieldType::Graphic: return TTypeFamily::BinaryBlob;
    default: return TTypeFamily::Other;
  }
}

// ---------------------------------------------------------------------------------------------
// TDBTableList

TDBStructure& TDBTableList::Add(std::unique_ptr<TDBStructure> def) {
  items_.push_back(std::move(def));
  return *items_.back();
}

TDBStructure& TDBTableList::Add(const QString& tableName) { return Add(std::make_unique<TDBStructure>(tableName)); }

int TDBTableList::IndexOf(const QString& tableName) const {
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (items_[i]->TableName.compare(tableName, Qt::CaseInsensitive) == 0) return int(i);
  return -1;
}

TDBStructure* TDBTableList::Find(const QString& tableName) {
  const int i = IndexOf(tableName);
  return i < 0 ? nullptr : items_[std::size_t(i)].get();
}

const TDBStructure* TDBTableList::Find(const QString& tableName) const {
  const int i = IndexOf(tableName);
  return i < 0 ? nullptr : items_[std::size_t(i)].get();
}

QStringList TDBTableList::Names() const {
  QStringList n;
  for (const auto& d : items_) n << d->TableName;
  return n;
}

void TDBTableList::SortByName() {
  std::stable_sort(items_.begin(), items_.end(), [](const auto& a, const auto& b) {
    return a->TableName.compare(b->TableName, Qt::CaseInsensitive) < 0;
  });
}

void TDBTableList::LoadFromDatabase(DbConnection& connection, const std::function<void(const QString&, int)>& progress) {
  Clear();
  QHash<QString, TDBStructure*> byName;
  {
    QSqlQuery q = connection.Execute(QStringLiteral(
        "SELECT r.RDB$RELATION_NAME FROM RDB$RELATIONS r "
        "WHERE COALESCE(r.RDB$SYSTEM_FLAG, 0) = 0 AND r.RDB$VIEW_BLR IS NULL ORDER BY r.RDB$RELATION_NAME"));
    while (q.next()) {
      const QString name = Trimmed(q.value(0));
      byName.insert(name, &Add(name));
    }
  }
  {
    QSqlQuery q = connection.Execute(QStringLiteral(
        "SELECT rf.RDB$RELATION_NAME, rf.RDB$FIELD_NAME, f.RDB$FIELD_TYPE, f.RDB$FIELD_SUB_TYPE, "
        "f.RDB$FIELD_SCALE, f.RDB$CHARACTER_LENGTH, f.RDB$FIELD_LENGTH, "
        "COALESCE(rf.RDB$NULL_FLAG, f.RDB$NULL_FLAG, 0) "
        "FROM RDB$RELATION_FIELDS rf JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE "
        "JOIN RDB$RELATIONS r ON r.RDB$RELATION_NAME = rf.RDB$RELATION_NAME "
        "WHERE COALESCE(r.RDB$SYSTEM_FLAG, 0) = 0 AND r.RDB$VIEW_BLR IS NULL "
        "ORDER BY rf.RDB$RELATION_NAME, rf.RDB$FIELD_POSITION"));
    while (q.next()) {
      TDBStructure* def = byName.value(Trimmed(q.value(0)));
      if (!def) continue;
      const QString field = Trimmed(q.value(1));
      if (field == u"DB_KEY") continue;
      const FieldType type = TypeFromSystemTables(q.value(2).toInt(), q.value(3).toInt(), q.value(4).toInt());
      int size = 0;
      if (TDBStructure::HasSizeClause(type)) size = q.value(5).isNull() ? q.value(6).toInt() : q.value(5).toInt();
      def->FieldDefs.push_back(TFieldDef{field, type, size, q.value(7).toInt() == 1});
    }
  }
  {
    // Indexes with their segments, and the constraint each one serves.
    QSqlQuery q = connection.Execute(QStringLiteral(
        "SELECT i.RDB$RELATION_NAME, i.RDB$INDEX_NAME, COALESCE(i.RDB$UNIQUE_FLAG, 0), "
        "COALESCE(i.RDB$INDEX_TYPE, 0), s.RDB$FIELD_NAME, rc.RDB$CONSTRAINT_TYPE, rc.RDB$CONSTRAINT_NAME "
        "FROM RDB$INDICES i JOIN RDB$INDEX_SEGMENTS s ON s.RDB$INDEX_NAME = i.RDB$INDEX_NAME "
        "LEFT JOIN RDB$RELATION_CONSTRAINTS rc ON rc.RDB$INDEX_NAME = i.RDB$INDEX_NAME "
        "WHERE COALESCE(i.RDB$SYSTEM_FLAG, 0) = 0 "
        "ORDER BY i.RDB$RELATION_NAME, i.RDB$INDEX_ID, s.RDB$FIELD_POSITION"));
    TDBStructure* def = nullptr;
    QString currentIndex;
    while (q.next()) {
      TDBStructure* d = byName.value(Trimmed(q.value(0)));
      if (!d) continue;
      const QString indexName = Trimmed(q.value(1));
      const QString field = Trimmed(q.value(4));
      if (d != def || indexName != currentIndex) {
        def = d;
        currentIndex = indexName;
        const QString ctype = Trimmed(q.value(5));
        TIndexDef ix;
        if (ctype == u"PRIMARY KEY") {
          ix.Options = ixPrimary;
          ix.PhysicalName = Trimmed(q.value(6));
        } else {
          ix.PhysicalName = indexName;
          ix.Name = indexName.startsWith(def->TableName.toUpper()) ? indexName.mid(def->TableName.size()) : indexName;
          if (q.value(2).toInt() == 1) ix.Options |= ixUnique;
        }
        if (q.value(3).toInt() == 1) ix.Options |= ixDescending;
        ix.Fields = field;
        def->IndexDefs.push_back(ix);
      } else {
        def->IndexDefs.back().Fields += u';' + field;
      }
    }
  }
  if (progress) {
    const int total = Count();
    for (int i = 0; i < total; ++i) progress(Items(i).TableName, int((i + 1) * 100 / total));
  }
}

// ---------------------------------------------------------------------------------------------
// Operations

bool TableExists(DbConnection& connection, const QString& tableName) {
  return !connection
              .Scalar(QStringLiteral("SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
                                     "AND RDB$RELATION_NAME = ?"),
                      {tableName.toUpper()})
              .isNull();
}

qint64 CountRows(DbConnection& connection, const QString& tableName) {
  return connection.Scalar(QStringLiteral("SELECT Count(*) As Cnt FROM ") + tableName).toLongLong();
}

void CreateTableFromStructure(const TDBStructure& def, DbConnection& connection) {
  if (TableExists(connection, def.TableName)) return;
  connection.ExecuteNonQuery(def.CreateTableSQL());
  for (const TIndexDef& ix : def.IndexDefs)
    if (!ix.IsPrimary()) connection.ExecuteNonQuery(def.CreateIndexSQL(ix));
}

bool RebuildTableIndexes(const TDBStructure& def, DbConnection& connection) {
  bool ok = true;
  for (const TIndexDef& ix : def.IndexDefs) {
    const QString drop = def.DropIndexSQL(ix);
    try {
      connection.ExecuteNonQuery(drop);
    } catch (const EDatabaseError&) {
      DbInformation(QStringLiteral("Error statement! \n") + drop);
    }
    try {
      connection.ExecuteNonQuery(ix.IsPrimary() ? def.AddPrimaryKeySQL(ix) : def.CreateIndexSQL(ix));
    } catch (const EDatabaseError&) {
      ok = false;
    }
  }
  return ok;
}

bool StructureDiffers(const TDBStructure& newDef, const TDBStructure& oldDef) {
  if (newDef.FieldDefs.size() != oldDef.FieldDefs.size()) return true;
  for (std::size_t i = 0; i < newDef.FieldDefs.size(); ++i) {
    const TFieldDef& n = newDef.FieldDefs[i];
    const TFieldDef& o = oldDef.FieldDefs[i];
    if (n.Name.compare(o.Name, Qt::CaseInsensitive) != 0) return true;
    const TTypeFamily fam = TypeFamily(o.DataType);
    const bool typesMatch = n.DataType == o.DataType || (fam != TTypeFamily::Other && fam == TypeFamily(n.DataType));
    if (!typesMatch) return true;
    if ((n.DataType == FieldType::String || n.DataType == FieldType::FixedChar) && n.Size != o.Size) return true;
  }
  return false;
}

namespace {
QString NormalizedFields(const QString& fields) { return SplitFields(fields.toUpper()).join(u';'); }
}  // namespace

std::vector<TIndexDef> MissingIndexes(const TDBStructure& newDef, const TDBStructure& oldDef) {
  std::vector<TIndexDef> out;
  constexpr int kCompared = ixUnique | ixDescending;
  for (const TIndexDef& ix : newDef.IndexDefs) {
    const QString fields = NormalizedFields(ix.Fields);
    const TIndexDef* found = nullptr;
    if (ix.IsPrimary()) {
      found = oldDef.PrimaryKey();
      if (found && NormalizedFields(found->Fields) == fields) continue;
    } else {
      const QString name = newDef.IndexName(ix).toUpper();
      for (const TIndexDef& o : oldDef.IndexDefs)
        if (!o.IsPrimary() && o.PhysicalName.toUpper() == name) found = &o;
      if (found && NormalizedFields(found->Fields) == fields && (found->Options & kCompared) == (ix.Options & kCompared))
        continue;
    }
    TIndexDef want = ix;
    // A differing one is dropped under the name the database knows it by.
    want.PhysicalName = found ? found->PhysicalName : QString();
    out.push_back(want);
  }
  return out;
}

QStringList CreateMissingIndexes(const TDBStructure& newDef, DbConnection& connection, const TDBStructure& oldDef) {
  QStringList failed;
  for (const TIndexDef& ix : MissingIndexes(newDef, oldDef)) {
    TIndexDef fresh = ix;
    fresh.PhysicalName.clear();
    try {
      if (!ix.PhysicalName.isEmpty()) {
        if (ix.IsPrimary())
          connection.ExecuteNonQuery(QStringLiteral("ALTER TABLE ") + newDef.TableName + QStringLiteral(" DROP CONSTRAINT ") +
                                     ix.PhysicalName);
        else
          connection.ExecuteNonQuery(QStringLiteral("DROP INDEX ") + ix.PhysicalName);
      }
      connection.ExecuteNonQuery(ix.IsPrimary() ? newDef.AddPrimaryKeySQL(fresh) : newDef.CreateIndexSQL(fresh));
    } catch (const EDatabaseError& e) {
      failed << QStringLiteral("%1: %2 could not be made (%3)")
                    .arg(newDef.TableName, ix.IsPrimary() ? QStringLiteral("the key") : newDef.IndexName(fresh), e.Message());
    }
  }
  return failed;
}

QString BackupTableName(const QString& tableName) { return QStringLiteral("bk_") + tableName; }

TBackupState BackupState(DbConnection& connection, const QString& tableName) {
  QSqlQuery q = connection.Execute(
      QStringLiteral("SELECT CAST(RDB$DESCRIPTION AS VARCHAR(200)) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = ?"),
      {BackupTableName(tableName).toUpper()});
  if (!q.next()) return TBackupState::None;
  return q.value(0).toString() == kPendingMark ? TBackupState::Pending : TBackupState::Complete;
}

void RestructureTable(const TDBStructure& newDef, DbConnection& connection, const TDBStructure& oldDef,
                      const TRestructureOptions& options) {
  const QString table = newDef.TableName;
  const QString bk = BackupTableName(table);
  auto step = [&](const char* name) {
    if (options.StepHook) options.StepHook(QString::fromLatin1(name));
  };

  // 1. The copy of the old rows; the live table is not touched until it holds every row.
  const TBackupState earlier = BackupState(connection, table);
  qint64 expected = 0;
  if (earlier == TBackupState::Pending)
    RaiseRestructureError(table, QStringLiteral("Table %1 holds the rows of an unfinished restructure.").arg(bk));
  try {
    if (earlier == TBackupState::Complete) connection.ExecuteNonQuery(QStringLiteral("DROP TABLE ") + bk);
    TDBStructure backup(bk);
    backup.FieldDefs = oldDef.FieldDefs;
    CreateTableFromStructure(backup, connection);
    MarkBackup(connection, bk, kPendingMark);
    QStringList oldCols;
    for (const TFieldDef& f : oldDef.FieldDefs) oldCols << f.Name;
    connection.ExecuteNonQuery(QStringLiteral("INSERT INTO ") + bk + QStringLiteral(" SELECT ") + oldCols.join(u',') +
                               QStringLiteral(" FROM ") + table);
    const qint64 live = CountRows(connection, table);
    const qint64 copied = CountRows(connection, bk);
    if (live != copied)
      throw EQuorvelError(QStringLiteral("The copy holds %1 of %2 rows.").arg(copied).arg(live));
    expected = copied;
    CheckRequiredColumns(connection, newDef, oldDef, PlanCopy(newDef, oldDef), bk);
  } catch (const std::exception& e) {
    const QString reason = ErrorText(e);
    // The live table is intact; a partial copy is of no use.
    try {
      if (BackupState(connection, table) == TBackupState::Pending) DropTableIfExists(connection, bk);
    } catch (const std::exception&) {
    }
    RaiseRestructureError(table, reason + QStringLiteral("\n\nThe table was left as it was."));
  }
  step("backup");

  // 2. The new table, filled from the copy.
  try {
    connection.ExecuteNonQuery(QStringLiteral("DROP TABLE ") + table);
    step("dropped");
    connection.ExecuteNonQuery(newDef.CreateTableSQL());
    step("table");
    for (const TIndexDef& ix : newDef.IndexDefs)
      if (!ix.IsPrimary()) connection.ExecuteNonQuery(newDef.CreateIndexSQL(ix));
    step("created");
    CopyBack(connection, newDef, oldDef, bk, options);
    const qint64 now = CountRows(connection, table);
    if (now != expected)
      throw EQuorvelError(QStringLiteral("The new table holds %1 of %2 rows.").arg(now).arg(expected));
    step("copied");
    MarkBackup(connection, bk, kCompleteMark);
  } catch (const std::exception& e) {
    // Put the table back as it was.
    const QString reason = ErrorText(e);
    try {
      if (connection.InTransaction()) connection.Rollback();
      DropTableIfExists(connection, table);
      CreateTableFromStructure(oldDef, connection);
      QStringList cols;
      for (const TFieldDef& f : oldDef.FieldDefs) cols << f.Name;
      connection.ExecuteNonQuery(QStringLiteral("INSERT INTO ") + table + u'(' + cols.join(u',') +
                                 QStringLiteral(") SELECT ") + cols.join(u',') + QStringLiteral(" FROM ") + bk);
      const qint64 restored = CountRows(connection, table);
      if (restored != expected)
        throw EQuorvelError(QStringLiteral("%1 of %2 rows put back").arg(restored).arg(expected));
      connection.ExecuteNonQuery(QStringLiteral("DROP TABLE ") + bk);
    } catch (const std::exception& e2) {
      RaiseRestructureError(table, reason + QStringLiteral("\n\nThe rows are kept in table ") + bk +
                                       QStringLiteral("; the next upgrade puts them back (") + ErrorText(e2) +
                                       QStringLiteral(")."));
    }
    RaiseRestructureError(table, reason + QStringLiteral("\n\nThe table was left as it was."));
  }
}

QStringList RecoverPendingRestructures(DbConnection& connection, const TDBTableList& schema, TRestructureReport* report) {
  QStringList pending;
  {
    QSqlQuery q = connection.Execute(QStringLiteral(
        "SELECT RDB$RELATION_NAME, CAST(RDB$DESCRIPTION AS VARCHAR(200)) FROM RDB$RELATIONS "
        "WHERE RDB$RELATION_NAME STARTING WITH 'BK_' AND COALESCE(RDB$SYSTEM_FLAG, 0) = 0"));
    while (q.next())
      if (q.value(1).toString() == kPendingMark) pending << Trimmed(q.value(0)).mid(3);
  }
  if (pending.isEmpty()) return {};
  TDBTableList existing;
  existing.LoadFromDatabase(connection);
  QStringList recovered;
  for (const QString& upperName : pending) {
    const TDBStructure* def = schema.Find(upperName);
    const TDBStructure* bkDef = existing.Find(QStringLiteral("BK_") + upperName);
    if (!def || !bkDef) continue;
    const QString bk = BackupTableName(def->TableName);
    const qint64 backupRows = CountRows(connection, bk);
    const bool liveExists = existing.Find(upperName) != nullptr;
    const qint64 liveRows = liveExists ? CountRows(connection, def->TableName) : 0;
    if (liveExists && liveRows == backupRows) {
      MarkBackup(connection, bk, kCompleteMark);  // the live table holds every row
    } else if (liveExists && backupRows == 0) {
      connection.ExecuteNonQuery(QStringLiteral("DROP TABLE ") + bk);  // the copy never got its rows
    } else if (!liveExists || liveRows == 0) {
      const TDBStructure* liveDef = liveExists ? existing.Find(upperName) : def;
      if (!liveExists) CreateTableFromStructure(*def, connection);
      TRestructureOptions opt;
      opt.Report = report;
      CopyBack(connection, *liveDef, *bkDef, bk, opt);
      if (CountRows(connection, def->TableName) != backupRows)
        throw EQuorvelError(QStringLiteral("Unable to Restructure Table : %1\n\nThe rows kept in %2 could not be put back.")
                                .arg(def->TableName, bk));
      MarkBackup(connection, bk, kCompleteMark);
      recovered << def->TableName;
    } else {
      throw EQuorvelError(QStringLiteral("Unable to Restructure Table : %1\n\nTable %2 holds %3 rows and table %4 holds %5 "
                                         "from an unfinished restructure. Nothing was changed; please ask for support.")
                              .arg(def->TableName, def->TableName)
                              .arg(liveRows)
                              .arg(bk)
                              .arg(backupRows));
    }
  }
  return recovered;
}

namespace {

// A condition true when a value of the column holds data (not empty, not zero).
QString HoldsData(const TFieldDef& f, const QString& col) {
  switch (TypeFamily(f.DataType)) {
    case TTypeFamily::Text: return QStringLiteral("TRIM(%1) <> ''").arg(col);
    case TTypeFamily::Small:
    case TTypeFamily::Integer:
    case TTypeFamily::Float: return QStringLiteral("%1 <> 0").arg(col);
    case TTypeFamily::TextBlob: return QStringLiteral("CHAR_LENGTH(%1) > 0").arg(col);
    default: return QStringLiteral("%1 IS NOT NULL").arg(col);
  }
}

// Why the backup may not be dropped ("" when every value it holds is in the live table): a
// column the live table lacks that holds data, or rows whose values the live table does not
// have (matched on the live table's key, every common column compared).
QString BackupStillNeeded(DbConnection& c, const TDBStructure& live, const TDBStructure& backup) {
  QStringList gone;
  QStringList match;
  const QStringList keys = live.KeyFields();
  for (const TFieldDef& bf : backup.FieldDefs) {
    const int li = live.FieldIndex(bf.Name);
    if (li < 0) {
      const qint64 n =
          c.Scalar(QStringLiteral("SELECT Count(*) FROM %1 WHERE %2").arg(backup.TableName, HoldsData(bf, bf.Name))).toLongLong();
      if (n > 0) gone << QStringLiteral("column %1 (%2 values) is no longer in the table").arg(bf.Name).arg(n);
      continue;
    }
    const bool key = keys.contains(bf.Name, Qt::CaseInsensitive);
    match << (key ? QStringLiteral("l.%1 = b.%1") : QStringLiteral("l.%1 IS NOT DISTINCT FROM b.%1")).arg(bf.Name);
  }
  if (!match.isEmpty()) {
    const qint64 n = c.Scalar(QStringLiteral("SELECT Count(*) FROM %1 b WHERE NOT EXISTS (SELECT 1 FROM %2 l WHERE %3)")
                                  .arg(backup.TableName, live.TableName, match.join(QStringLiteral(" AND "))))
                         .toLongLong();
    if (n > 0) gone << QStringLiteral("%1 rows whose values the table does not hold").arg(n);
  }
  return gone.join(QStringLiteral("; "));
}

}  // namespace

std::vector<TBackupTableInfo> ListBackupTables(DbConnection& connection, const QStringList& tableNames) {
  std::vector<TBackupTableInfo> out;
  QHash<QString, QString> marks;  // upper-case backup name -> mark
  {
    QSqlQuery q = connection.Execute(QStringLiteral(
        "SELECT RDB$RELATION_NAME, CAST(RDB$DESCRIPTION AS VARCHAR(200)) FROM RDB$RELATIONS "
        "WHERE RDB$RELATION_NAME STARTING WITH 'BK_' AND COALESCE(RDB$SYSTEM_FLAG, 0) = 0"));
    while (q.next()) marks.insert(Trimmed(q.value(0)), q.value(1).toString());
  }
  if (marks.isEmpty()) return out;
  TDBTableList existing;
  existing.LoadFromDatabase(connection);
  for (const QString& t : tableNames) {
    const QString bk = BackupTableName(t);
    auto it = marks.constFind(bk.toUpper());
    if (it == marks.constEnd()) continue;
    TBackupTableInfo info;
    info.TableName = t;
    info.BackupName = bk;
    info.BackupRows = CountRows(connection, bk);
    const TDBStructure* live = existing.Find(t);
    const TDBStructure* backup = existing.Find(bk);
    info.LiveRows = live ? CountRows(connection, t) : 0;
    if (!live)
      info.Reason = QStringLiteral("table %1 is missing").arg(t);
    else if (it.value() == kPendingMark)
      info.Reason = QStringLiteral("its restructure did not finish");
    else if (backup)
      info.Reason = BackupStillNeeded(connection, *live, *backup);
    info.Droppable = info.Reason.isEmpty();
    out.push_back(info);
  }
  return out;
}

QStringList CompactDatabase(DbConnection& connection, const QStringList& tableNames) {
  const std::vector<TBackupTableInfo> all = ListBackupTables(connection, tableNames);
  QStringList droppable, kept;
  QHash<QString, QString> tableOf;
  for (const TBackupTableInfo& b : all) {
    if (b.Droppable) {
      droppable << b.BackupName;
      tableOf.insert(b.BackupName, b.TableName);
    } else {
      kept << QStringLiteral("%1: %2").arg(b.BackupName, b.Reason);
    }
  }
  QStringList dropped;
  if (!droppable.isEmpty() &&
      DbConfirm(QStringLiteral("Compact Database"),
                QStringLiteral("The following backup tables of earlier upgrades will be deleted:\n%1\n\nProceed ?")
                    .arg(droppable.join(QStringLiteral(", "))))) {
    const bool log = TableExists(connection, kLogTable);
    for (const QString& bk : droppable) {
      try {
        connection.ExecuteNonQuery(QStringLiteral("DROP TABLE ") + bk);
        dropped << bk;
        if (log) connection.ExecuteNonQuery(QStringLiteral("DELETE FROM RestructureLog WHERE TABLENAME = ?"), {tableOf.value(bk)});
      } catch (const EDatabaseError&) {
      }
    }
  }
  if (!kept.isEmpty())
    DbInformation(QStringLiteral("These backup tables hold values their tables do not have and were kept (table "
                                 "RestructureLog lists the values an upgrade could not carry over):\n") +
                  kept.join(u'\n'));
  return dropped;
}

// ---------------------------------------------------------------------------------------------
// Messages

namespace {

// The engine's questions and messages go through the program's message boxes, so one hook
// answers them all in tests; without windows a question is answered No.
TDbUi DefaultUi() {
  TDbUi ui;
  ui.Confirm = [](const QString& caption, const QString& text) {
    Q_UNUSED(caption);
    return AskYesNo(text);
  };
  ui.Information = [](const QString& text) { ShowInfo(text); };
  ui.Error = [](const QString& text) { ShowError(text); };
  ui.ShowProgress = true;
  return ui;
}
}  // namespace

TDbUi& DbUi() {
  static TDbUi ui = DefaultUi();
  return ui;
}

void ResetDbUi() { DbUi() = DefaultUi(); }

bool DbConfirm(const QString& caption, const QString& text) {
  return DbUi().Confirm ? DbUi().Confirm(caption, text) : false;
}
void DbInformation(const QString& text) {
  if (DbUi().Information) DbUi().Information(text);
}
void DbError(const QString& text) {
  if (DbUi().Error) DbUi().Error(text);
}
