/*
 * Collects a text history per table in memory and turns it into TrxLog rows. BeginLog sets the
 * header values and empties the entries, AddHistory appends one formatted line per call that has a
 * dataset, and WriteLog inserts what has gathered; StartEntry and CompleteEntry bundle these steps
 * for a change to one table. Value lines come from FormatLine, which asks a callback for the text
 * of password fields. The order matters: the "Old" line must be added before the "New" one,
 * because it stores the value the later line is compared with.
 */
#include "TrxLog.h"

#include <QDateTime>

#include "framework/kvSchema.h"
#include "platform/data/Dataset.h"
#include "platform/db/Connection.h"

namespace {
const QString kCrLf = QStringLiteral("\r\n");

enum class Align { None, Left, Right };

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

QString PadCut(const QString& s, int width) { return s.left(width).leftJustified(width, QLatin1Char(' ')); }

// The width of a TrxLog text column, from the schema (a header value longer than its column is
// cut rather than losing the log row).
int ColumnWidth(const char* column) {
  // The schema is searched once and the table pointer kept for the rest of the run. A width of 0
  // stands for an unknown table or column, and Column then passes the value on uncut.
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

void TTrxLog::SetSelectedFields(const QString& list) {
  QString text = list;
  text.replace(QLatin1Char(','), QLatin1Char('\n'));
  selected_.clear();
  // Names are kept trimmed and in upper case, the form Selected compares with: "Code, name" gives
  // CODE and NAME. Text holding only separators and blanks leaves the list empty, which selects
  // every field.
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
  // The handler gets the stored members by reference, so what it changes is what WriteLog inserts.
  // It runs before the clearing, so entries added from within it are dropped.
  if (OnStartTrxLog) OnStartTrxLog(logType_, LogMsg, TrxSource, TrxType, trxRefNo_, cardId_);
  ClearEntries();
}

// Secrets go with the entries, so a "New" line is not compared with the "Old" value of an earlier
// change.
void TTrxLog::ClearEntries() {
  entries_.clear();
  secrets_.clear();
}

bool TTrxLog::IsSecretField(const QString& fieldName) {
  // A name that is, or ends with, one of these (any case); asked for every field of every row
  // logged, so without copying the name (all of them end with a D).
  if (!fieldName.endsWith(QLatin1Char('D'), Qt::CaseInsensitive)) return false;
  static const QLatin1String ends[]{QLatin1String("PASSWD"), QLatin1String("PASSWORD"),
                                    QLatin1String("PSWD"), QLatin1String("PWD")};
  for (const QLatin1String end : ends)
    if (fieldName.endsWith(end, Qt::CaseInsensitive)) return true;
  return false;
}

const QString& TTrxLog::SecretChangedText() {
  static const QString text = QStringLiteral("changed");
  return text;
}

// Copies entries and secrets only; the header values set by BeginLog are not part of the snapshot,
// and Restore leaves them as they are.
TTrxLog::Snapshot TTrxLog::Save() const {
  Snapshot s;
  for (const Entry& e : entries_) s.entries.emplace_back(e.table, e.history);
  s.secrets = secrets_;
  return s;
}

void TTrxLog::Restore(const Snapshot& s) {
  entries_.clear();
  for (const auto& [table, history] : s.entries) entries_.push_back(Entry{table, history});
  secrets_ = s.secrets;
}

bool TTrxLog::Selected(const Field& f) const {
  return selected_.isEmpty() || selected_.contains(f.FieldName().toUpper());
}

// Its 23 characters match RowPrefix, 15 + 1 + 6 + 1, so the field names stand above their values.
const QString& TTrxLog::HeaderPrefix() {
  static const QString prefix = QStringLiteral("TableName       Status ");
  return prefix;
}

QString TTrxLog::RowPrefix(const QString& tableName, const QString& status) {
  return PadCut(tableName, 15) + QLatin1Char(' ') + PadCut(status, 6) + QLatin1Char(' ');
}

QString TTrxLog::FormatRecord(const Dataset& dataSet, bool header) const {
  return FormatLine(dataSet, header, [](const Field&) { return QString(); });
}

QString TTrxLog::FormatLine(const Dataset& dataSet, bool header,
                            const std::function<QString(const Field&)>& secretText) const {
  QString line;
  line.reserve(256);
  for (int i = 0; i < dataSet.FieldCount(); ++i) {
    const Field& f = dataSet.Fields(i);
    const Align align = AlignmentOf(f.DataType());
    if (align == Align::None || !Selected(f)) continue;
    const bool secret = IsSecretField(f.FieldName());
    // The width depends on the field and not on the value, so header and value lines line up. A
    // password field named Pwd with display width 3 gets 7, enough for "changed" uncut.
    int width = qMax(f.FieldName().size(), f.DisplayWidth());
    if (secret) width = qMax(width, SecretChangedText().size());
    const QString value = header ? f.FieldName() : secret ? secretText(f) : f.AsString();
    // Cut to the width, then padded to it.
    line += align == Align::Left ? value.leftJustified(width, QLatin1Char(' '), true)
                                 : value.rightJustified(width, QLatin1Char(' '), true);
    line += QLatin1Char(' ');
  }
  return line;
}

void TTrxLog::AddHistory(const QString& tableName, const QString& status, const Dataset* dataSet) {
  const QString key = tableName.toUpper();
  auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.table == key; });
  if (it == entries_.end()) {
    // The field-name line is made once, from the dataset of the first call; later rows line up
    // under it only if they come with the same fields and widths.
    Entry e{key, dataSet ? HeaderPrefix() + FormatRecord(*dataSet, true) + kCrLf
                         : tableName + QLatin1Char(' ') + status};
    entries_.push_back(std::move(e));
    it = entries_.end() - 1;
  }
  if (!dataSet) return;
  // A secret's value stays in memory (the "Old" value) and never reaches the text.
  const bool before = status.compare(QStringLiteral("Old"), Qt::CaseInsensitive) == 0;
  // FormatLine calls this for each password field it prints. The "Old" pass stores the value,
  // replacing one stored earlier, and returns blank; another status compares with the stored
  // value, and returns blank too when there is none.
  auto secretText = [&](const Field& f) -> QString {
    const QString name = key + QLatin1Char('.') + f.FieldName().toUpper();
    auto s = std::find_if(secrets_.begin(), secrets_.end(), [&](const auto& p) { return p.first == name; });
    if (before) {
      if (s == secrets_.end()) secrets_.emplace_back(name, f.Value());
      else s->second = f.Value();
      return {};
    }
    if (s == secrets_.end()) return {};
    const QVariant now = f.Value();
    // Null and empty text count as equal, so a password going from null to "" is not reported as
    // changed.
    const bool same = (s->second.isNull() || s->second.toString().isEmpty())
                          ? (now.isNull() || now.toString().isEmpty())
                          : s->second.toString() == now.toString();
    return same ? QString() : SecretChangedText();
  };
  it->history += RowPrefix(tableName, status) + FormatLine(*dataSet, false, secretText) + kCrLf;
}

void TTrxLog::WriteLog() {
  if (entries_.empty()) return;
  if (!IB_Connection) throw EDatasetError(QStringLiteral("The transaction log has no connection."));
  const QDateTime now = QDateTime::currentDateTime();
  const QString& user = UserCode;
  for (const Entry& e : entries_) {
    // The history goes in whole, while the header texts are cut to their columns. Nothing is
    // cleared afterwards, so a second call inserts the same rows again.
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
  // Passing the members back in assigns them to themselves, so a text OnStartTrxLog changed in
  // them carries over to the next entry unless the caller sets it again. The reference number and
  // card come fresh from the arguments.
  BeginLog(logType, LogMsg, TrxSource, trxRefNo, TrxType, cardId);
  AddHistory(tableName, QStringLiteral("Old"), &dataSet);
}

void TTrxLog::CompleteEntry(const QString& tableName, const Dataset* dataSet) {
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

