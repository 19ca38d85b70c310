/*
 * Turns dataset records into SQL, runs small queries, adds conditions to finished SELECT texts,
 * copies records between datasets and checks field values. Values take two ways: FieldToSQL writes
 * them as literals into a text, while the SqlStatement builders bind them to question marks, and
 * only the bound form is run by InsertRecordSQL and UpdateRecordSQL. Listed decides for both ways
 * which fields take part. The validators throw EQuorvelError with the text for the user;
 * CheckRange turns that into a message box and a result. Table names and conditions are pasted
 * into the SQL as given in several places, so callers must supply SQL there, not user input.
 */
#include "SqlFuc.h"

#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QSqlRecord>
#include <functional>
#include <utility>

#include "DataModule.h"
#include "General.h"
#include "SysMems.h"
#include "platform/core/Errors.h"
#include "platform/data/Dataset.h"
#include "platform/data/FilterExpr.h"
#include "platform/data/SqlDataset.h"
#include "platform/db/Connection.h"
#include "platform/widgets/MsgDlg.h"

// The month comes first, which is how the database reads a date with slashes: 5 March 2024 gives
// '03/05/2024'. An invalid date gives the bare word NULL, without quotes.
QString DateToSQL(const QDate& d) {
  if (!d.isValid() || d.isNull()) return QStringLiteral("NULL");
  return u'\'' + d.toString(QStringLiteral("MM/dd/yyyy")) + u'\'';
}

// The time of day is dropped, so every moment of one day gives the same literal.
QString DateToSQL(const QDateTime& d) { return d.isValid() ? DateToSQL(d.date()) : QStringLiteral("NULL"); }

// Whole seconds only; milliseconds are lost.
QString DateTimeToSQL(const QDateTime& d) {
  if (!d.isValid()) return QStringLiteral("NULL");
  return u'\'' + d.toString(QStringLiteral("MM/dd/yyyy HH:mm:ss")) + u'\'';
}

// Quotes inside are doubled, so O'Brien becomes 'O''Brien'. An empty or null string gives '' and
// not NULL; a caller who needs NULL must test for it first, as FieldToSQL does.
QString QuotedSQL(const QString& s) {
  QString out = s;
  out.replace(u'\'', QStringLiteral("''"));
  return u'\'' + out + u'\'';
}

QString MemoToSQL(const QString& s) {
  // The text is cut before it is quoted, so the cut cannot fall between two doubled quotes; the
  // finished literal may therefore be longer than 32000 characters.
  if (SysMem && SysMem->IBVersion == u"6") return QStringLiteral("f_StrBlob(") + QuotedSQL(s.left(32000)) + u')';
  return QuotedSQL(s);
}

namespace {

// Whether a field takes part in the record statements, and its literal.
bool Listed(const Field& f) {
  // A Tag of 99 keeps a data field out of the statements. A field of a type not named below is
  // left out without an error.
  if (!f.IsDataField() || f.Tag == 99) return false;
  const FieldType t = f.DataType();
  return IsTextType(t) || IsIntegerType(t) || IsFloatType(t) || IsMemoType(t) || t == FieldType::Boolean ||
         t == FieldType::Date || t == FieldType::Time || t == FieldType::DateTime;
}

// The value bound for a field whose value is `v`.
QVariant BoundValue(const Field& f, const QVariant& v) {
  // Null is passed on first, so an empty flag stays NULL and does not become 0. The flag and memo
  // branches read from the field itself, so `v` must be that field's current value.
  if (v.isNull()) return v;
  if (f.DataType() == FieldType::Boolean) return f.AsBoolean() ? 1 : 0;
  if (IsMemoType(f.DataType())) return f.AsString();
  return v;
}

QVariant BoundValue(const Field& f) { return BoundValue(f, f.Value()); }

// A name cannot be bound as a parameter, so it goes through CheckIdentifier before it is put into
// the text.
QString Ident(const QString& name) { return SqlDataset::CheckIdentifier(name.trimmed()); }

QString RequireWhere(const QString& where, const char* what) {
  // A blank condition is refused here, because without one an update would change each row of the
  // table.
  if (where.trimmed().isEmpty())
    throw EQuorvelError(QStringLiteral("%1 needs a WHERE condition").arg(QLatin1String(what)));
  return where;
}

}  // namespace

