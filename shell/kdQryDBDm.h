#pragma once
// The query tool's work without its window: the statement history (TQryHistory) and the running
// of a typed statement (TdmQryDB).
//
// A statement that does not begin with "SELECT " is refused for everybody but the service user.
// The service user's statements run on the school's connection, and the result of a SELECT from
// one table whose key columns are in the result can be edited. Everybody else's run on the
// read-only connection of framework/QryAccess, where the server refuses any change whatever the
// text and withholds the password columns (a query of their tables is told to use the views).
//
// The tool is for the service user, supervisors and users granted its menu item ("FRMQRYDB"):
// anyone else's statement is refused with "Access Denied !" (ERightsError) here, whatever window
// or code asks.
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

class DataSource;
class DbConnection;
class SqlQuery;
class TdmMain;

// The statements run, in the order of their first successful run: at most 100, a statement
// already there (ignoring case) is not added again, the 101st pushes out the oldest. A position
// walks through them (Prior / Next).
class TQryHistory {
 public:
  static constexpr int MaxEntries = 100;

  // The history file of a user: "quorvelqry-<user>.ini" in the configuration folder (a user code
  // that is not plain letters, digits, "_" and "-" is written in hex), owner-only.
  static QString FileName(const QString& userCode);
  // Reads keys "0" .. "99" of section "SQL History"; blank values are skipped. The position is
  // the last entry.
  void Load(const QString& fileName);
  // Writes entry i under key "i" (the section is written anew).
  void Save(const QString& fileName) const;

  // Appends a statement not yet in the history; answers whether it was added. The position
  // stays.
  bool Add(const QString& sql);
  const QStringList& Entries() const { return entries_; }
  int Position() const { return position_; }
  // One back, not below 0: the entry there, or none for an empty history.
  QString Prior(bool* any = nullptr);
  // One on, not past the end: the entry there, or "" past the last entry (the position is then
  // the number of entries).
  QString Next();

 private:
  QStringList entries_;
  int position_ = -1;
};

class TdmQryDB : public QObject {
  Q_OBJECT
 public:
  explicit TdmQryDB(TdmMain& main, QObject* owner = nullptr);
  ~TdmQryDB() override;

  // What the result grid shows (its dataset is made anew by every SELECT).
  DataSource* dsResult = nullptr;
  SqlQuery* Result() const { return result_.get(); }
  // Whether the shown result may be edited (the service user's single-table SELECT with key).
  bool ResultEditable() const { return editable_; }

  // The text a run takes: line breaks become blanks, then trimmed.
  static QString StatementText(const QString& text);
  // The first seven characters are "SELECT " (case ignored).
  static bool IsSelect(const QString& statement);

  enum class Outcome { Nothing, Rows, Executed, Stopped };
  struct TRun {
    Outcome outcome = Outcome::Nothing;
    QString statement;  // the text that ran
    int rowsAffected = 0;  // for Executed
    QString stopped;  // for Stopped: what the clerk is told
  };
  // What the wait window of a statement that runs long says it waits for.
  static QString RunningText() { return QStringLiteral("Running the SQL statement"); }
  // Runs a statement (StatementText applied): a SELECT shows its rows in the result, anything
  // else is executed for the service user (rows affected) and refused for the others
  // (ERightsError "Your are not allow to execute INSERT and UPDATE command !"). An empty text
  // does nothing. Errors of the database are thrown.
  //
  // A statement that runs longer than a moment shows a wait window with Cancel (StatementWait):
  // Cancel stops it in the engine, and the run answers Stopped, with no rows and nothing changed;
  // the connection serves the next statement.
  TRun Run(const QString& text);
  // Refuses (ERightsError "Access Denied !") a user who may not use the tool.
  void RequireQueryRight() const;

  // Where a result goes and in which export format: the chosen name with the file type's
  // extension in place of its own ("xls" becomes "xlsx"); tsv 1, csv 2, xlsx 3, xml 4, else 0
  // (fixed-width text).
  struct TResultFile {
    QString fileName;
    int format = 0;
  };
  static TResultFile ResultFile(const QString& chosenName, const QString& extension);

  // The connection the statements of this session run on (opened at the first use for users
  // other than the service user).
  DbConnection& QueryConnection();

 private:
  void showRows(const QString& statement, DbConnection& connection);
  void ClearResult();
  // The statement as it runs: one statement only (a closing ";" left out); for users other than
  // the service user GEN_ID(generator, 0) replaced by the generator's value, and anything else
  // that moves a generator refused. Throws EQuorvelError saying why a statement is refused.
  QString CheckedStatement(const QString& statement);
  TdmMain& main_;
  std::unique_ptr<DbConnection> readOnly_;
  std::unique_ptr<SqlQuery> result_;
  bool editable_ = false;
};
