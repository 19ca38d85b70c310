#pragma once
// SQL text and record functions: literals in the one form every statement of the system uses,
// statements from a dataset's current record, one-shot lookups on a connection, the field
// validators of the data modules, dataset opening by tag, record copying, the school profile,
// and the rewriting of a SELECT with an extra condition and sort order.
//
// Values normally reach SQL as bound parameters: every query function takes the values of the
// '?' markers in its Where text, and the record statements have bound forms (InsertRecordStatement,
// UpdateRecordStatement) which the executing forms use. The text builders serve where SQL text
// itself is needed, and escape correctly.
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <utility>
#include <vector>

#include "platform/db/Connection.h"
class Dataset;
class Field;

// 'mm/dd/yyyy' in single quotes; "NULL" for no date.
QString DateToSQL(const QDate& d);
QString DateToSQL(const QDateTime& d);
// 'mm/dd/yyyy hh:mm:ss' (24-hour clock) in single quotes; "NULL" for no date.
QString DateTimeToSQL(const QDateTime& d);
// A text literal: single quotes, inner quotes doubled.
QString QuotedSQL(const QString& s);
// A memo literal: like text; with the server generation "6" it is cut to 32000 characters and
// wrapped in f_StrBlob(...).
QString MemoToSQL(const QString& s);
// The literal of a field's current value by its type; "NULL" for a null value.
QString FieldToSQL(const Field& f);

// A statement with the values of its '?' markers.
struct SqlStatement {
  QString sql;
  QVariantList params;
  QStringList columns;  // an INSERT's: the columns it names, in the order of params
  QList<int> fields;    // an INSERT's: the indexes of the fields they come from
};

// ---- Queries on a connection (Where holds '?' markers for params).
// "SELECT COUNT(*) AS CNT FROM Table WHERE Where" > 0. An empty Where is refused. `sees` as
// DbConnection::RunRead's.
bool RecordExists(DbConnection& db, const QString& table, const QString& where, const QVariantList& params = {},
                  DbConnection::ReadSees sees = DbConnection::ReadSees::OwnChanges);
// Fields ("Code;Name") of the first row: Null for no row, the value for one field, a list for
// several.
QVariant LookupFieldValues(DbConnection& db, const QString& table, const QString& where, const QString& fields,
                           const QVariantList& params = {});
// [MinKey, MaxKey] of KeyField over the rows of Where (each Null on no rows).
QVariantList GetMinMaxKey(DbConnection& db, const QString& table, const QString& keyField, const QString& where,
                          const QVariantList& params = {});
// Reads table Company into SysMem->CompanyInfo (only when it has the column Poscod).
void LoadCompanyInfo(DbConnection& db);
// "INSERT INTO Table (A,B) VALUES (:A,:B)" over the table's columns.
QString BuildInsertParamSQL(DbConnection& db, const QString& table);
// The lengths in characters of a table's text columns as the database holds them, by upper-cased
// column name (an import checks what it writes against them before the database refuses it).
QHash<QString, int> TextColumnLengths(DbConnection& db, const QString& table);

// ---- Statements from the current record (data fields only, Tag 99 left out; NULL as NULL).
// `like`, the statement of a row before of the same table: its text and columns are taken
// when this row names the same columns (the rows of a save mostly do).
SqlStatement InsertRecordStatement(const QString& table, const Dataset& ds, const SqlStatement* like = nullptr);
// Where may hold '?' markers whose values are whereParams. An empty Where is refused.
SqlStatement UpdateRecordStatement(const QString& table, const Dataset& ds, const QString& where,
                                   const QVariantList& whereParams = {});
// The statement text with literals; when db is given the statement runs at once (bound).
QString InsertRecordSQL(DbConnection* db, const QString& table, const Dataset& ds);
QString UpdateRecordSQL(DbConnection* db, const QString& table, const Dataset& ds, const QString& where,
                        const QVariantList& whereParams = {});
// Adds Where to the conditions of a SELECT (as "(new) AND (old)") and puts OrderBy in front of its
// sort keys; each part of a UNION gets both.
QString AddWhereAndOrder(const QString& sql, const QString& where, const QString& orderBy);

// ---- Datasets and records.
// Opens every dataset owned by owner whose Tag is 1 or -1 (an in-memory table is created empty).
void OpenTaggedDataSets(QObject* owner);
void CloseAllDataSets(QObject* owner);
// Only while the dataset is open: sets ReadOnly of every field whose Tag is 1 or -1 (the keys,
// which cannot change on a stored row).
void SetTaggedFieldsReadOnly(Dataset* dataset, bool readOnly);
// Copies the values of the fields both have (by name), with Dest's read-only flags, validate and
// change handlers suspended and its calculated fields run once afterwards. Dest must be editing.
void CopyFieldValues(const Dataset& source, Dataset& dest);
// The same for many rows of one source into one dataset, the fields matched once: Copy copies
// the source's current row into Dest's edited one.
class TFieldCopy {
 public:
  TFieldCopy(const Dataset& source, Dataset& dest);
  void Copy() const;

 private:
  const Dataset& source_;
  Dataset& dest_;
  std::vector<std::pair<int, Field*>> pairs_;
};
// Appends every record of Source to Dest (Dest's insert and post handlers suspended).
void AppendAllRecords(Dataset& source, Dataset& dest);
// Runs every field's validate handler; at the first failure focuses its control and answers
// false (the error travels no further).
bool ValidateAllFields(Dataset& ds);

// ---- Field validators. Each throws EQuorvelError with the message to show when the value fails
// (the window's guard shows it); they show nothing themselves.
// A value is required: "<Label> Cannot Be Blank !" (text, boolean), "<Label> Must Have A Value !"
// (a number, 0 counting as none), "Invalid <Label> !" (a date).
void RequireValue(const Field& f);
// While inserting: a value, and no row of Table matching Where ("<Label> <value> Already Exist !").
void RequireUniqueValue(const Field& f, const QString& table, const QString& where, const QVariantList& params = {});
// While inserting: a value not yet stored as the key of the field's own table (or query).
void RequireUniqueKey(const Field& f);
// Both ends given ("Starting/Ending <Caption> Cannot Be Blank !") and From not above To
// ("Invalid Range For <Caption>").
void RequireRange(const QVariant& fromValue, const QVariant& toValue, const QString& caption);

// For windows: true when the range is valid, else its message in an error box.
bool CheckRange(const QVariant& fromValue, const QVariant& toValue, const QString& caption);