QString FieldToSQL(const Field& f) {
  // Tested before the type, as the conversions below would turn a null into an empty text or a
  // zero.
  if (f.IsNull()) return QStringLiteral("NULL");
  const FieldType t = f.DataType();
  if (IsTextType(t)) return QuotedSQL(f.AsString());
  if (IsIntegerType(t)) return QString::number(f.AsLargeInt());
  if (t == FieldType::Boolean) return f.AsBoolean() ? QStringLiteral("1") : QStringLiteral("0");
  if (IsFloatType(t)) return FloatToStrGeneral(f.AsFloat());
  if (t == FieldType::Date) return DateToSQL(f.AsDate());
  if (t == FieldType::Time || t == FieldType::DateTime) return DateTimeToSQL(f.AsDateTime());
  if (IsMemoType(t)) return MemoToSQL(f.AsString());
  // A type with no literal form here is written as NULL.
  return QStringLiteral("NULL");
}

// ---------------------------------------------------------------- queries

bool RecordExists(DbConnection& db, const QString& table, const QString& where, const QVariantList& params,
                  DbConnection::ReadSees sees) {
  // The condition becomes part of the SQL text; its values belong in `params`, in the order of the
  // question marks.
  RequireWhere(where, "RecordExists");
  try {
    const QVariant n =
        db.ReadScalar(QStringLiteral("SELECT COUNT(*) AS CNT FROM ") + table + QStringLiteral(" WHERE ") + where, params, sees);
    return n.toLongLong() > 0;
  } catch (const EDatabaseError& e) {
    // A bound text longer than the column ("string right truncation") is in no row.
    if (e.HasCode(FbCodes::StringTruncation) || e.HasCode(FbCodes::ArithExcept)) return false;
    // Other errors go on to the caller, so a failed read is not taken for a record that does not
    // exist.
    throw;
  }
}

// Reads the first row found, with no order set, so the condition should fit one record. "Name;Tel"
// is sent as "Name,Tel" and answers a list of two values; a single field answers the bare value,
// and no row an invalid QVariant.
QVariant LookupFieldValues(DbConnection& db, const QString& table, const QString& where, const QString& fields,
                           const QVariantList& params) {
  QString list = fields;
  list.replace(u';', u',');
  QString sql = QStringLiteral("SELECT ") + list + QStringLiteral(" FROM ") + table;
  if (!where.trimmed().isEmpty()) sql += QStringLiteral(" WHERE ") + where;
  // RunRead hands out a reference to a query that the connection keeps, so the values are copied
  // out and the query is finished before returning.
  QSqlQuery& q = db.RunRead(sql, params);
  QVariant found;
  if (q.next()) {
    const int n = q.record().count();
    if (n == 1) {
      found = q.value(0);
    } else {
      QVariantList out;
      for (int i = 0; i < n; ++i) out << q.value(i);
      found = out;
    }
  }
  q.finish();
  return found;
}

QVariantList GetMinMaxKey(DbConnection& db, const QString& table, const QString& keyField, const QString& where,
                          const QVariantList& params) {
  // Without a GROUP BY the aggregates give one row even when nothing matches, so an empty table
  // answers two nulls.
  QString sql = QStringLiteral("SELECT Min(%1) AS MinKey, Max(%1) AS MaxKey FROM %2").arg(keyField, table);
  if (!where.trimmed().isEmpty()) sql += QStringLiteral("\n WHERE ") + where;
  QSqlQuery q = db.Execute(sql, params);
  if (!q.next()) return {QVariant(), QVariant()};
  return {q.value(0), q.value(1)};
}

