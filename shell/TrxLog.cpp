/*
 * Collects before and after images of records as padded text and writes them to the TrxLog table.
 * BeginLog sets the header values and drops old entries, AddHistory gathers one text per table,
 * and WriteLog inserts one row for each of them under the same header. StartEntry and
 * CompleteEntry wrap these steps for the usual case of one "Old" and one "New" image. Heading and
 * data lines come from the same FormatRecord, which keeps their columns aligned in a fixed-pitch
 * font.
 */
#include "TrxLog.h"

#include <QDateTime>

#include "framework/SysMems.h"
#include "framework/kvSchema.h"
#include "platform/data/Dataset.h"
#include "platform/db/Connection.h"

namespace {
const QString kCrLf = QStringLiteral("\r\n");

enum class Align { None, Left, Right };

// None also means that FormatRecord leaves the field out of the history, so a type added to either
// group above the default becomes part of the log text.
Align AlignmentOf(FieldType t) {
  switch (t) {
    case FieldType::String:
    case FieldType::Boolean:
    case FieldType::Date:
    case FieldType::Time:
    case FieldType::DateTime:
      return Align::Left;
    case FieldType::Smallint:
    case FieldType::Integer:
    case FieldType::Word:
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::BCD:
    case FieldType::AutoInc:
    case FieldType::FMTBcd:
      return Align::Right;
    default:  // memos, blobs, graphics, bytes, fixed char, wide string, 64-bit integers...
      return Align::None;
  }
}

// Gives exactly width characters: with width 6, "Old" gains three spaces and "Inserted" becomes
// "Insert".
QString PadCut(const QString& s, int width) { return s.left(width).leftJustified(width, QLatin1Char(' ')); }

// The width of a TrxLog text column, from the schema (a header value longer than its column is
// cut rather than losing the log row).
int ColumnWidth(const char* column) {
  // Looked up once and kept for later calls. A table or column the schema does not know gives
  // width 0, which Column takes as "do not cut".
  static const TSchemaTable* table = FindSchemaTable(QStringLiteral("TrxLog"));
  if (table)
    for (const TSchemaField& f : table->Fields)
      if (QString::fromLatin1(f.Name).compare(QLatin1String(column), Qt::CaseInsensitive) == 0) return f.Size;
  return 0;
}

QVariant Column(const QString& value, const char* column) {
  const int w = ColumnWidth(column);
  return w > 0 ? QVariant(value.left(w)) : QVariant(value);
}
}  // namespace

TTrxLog::TTrxLog(QObject* owner) : QObject(owner) {}

TTrxLog::~TTrxLog() { ClearEntries(); }

// Commas and line breaks both separate names, and blanks around them are dropped: "Code, Name"
// selects CODE and NAME. An empty list selects every field.
void TTrxLog::SetSelectedFields(const QString& list) {
  QString text = list;
  text.replace(QLatin1Char(','), QLatin1Char('\n'));
  selected_.clear();
  for (const QString& line : text.toUpper().split(QLatin1Char('\n'))) {
    const QString name = line.trimmed();
    if (!name.isEmpty()) selected_ << name;
  }
}

void TTrxLog::BeginLog(const QString& logType, const QString& logMsg, const QString& trxSource,
                       const QString& trxRefNo, const QString& trxType, const QString& cardId) {
  logType_ = logType;
  LogMsg = logMsg;
  TrxSource = trxSource;
  trxRefNo_ = trxRefNo;
  TrxType = trxType;
  cardId_ = cardId;
  // Runs after the header is set but before the entries are cleared, so history added from this
  // callback would be lost.
  if (OnStartTrxLog) OnStartTrxLog(logType_, LogMsg, TrxSource, TrxType, trxRefNo_, cardId_);
  ClearEntries();
}

void TTrxLog::ClearEntries() { entries_.clear(); }

bool TTrxLog::Selected(const Field& f) const {
  return selected_.isEmpty() || selected_.contains(f.FieldName().toUpper());
}

// 23 characters, the same as RowPrefix builds (15 + 1 + 6 + 1); change both together or the
// columns shift.
const QString& TTrxLog::HeaderPrefix() {
  static const QString prefix = QStringLiteral("TableName       Status ");
  return prefix;
}

