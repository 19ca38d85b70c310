#pragma once
// The transaction (audit) log: a component a data module keeps to record who changed or deleted
// which record, when, and the record's field values before and after. It collects a text history
// per table and writes one TrxLog row per table.
//
// A data module does not call it by hand: its logged table (TLoggedTable, LoggedTable.h) starts
// the entry when an edit or delete begins and writes it inside the transaction of the change, so
// a change and its audit rows commit together or not at all.
//
// Insertions are not logged. Several tables may be logged under one header (BeginLog once, then
// AddHistory per table): each table gets its own row, all with the same LogDate.
//
// History text of one table (lines end with CR LF):
//   "TableName       Status " + the field-name line of the dataset
//   <table name cut/padded to 15> <status cut/padded to 6> <value line>   (one per AddHistory)
// Every column of the field and value lines is as wide as the larger of the field's name and
// its display width, followed by one blank; text, Boolean and date/time fields are left-aligned,
// numbers right-aligned; memos, blobs and the other types are left out.
//
// Secrets never reach the history: a password field (IsSecretField: UserPswd, Passwd, ...) is
// written without its value: blank in the "Old" line, and "changed" in the "New" line when the
// value differs from the one the "Old" line saw (the old value is kept in memory only).
#include <QObject>
#include <QVariant>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class DbConnection;
class Dataset;
class Field;

class TTrxLog : public QObject {
  Q_OBJECT
 public:
  using TOnStartTrxLogEvent =
      std::function<void(const QString& logType, QString& logMsg, QString& trxSource, QString& trxType,
                         QString& trxRefNo, QString& cardId)>;

  explicit TTrxLog(QObject* owner = nullptr);
  ~TTrxLog() override;

  DbConnection* IB_Connection = nullptr;
  QString UserCode;   // UserID of the rows: the login the data module works for
  QString LogMsg;     // Remark
  QString TrxSource;  // Source
  QString TrxType;    // DocType
  TOnStartTrxLogEvent OnStartTrxLog;

  // Field names to record (upper case); empty = every field. "Code,Name" and two lines "Code"
  // and "Name" mean the same.
  QStringList SelectedFields() const { return selected_; }
  void SetSelectedFields(const QString& list);
  void SetSelectedFields(const QStringList& list) { SetSelectedFields(list.join(QLatin1Char('\n'))); }

  // Stores the header of a new log entry ("E" edit, "D" delete), lets OnStartTrxLog adjust it,
  // then clears the entries.
  void BeginLog(const QString& logType, const QString& logMsg, const QString& trxSource, const QString& trxRefNo,
                const QString& trxType, const QString& cardId);
  void ClearEntries();
  // Appends the current record of the dataset to the history of the table (see above). Without a
  // dataset, only creates a one-line entry "TableName Status" when the table has none.
  void AddHistory(const QString& tableName, const QString& status, const Dataset* dataSet);
  // The field-name line (header) or the value line of the current record.
  QString FormatRecord(const Dataset& dataSet, bool header) const;
  // Writes one TrxLog row per entry, in the order the entries were created. A failing insert
  // throws; rows already written stay. The entries stay until the next BeginLog/ClearEntries.
  void WriteLog();

  // Shortcuts of the calling pattern: BeginLog with this component's LogMsg/TrxSource/TrxType and
  // the given reference number, then the "Old" row of the dataset's current record.
  void StartEntry(const QString& logType, const QString& tableName, const Dataset& dataSet,
                  const QString& trxRefNo = {}, const QString& cardId = {});
  // The "New" row (when a dataset is given) and WriteLog.
  void CompleteEntry(const QString& tableName, const Dataset* dataSet = nullptr);

  // The entries: upper-case table names in creation order, and the history text of one.
  QStringList EntryNames() const;
  QString EntryText(const QString& tableName) const;
  QString LogType() const { return logType_; }

  // The entries as they stand, to put back when the change they belong to failed.
  struct Snapshot {
    std::vector<std::pair<QString, QString>> entries;  // table, history
    std::vector<std::pair<QString, QVariant>> secrets;
  };
  Snapshot Save() const;
  void Restore(const Snapshot& s);

  // A password field: its value never goes into the history.
  static bool IsSecretField(const QString& fieldName);
  // The text of a changed secret in the "New" line.
  static const QString& SecretChangedText();

  static QString RowPrefix(const QString& tableName, const QString& status);
  static const QString& HeaderPrefix();

 private:
  struct Entry {
    QString table;
    QString history;
  };
  bool Selected(const Field& f) const;
  // The value line; secret fields show secretText(field) instead of their value.
  QString FormatLine(const Dataset& dataSet, bool header, const std::function<QString(const Field&)>& secretText) const;
  QString logType_;
  QString trxRefNo_;
  QString cardId_;
  QStringList selected_;
  std::vector<Entry> entries_;
  // "TABLE.FIELD" -> the value the "Old" line saw, for the secret fields.
  std::vector<std::pair<QString, QVariant>> secrets_;
};