void LoadCompanyInfo(DbConnection& db) {
  if (!SysMem) return;
  QSqlQuery q = db.Execute(QStringLiteral("SELECT * FROM Company"));
  const QSqlRecord rec = q.record();
  // A Company table without this column leaves the company details in memory as they were.
  if (rec.indexOf(QStringLiteral("POSCOD")) < 0) return;
  const bool hasRow = q.next();
  auto text = [&](const char* col) {
    // Looked up in upper case, as the database reports names that were created without quotes. A
    // missing column or an empty table gives an empty text, so with no row the old details are
    // cleared.
    const int i = rec.indexOf(QLatin1String(col).toString().toUpper());
    return hasRow && i >= 0 ? q.value(i).toString().trimmed() : QString();
  };
  TCompanyInfo& c = SysMem->CompanyInfo;
  c.Name = text("Name");
  // Where this column does not exist the earlier value stays, unlike the fields around it, which
  // become empty.
  if (rec.indexOf(QStringLiteral("NAMEC")) >= 0) c.NameC = text("NameC");
  c.Address1 = text("Address1");
  c.Address2 = text("Address2");
  c.Address3 = text("Address3");
  c.Address4 = text("Address4");
  c.Poscod = text("Poscod");
  c.State = text("State");
  c.Tel = text("Tel");
  c.Tel2 = text("Tel2");
  c.Fax = text("Fax");
  c.ROC_No = text("ROC_No");
  c.Website = text("Website");
  c.Email = text("Email");
}

QHash<QString, int> TextColumnLengths(DbConnection& db, const QString& table) {
  QHash<QString, int> lengths;
  // The length in characters is preferred; the field length, which counts bytes, serves only where
  // the first is null. The system tables pad names with blanks, hence the TRIM. An unknown table
  // gives an empty result, and callers must look names up in upper case.
  QSqlQuery q = db.Execute(QStringLiteral(
      "SELECT TRIM(rf.RDB$FIELD_NAME), COALESCE(f.RDB$CHARACTER_LENGTH, f.RDB$FIELD_LENGTH) FROM RDB$RELATION_FIELDS rf "
      "JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE "
      "WHERE rf.RDB$RELATION_NAME = ? AND f.RDB$FIELD_TYPE IN (14, 37)"),
      {table.toUpper()});
  while (q.next()) lengths.insert(q.value(0).toString().toUpper(), q.value(1).toInt());
  return lengths;
}