QString TTrxLog::RowPrefix(const QString& tableName, const QString& status) {
  return PadCut(tableName, 15) + QLatin1Char(' ') + PadCut(status, 6) + QLatin1Char(' ');
}

QString TTrxLog::FormatRecord(const Dataset& dataSet, bool header) const {
  QString line;
  for (int i = 0; i < dataSet.FieldCount(); ++i) {
    const Field& f = dataSet.Fields(i);
    const Align align = AlignmentOf(f.DataType());
    if (align == Align::None || !Selected(f)) continue;
    // The heading must fit as well: a field named CODE with display width 2 takes 4 characters, in
    // the heading line and in each data line.
    const int width = qMax(f.FieldName().size(), f.DisplayWidth());
    const QString text = (header ? f.FieldName() : f.AsString()).left(width);
    line += align == Align::Left ? text.leftJustified(width, QLatin1Char(' '))
                                 : text.rightJustified(width, QLatin1Char(' '));
    line += QLatin1Char(' ');
  }
  return line;
}

// The first call for a table creates its entry, with a heading line when there is a record; later
// calls append data lines to it. Without a record the entry is just the table name and status, and
// a table already entered stays unchanged.
void TTrxLog::AddHistory(const QString& tableName, const QString& status, const Dataset* dataSet) {
  const QString key = tableName.toUpper();
  auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.table == key; });
  if (it == entries_.end()) {
    Entry e{key, dataSet ? HeaderPrefix() + FormatRecord(*dataSet, true) + kCrLf
                         : tableName + QLatin1Char(' ') + status};
    entries_.push_back(std::move(e));
    // push_back may move the entries, so the iterator is taken anew.
    it = entries_.end() - 1;
  }
  if (!dataSet) return;
  it->history += RowPrefix(tableName, status) + FormatRecord(*dataSet, false) + kCrLf;
}

void TTrxLog::WriteLog() {
  // Nothing collected is no error, even without a connection.
  if (entries_.empty()) return;
  if (!IB_Connection) throw EDatasetError(QStringLiteral("The transaction log has no connection."));
  // Taken once, so all rows of one transaction carry the same time.
  const QDateTime now = QDateTime::currentDateTime();
  const QString user = SysMem ? SysMem->UserCode : QString();
  for (const Entry& e : entries_) {
    IB_Connection->ExecuteNonQuery(
        QStringLiteral("INSERT INTO TrxLog (LogDate,LogType,Remark,UserID,Source,DocNo,DocType,CardID,History) "
                       "VALUES (?,?,?,?,?,?,?,?,?)"),
        {now, Column(logType_, "LogType"), Column(LogMsg, "Remark"), Column(user, "UserID"),
         Column(TrxSource, "Source"), Column(trxRefNo_, "DocNo"), Column(TrxType, "DocType"),
         Column(cardId_, "CardID"), e.history});
  }
}

void TTrxLog::StartEntry(const QString& logType, const QString& tableName, const Dataset& dataSet,
                         const QString& trxRefNo, const QString& cardId) {
  // Message, source and type are passed back unchanged, so they must be set on the object before
  // StartEntry.
  BeginLog(logType, LogMsg, TrxSource, trxRefNo, TrxType, cardId);
  AddHistory(tableName, QStringLiteral("Old"), &dataSet);
}

void TTrxLog::CompleteEntry(const QString& tableName, const Dataset* dataSet) {
  // Without a record only what was collected earlier is written, such as the "Old" image alone.
  if (dataSet) AddHistory(tableName, QStringLiteral("New"), dataSet);
  WriteLog();
}

QStringList TTrxLog::EntryNames() const {
  QStringList names;
  for (const Entry& e : entries_) names << e.table;
  return names;
}

QString TTrxLog::EntryText(const QString& tableName) const {
  const QString key = tableName.toUpper();
  for (const Entry& e : entries_)
    if (e.table == key) return e.history;
  return {};
}

// ShowViewer and ShowTransactionLog are in TrxLogView.cpp, beside the viewer.