QString BuildInsertParamSQL(DbConnection& db, const QString& table) {
  // The condition is never true, so the query brings only the column names. Columns A and B of T
  // give "INSERT INTO T (A,B) VALUES (:A,:B)".
  QSqlQuery q = db.Execute(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE 1=-1"));
  const QSqlRecord rec = q.record();
  QStringList cols, marks;
  for (int i = 0; i < rec.count(); ++i) {
    cols << rec.fieldName(i);
    marks << u':' + rec.fieldName(i);
  }
  return QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + cols.join(u',') + QStringLiteral(") VALUES (") +
         marks.join(u',') + u')';
}

// ---------------------------------------------------------------- record statements

SqlStatement InsertRecordStatement(const QString& table, const Dataset& ds, const SqlStatement* like) {
  // `fields` and `params` grow together: entry n of one is the dataset position of the value at
  // entry n of the other.
  SqlStatement st;
  st.fields.reserve(ds.FieldCount());
  st.params.reserve(ds.FieldCount());
  for (int i = 0; i < ds.FieldCount(); ++i) {
    const Field& f = ds.Fields(i);
    // A field left empty is left out, so the column's default applies (a flag left untouched is
    // stored as 0, as the schema declares); a column without one is NULL all the same.
    if (!Listed(f)) continue;
    const QVariant v = f.Value();
    if (v.isNull()) continue;
    st.fields << i;
    st.params << BoundValue(f, v);
  }
  // The text depends only on the table and on which fields are filled, so a run of similar records
  // can reuse it. The table is not compared: `like` must come from the same table and the same
  // field layout.
  if (like && like->fields == st.fields && !like->sql.isEmpty()) {
    st.sql = like->sql;
    st.columns = like->columns;
    return st;
  }
  QStringList marks;
  for (const int i : st.fields) {
    st.columns << Ident(ds.Fields(i).FieldName());
    marks << QStringLiteral("?");
  }
  // With no field filled there is no column to list, and DEFAULT VALUES still adds a row. With the
  // first and third of the fields A, B, C filled, the text is "INSERT INTO T (A,C) VALUES (?,?)".
  st.sql = st.columns.isEmpty() ? QStringLiteral("INSERT INTO ") + Ident(table) + QStringLiteral(" DEFAULT VALUES")
                                : QStringLiteral("INSERT INTO ") + Ident(table) + QStringLiteral(" (") + st.columns.join(u',') +
                                      QStringLiteral(") VALUES (") + marks.join(u',') + u')';
  return st;
}

SqlStatement UpdateRecordStatement(const QString& table, const Dataset& ds, const QString& where,
                                   const QVariantList& whereParams) {
  RequireWhere(where, "An update");
  SqlStatement st;
  QStringList items;
  for (int i = 0; i < ds.FieldCount(); ++i) {
    const Field& f = ds.Fields(i);
    // Null fields are kept, unlike in an insert: a value the user has cleared must be written as
    // NULL, or the old one would stay in the table.
    if (!Listed(f)) continue;
    items << Ident(f.FieldName()) + QStringLiteral("=?");
    st.params << BoundValue(f);
  }
  st.sql = QStringLiteral("UPDATE ") + Ident(table) + QStringLiteral(" SET ") + items.join(u',') +
           QStringLiteral(" WHERE ") + where;
  // Question marks are filled from left to right, so the condition's values must follow those of
  // the SET list.
  st.params << whereParams;
  return st;
}

// The text answered and the statement run differ: the text holds literals for each listed field,
// with NULL for empty ones, while the statement binds its values and leaves empty fields out so
// that column defaults apply. Without a connection only the text is made.
QString InsertRecordSQL(DbConnection* db, const QString& table, const Dataset& ds) {
  QStringList names, values;
  for (int i = 0; i < ds.FieldCount(); ++i) {
    const Field& f = ds.Fields(i);
    if (!Listed(f)) continue;
    names << f.FieldName();
    values << FieldToSQL(f);
  }
  const QString text = QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + names.join(u',') +
                       QStringLiteral(") VALUES (") + values.join(u',') + u')';
  if (db) {
    const SqlStatement st = InsertRecordStatement(table, ds);
    db->ExecuteNonQuery(st.sql, st.params);
  }
  return text;
}

QString UpdateRecordSQL(DbConnection* db, const QString& table, const Dataset& ds, const QString& where,
                        const QVariantList& whereParams) {
  // Checked here as well, so a blank condition is refused even when there is no connection and
  // only the text is wanted.
  RequireWhere(where, "An update");
  QStringList items;
  for (int i = 0; i < ds.FieldCount(); ++i) {
    const Field& f = ds.Fields(i);
    if (!Listed(f)) continue;
    items << f.FieldName() + u'=' + FieldToSQL(f);
  }
  // The condition goes in as it was given: its question marks stay in the text, and their values
  // reach only the bound statement.
  const QString text = QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + items.join(u',') +
                       QStringLiteral(" WHERE ") + where;
  if (db) {
    const SqlStatement st = UpdateRecordStatement(table, ds, where, whereParams);
    db->ExecuteNonQuery(st.sql, st.params);
  }
  return text;
}

namespace {
// The top-level words of a statement: outside string literals, quoted identifiers, comments and
// parentheses (sub-selects, function calls), with their positions.
struct SqlWord {
  QString text;  // upper case
  // Positions in the text that was scanned, `end` being just past the last character. They hold
  // only until that text is changed.
  qsizetype start, end;
};

bool IsWordChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; }

// Scans once from left to right. "SELECT A FROM (SELECT B FROM T) WHERE X='ORDER BY'" gives
// SELECT, A, FROM, WHERE and X, so a clause in a sub-select or a literal is not mistaken for the
// statement's own.
QList<SqlWord> TopLevelWords(const QString& s) {
  QList<SqlWord> words;
  int depth = 0;
  const qsizetype n = s.size();
  for (qsizetype i = 0; i < n;) {
    const QChar c = s[i];
    if (c == u'\'' || c == u'"') {  // a literal or a quoted identifier; a doubled quote stays inside
      for (++i; i < n; ++i) {
        if (s[i] != c) continue;
        // In 'O''Brien' the second quote of the pair is skipped, so the literal ends only at the
        // last one. A literal left open runs to the end of the text.
        if (i + 1 < n && s[i + 1] == c) ++i;
        else break;
      }
      ++i;
    } else if (c == u'-' && i + 1 < n && s[i + 1] == u'-') {
      while (i < n && s[i] != u'\n') ++i;
    } else if (c == u'/' && i + 1 < n && s[i + 1] == u'*') {
      const qsizetype e = s.indexOf(QStringLiteral("*/"), i + 2);
      // A comment that is not closed takes the rest of the text.
      i = e < 0 ? n : e + 2;
    } else if (c == u'(') {
      ++depth, ++i;
    } else if (c == u')') {
      --depth, ++i;
    } else if (IsWordChar(c)) {
      const qsizetype from = i;
      while (i < n && IsWordChar(s[i])) ++i;
      if (depth == 0) words.append({s.mid(from, i - from).toUpper(), from, i});
    } else {
      ++i;
    }
  }
  return words;
}

// A clause keyword found at the top level: where it starts and where its keyword(s) end.
struct Clause {
  // `end` is past the last keyword of a pair, so the text after it is the clause's content.
  qsizetype start = -1, end = -1;
  bool found() const { return start >= 0; }
};

// The first top-level occurrence of a keyword ("WHERE") or pair ("ORDER BY"), at or after from.
Clause FindClause(const QList<SqlWord>& words, const QString& first, const QString& second = {},
                  qsizetype from = 0) {
  for (qsizetype i = 0; i < words.size(); ++i) {
    // `from` is a position in the text, not an index into the words.
    if (words[i].start < from || words[i].text != first) continue;
    if (second.isEmpty()) return {words[i].start, words[i].end};
    // The second word must come next in the list; otherwise the search goes on, so the word ORDER
    // without BY is passed over.
    if (i + 1 < words.size() && words[i + 1].text == second) return {words[i].start, words[i + 1].end};
  }
  return {};
}

// The first of the clauses that follow the WHERE conditions, at or after from (size: none).
qsizetype AfterConditions(const QString& s, const QList<SqlWord>& words, qsizetype from) {
  // Starts at the text's length and takes the smallest position found, so the order in which the
  // clauses are listed below does not matter.
  qsizetype at = s.size();
  for (const Clause& c : {FindClause(words, QStringLiteral("GROUP"), QStringLiteral("BY"), from),
                          FindClause(words, QStringLiteral("HAVING"), {}, from),
                          FindClause(words, QStringLiteral("PLAN"), {}, from),
                          FindClause(words, QStringLiteral("ORDER"), QStringLiteral("BY"), from),
                          FindClause(words, QStringLiteral("ROWS"), {}, from),
                          FindClause(words, QStringLiteral("FOR"), QStringLiteral("UPDATE"), from)})
    if (c.found()) at = std::min(at, c.start);
  return at;
}

// A text that ends in a line comment would swallow what follows it: a line break closes it.
QString Closed(QString text) {
  while (!text.isEmpty() && text.back().isSpace()) text.chop(1);
  // The dashes are looked for without regard to literals; at worst this adds a line break at the
  // end, which changes nothing in the SQL.
  if (text.contains(QStringLiteral("--"))) text += u'\n';
  return text;
}

QString Joined(const QString& head, const QString& middle, const QString& tail) {
  // `middle` brings its own leading space, since the head has lost its trailing ones; the tail is
  // set off by one more.
  QString out = Closed(head) + middle;
  const QString t = tail.trimmed();
  if (!t.isEmpty()) out += u' ' + t;
  return out;
}

QString AddToPart(QString s, const QString& where, const QString& orderBy) {
  if (!where.isEmpty()) {
    const QList<SqlWord> words = TopLevelWords(s);
    const Clause w = FindClause(words, QStringLiteral("WHERE"));
    if (w.found()) {
      const qsizetype end = AfterConditions(s, words, w.end);
      const QString old = s.mid(w.end, end - w.end).trimmed();
      // Both conditions get brackets, as an OR in either would otherwise reach into the other.
      // Adding D=3 to "SELECT * FROM T WHERE A=1 OR B=2 ORDER BY C" gives "SELECT * FROM T WHERE
      // (D=3) AND (A=1 OR B=2) ORDER BY C". The new condition stands first, so its bound values
      // come before those of the old one.
      s = Joined(s.left(w.start), QStringLiteral(" WHERE (") + where + QStringLiteral(") AND (") + Closed(old) + u')',
                 s.mid(end));
    } else {
      const qsizetype at = AfterConditions(s, words, 0);
      s = Joined(s.left(at), QStringLiteral(" WHERE ") + where, s.mid(at));
    }
  }
  if (!orderBy.isEmpty()) {
    // The text is scanned again, because adding the condition has moved the positions.
    const QList<SqlWord> words = TopLevelWords(s);
    const Clause o = FindClause(words, QStringLiteral("ORDER"), QStringLiteral("BY"));
    if (o.found()) {
      // The new keys go before the old ones and so sort first: "ORDER BY C" with N added becomes
      // "ORDER BY N, C".
      s = s.left(o.end) + u' ' + orderBy + u',' + s.mid(o.end);
    } else {
      // ROWS and FOR UPDATE must stay behind the ORDER BY, so it is put in before whichever of
      // them comes first.
      qsizetype at = s.size();
      for (const Clause& c : {FindClause(words, QStringLiteral("ROWS")),
                              FindClause(words, QStringLiteral("FOR"), QStringLiteral("UPDATE"))})
        if (c.found()) at = std::min(at, c.start);
      s = Joined(s.left(at), QStringLiteral(" ORDER BY ") + orderBy, s.mid(at));
    }
  }
  return s;
}
}  // namespace

QString AddWhereAndOrder(const QString& sql, const QString& where, const QString& orderBy) {
  // Each part of a UNION (split at its top-level UNION words) gets both.
  const QList<SqlWord> words = TopLevelWords(sql);
  // The condition is repeated in each part, so values bound to it must be given once per part.
  QStringList parts;
  qsizetype from = 0;
  for (const SqlWord& w : words)
    if (w.text == u"UNION") {
      parts << sql.mid(from, w.start - from);
      // The next part starts right after the word UNION, so the ALL of a UNION ALL stays at its
      // head and is back in place after the join.
      from = w.end;
    }
  parts << sql.mid(from);
  if (parts.size() == 1) return AddToPart(sql, where, orderBy);
  QStringList out;
  for (const QString& p : parts) out << AddToPart(p.trimmed(), where, orderBy);
  return out.join(QStringLiteral(" UNION "));
}

// ---------------------------------------------------------------- datasets and records

void OpenTaggedDataSets(QObject* owner) {
  if (!owner) return;
  for (QObject* child : owner->children()) {
    auto* ds = qobject_cast<Dataset*>(child);
    // Only direct children of the owner tagged 1 or -1 are opened; the others are left to whoever
    // needs them.
    if (!ds || (ds->Tag != 1 && ds->Tag != -1)) continue;
    // A MemDataset is a Dataset too, so it is tested for first: it is created, where the others
    // are opened.
    if (auto* mem = qobject_cast<MemDataset*>(ds)) mem->CreateDataSet();
    else ds->Open();
  }
}

// Closes direct children whatever their Tag, so datasets opened apart from OpenTaggedDataSets are
// closed as well.
void CloseAllDataSets(QObject* owner) {
  if (!owner) return;
  for (QObject* child : owner->children())
    if (auto* ds = qobject_cast<Dataset*>(child)) ds->Close();
}

// Fields are matched by name once, so that copying many records needs no further lookups. A source
// field with no data field of that name in the destination is skipped. The pairs hold pointers to
// the destination's fields, so its field list must not change while this object is used.
TFieldCopy::TFieldCopy(const Dataset& source, Dataset& dest) : source_(source), dest_(dest) {
  for (int i = 0; i < source.FieldCount(); ++i)
    if (Field* df = dest.FindField(source.Fields(i).FieldName()); df && df->IsDataField()) pairs_.push_back({i, df});
}

void TFieldCopy::Copy() const {
  // The calculation handler is set aside so that it does not run for each value; the guard gives
  // it back if a value cannot be set.
  std::function<void(Dataset&)> calc = std::exchange(dest_.OnCalcFields, nullptr);
  auto calcBack = qScopeGuard([&] { dest_.OnCalcFields = std::move(calc); });
  for (const auto& [si, df] : pairs_) {
    const QVariant& v = source_.Fields(si).Value();
    // The usual case, with nothing to set aside.
    if (!df->ReadOnly && !df->OnValidate && !df->OnChange) {
      df->SetValue(v);
      continue;
    }
    // The field's read-only flag and handlers are set aside while its value is set.
    const bool readOnly = std::exchange(df->ReadOnly, false);
    std::function<void(Field&)> validate = std::exchange(df->OnValidate, nullptr);
    std::function<void(Field&)> change = std::exchange(df->OnChange, nullptr);
    // Runs at the end of each turn, also when SetValue throws, so a field does not lose its
    // handlers or its read-only flag.
    auto back = qScopeGuard([&] {
      df->ReadOnly = readOnly;
      df->OnValidate = std::move(validate);
      df->OnChange = std::move(change);
    });
    df->SetValue(v);
  }
  // The guard is dismissed before the handler is put back by hand; left active, it would later
  // overwrite the handler with the emptied variable. The calculated fields are then worked out
  // once, from the complete record.
  calcBack.dismiss();
  dest_.OnCalcFields = std::move(calc);
  if (dest_.OnCalcFields) dest_.CalculateFields();
}

void CopyFieldValues(const Dataset& source, Dataset& dest) { TFieldCopy(source, dest).Copy(); }

void AppendAllRecords(Dataset& source, Dataset& dest) {
  // The destination's handlers are kept in copies and switched off, so that records are taken over
  // as they are, without proposed values or checks. CopyFieldValues does the same for the handlers
  // of the fields.
  auto bi = dest.BeforeInsert, ai = dest.AfterInsert, bp = dest.BeforePost;
  auto* cds = qobject_cast<TIBClientDataSet*>(&dest);
  const bool vbp = cds ? cds->ValidateBeforePost : false;
  dest.BeforeInsert = nullptr;
  dest.AfterInsert = nullptr;
  dest.BeforePost = nullptr;
  if (cds) cds->ValidateBeforePost = false;
  auto restore = [&] {
    dest.BeforeInsert = bi;
    dest.AfterInsert = ai;
    dest.BeforePost = bp;
    if (cds) cds->ValidateBeforePost = vbp;
  };
  try {
    // Walks the source itself, so its current record is not kept: afterwards it stands at its end.
    for (source.First(); !source.Eof(); source.Next()) {
      dest.Append();
      CopyFieldValues(source, dest);
      dest.Post();
    }
  } catch (...) {
    // The handlers come back on failure too; without this the dataset would go on without its
    // checks.
    restore();
    throw;
  }
  restore();
}

bool ValidateAllFields(Dataset& ds) {
  try {
    TDataModule::ValidateRow(ds);
  } catch (...) {
    // Any exception counts as a failed check and its message is dropped; a caller who wants to
    // show the reason must call ValidateRow directly.
    return false;
  }
  return true;
}

// ---------------------------------------------------------------- validators

namespace {
// The message of a blank value, or none.
QString BlankMessage(const Field& f) {
  const FieldType t = f.DataType();
  const QVariant v = f.Value();
  if (IsTextType(t)) {
    if (v.isNull() || f.AsString().isEmpty()) return f.DisplayLabel() + QStringLiteral(" Cannot Be Blank !");
  } else if (t == FieldType::Smallint || t == FieldType::Integer || IsFloatType(t)) {
    // Zero counts as no value for a number. For a flag, below, only null is blank, so False is a
    // proper answer.
    if (v.isNull() || f.AsFloat() == 0) return f.DisplayLabel() + QStringLiteral(" Must Have A Value !");
  } else if (t == FieldType::Boolean) {
    if (v.isNull()) return f.DisplayLabel() + QStringLiteral(" Cannot Be Blank !");
  } else if (t == FieldType::Date || t == FieldType::DateTime) {
    if (v.isNull() || f.AsString().trimmed().isEmpty()) return QStringLiteral("Invalid ") + f.DisplayLabel() + QStringLiteral(" !");
  }
  // An empty text means that nothing is wrong, or that the type, such as a time, is not checked.
  return {};
}

DbConnection* ConnectionOf(const Dataset* ds) {
  // A dataset of neither kind has no connection, and RequireUniqueValue then skips its search.
  if (auto* s = qobject_cast<const SqlDataset*>(ds)) return s->Connection();
  if (auto* c = qobject_cast<const TIBClientDataSet*>(ds)) return c->IB_Connection;
  return nullptr;
}

// The table of a dataset's key check, and the extra condition of a query's own WHERE.
bool KeyTable(const Dataset& ds, QString& table, QString& extra) {
  if (auto* t = qobject_cast<const SqlTable*>(&ds)) table = t->TableName();
  else if (auto* q = qobject_cast<const SqlQuery*>(&ds)) table = q->SQL();
  else if (auto* c = qobject_cast<const TIBClientDataSet*>(&ds)) table = c->TableName;
  table = table.trimmed();
  if (table.startsWith(QStringLiteral("SELECT "), Qt::CaseInsensitive)) {
    const int w = table.toUpper().indexOf(QStringLiteral(" WHERE "));
    if (w >= 0) {
      // The query's own condition still limits the search. "SELECT * FROM Stud WHERE Cls='A'"
      // gives the table Stud and the extra " AND (Cls='A')".
      extra = QStringLiteral(" AND (") + table.mid(w + 7) + u')';
      table = table.left(w);
    }
    // Looked for after the WHERE has been cut off, so a FROM inside the condition cannot be taken
    // for the query's own.
    const int from = table.toUpper().indexOf(QStringLiteral(" FROM "));
    table = from >= 0 ? table.mid(from + 6).trimmed() : QString();
  }
  return !table.isEmpty();
}

// Runs a throwing validator in the older form: false when it passed, else true after its box.
bool Boxed(const std::function<void()>& check) {
  try {
    check();
    // False means passed, so callers must turn the result round, as CheckRange does. Exceptions
    // other than EQuorvelError go through without a box.
    return false;
  } catch (const EQuorvelError& e) {
    ShowError(e.Message());
    return true;
  }
}
}  // namespace

void RequireValue(const Field& f) {
  const QString msg = BlankMessage(f);
  if (!msg.isEmpty()) throw EQuorvelError(msg);
}

void RequireUniqueValue(const Field& f, const QString& table, const QString& where, const QVariantList& params) {
  // Only a new record is checked; one being edited would find itself in the table and be refused.
  if (!f.DataSet() || f.DataSet()->State() != DataSetState::Insert) return;
  RequireValue(f);
  DbConnection* db = ConnectionOf(f.DataSet());
  // Without a connection there is nothing to search, and the value passes once it is not blank.
  if (db && RecordExists(*db, table, where, params))
    throw EQuorvelError(f.DisplayLabel() + u' ' + f.Text() + QStringLiteral(" Already Exist !"));
}

void RequireUniqueKey(const Field& f) {
  const Dataset* ds = f.DataSet();
  if (!ds || ds->State() != DataSetState::Insert) return;
  // Checked before the table is worked out, so a blank key is refused even when no table can be
  // found and the search is left out.
  RequireValue(f);
  QString table, extra;
  if (!KeyTable(*ds, table, extra)) return;
  // The key's value is bound, not pasted.
  RequireUniqueValue(f, table, SqlDataset::CheckIdentifier(f.FieldName()) + QStringLiteral("=?") + extra, {f.Value()});
}

void RequireRange(const QVariant& fromValue, const QVariant& toValue, const QString& caption) {
  // Blank ends are refused first, so the comparison gets two values. Equal ends are a proper
  // range: 5 to 5 passes, 7 to 5 is refused.
  if (fromValue.toString().isEmpty()) throw EQuorvelError(QStringLiteral("Starting ") + caption + QStringLiteral(" Cannot Be Blank !"));
  if (toValue.toString().isEmpty()) throw EQuorvelError(QStringLiteral("Ending ") + caption + QStringLiteral(" Cannot Be Blank !"));
  if (CompareValues(fromValue, toValue) > 0) throw EQuorvelError(QStringLiteral("Invalid Range For ") + caption);
}

bool CheckRange(const QVariant& fromValue, const QVariant& toValue, const QString& caption) {
  return !Boxed([&] { RequireRange(fromValue, toValue, caption); });
}

void SetTaggedFieldsReadOnly(Dataset* dataset, bool readOnly) {
  if (!dataset) return;
  const DataSetState st = dataset->State();
  // In any other state, such as closed, the fields are left as they are, so this must be called
  // once the dataset is open.
  if (st != DataSetState::Browse && st != DataSetState::Edit && st != DataSetState::Insert) return;
  for (int i = 0; i < dataset->FieldCount(); ++i) {
    Field& f = dataset->Fields(i);
    if (f.Tag == 1 || f.Tag == -1) f.ReadOnly = readOnly;
  }
}
