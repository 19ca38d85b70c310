#include "kdQryDBDm.h"

#include <QFileInfo>
#include <QRegularExpression>

#include "framework/QryAccess.h"
#include "framework/kvMainDm.h"
#include "framework/kvSchema.h"
#include "platform/core/Errors.h"
#include "platform/data/DataSource.h"
#include "platform/data/SqlDataset.h"
#include "platform/db/Connection.h"
#include "platform/db/StatementWait.h"
#include "platform/settings/SettingsStore.h"

namespace {

const QString kSection = QStringLiteral("SQL History");
constexpr long long kNoPrivilege = 335544352;  // isc_no_priv: no permission for an access to an object

// The table of "SELECT <columns> FROM <table> [alias] [WHERE ...] [ORDER BY ...]" when nothing
// else is read; "" otherwise.
QString SingleTable(const QString& statement) {
  static const QRegularExpression shape(
      QStringLiteral(R"(^SELECT\s+.+?\s+FROM\s+([A-Za-z][A-Za-z0-9_$]*)(?:\s+(?!WHERE\b|ORDER\b)[A-Za-z][A-Za-z0-9_$]*)?)"
                     R"(\s*(?:(?:WHERE|ORDER\s+BY)\b.*)?$)"),
      QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
  static const QRegularExpression other(QStringLiteral(R"(\b(JOIN|UNION|GROUP\s+BY|DISTINCT|HAVING|PLAN)\b)"),
                                        QRegularExpression::CaseInsensitiveOption);
  const auto m = shape.match(statement);
  if (!m.hasMatch() || other.match(statement).hasMatch()) return {};
  return m.captured(1);
}

// For each character of the statement, whether it is SQL text itself: false inside a string
// literal, a quoted name and a comment.
QVector<bool> CodeMask(const QString& sql) {
  QVector<bool> code(sql.size(), true);
  for (int i = 0; i < sql.size();) {
    int end = i + 1;
    if (sql[i] == u'\'' || sql[i] == u'"') {
      const QChar quote = sql[i];
      while (end < sql.size()) {
        if (sql[end] == quote) {
          if (end + 1 < sql.size() && sql[end + 1] == quote) {
            end += 2;  // a doubled quote stays inside
            continue;
          }
          ++end;
          break;
        }
        ++end;
      }
    } else if (sql.mid(i, 2) == QLatin1String("--")) {
      end = int(sql.indexOf(u'\n', i));
      if (end < 0) end = int(sql.size());
    } else if (sql.mid(i, 2) == QLatin1String("/*")) {
      end = int(sql.indexOf(QLatin1String("*/"), i + 2));
      end = end < 0 ? int(sql.size()) : end + 2;
    } else {
      i = end;
      continue;
    }
    for (int k = i; k < end; ++k) code[k] = false;
    i = end;
  }
  return code;
}

// Where the statement's text names one of the engine's security tables (SEC$USERS ...).
bool ReadsSecurityTables(const QString& sql, const QVector<bool>& code) {
  static const QRegularExpression sec(QStringLiteral(R"(\bSEC\$)"), QRegularExpression::CaseInsensitiveOption);
  for (auto it = sec.globalMatch(sql); it.hasNext();)
    if (code[it.next().capturedStart()]) return true;
  return false;
}

// A statement the clerk stopped (Cancel of its wait window): its failure, or the error when it
// failed for another cause.
bool StoppedByClerk(const StatementWait& wait, const EDatabaseError& e) {
  return wait.Cancelled() && (e.HasCode(FbCodes::Cancelled) || e.IsConnectionLost());
}

QString StoppedText(bool select, const EDatabaseError& e) {
  QString text = select ? QStringLiteral("The statement was stopped before it ended, so there are no rows to show.")
                        : QStringLiteral("The statement was stopped before it ended: nothing it changed was kept.");
  if (e.IsConnectionLost())
    text += QStringLiteral(" The database server did not answer the stop, so the connection to it was closed: the next "
                           "statement connects to it again.");
  return text;
}

// Characters that look like the SQL punctuation a clerk means and are not it (typed on another
// keyboard, or pasted from a document): the engine reads them as words it does not know.
QString LookalikeOf(QChar c) {
  switch (c.unicode()) {
    case 0x037E: return QStringLiteral("a Greek question mark, which looks like \";\"");
    case 0xFF1B: return QStringLiteral("a full-width semicolon, which looks like \";\"");
    case 0xFF0C: return QStringLiteral("a full-width comma, which looks like \",\"");
    case 0x2018: case 0x2019: return QStringLiteral("a curly quote, which looks like \"'\"");
    case 0x201C: case 0x201D: return QStringLiteral("a curly double quote, which looks like '\"'");
    case 0x00A0: return QStringLiteral("a no-break space");
    case 0xFF08: case 0xFF09: return QStringLiteral("a full-width bracket, which looks like \"(\" or \")\"");
    default: return {};
  }
}

// The engine's "Token unknown - line L, column C" in words: where it stopped, the text there and,
// for a character that only looks like SQL punctuation, which one it is. "" for another error.
QString TokenUnknownInWords(const QString& statement, const EDatabaseError& e) {
  static const QRegularExpression at(QStringLiteral(R"(Token unknown - line (\d+), column (\d+)\s*\n?([^\n]*))"));
  const auto m = at.match(e.Message() + u'\n' + e.Details());
  if (!m.hasMatch()) return {};
  const int line = m.captured(1).toInt(), column = m.captured(2).toInt();
  QString token = m.captured(3).trimmed();
  if (token.size() >= 3 && token.startsWith(u'(') && token.endsWith(u')')) token = token.mid(1, token.size() - 2);
  QString explained;
  const QVector<bool> code = CodeMask(statement);
  for (int i = 0; i < statement.size(); ++i)
    if (code[i])
      if (const QString like = LookalikeOf(statement[i]); !like.isEmpty()) {
        explained = QStringLiteral(" Character %1 of the statement is %2 but is not it: type it again on an English "
                                   "keyboard.")
                        .arg(i + 1)
                        .arg(like);
        break;
      }
  return QStringLiteral("The statement has a word or character the database does not know at line %1, column %2: \"%3\".%4 "
                        "Check what is written there and run it again.")
      .arg(line)
      .arg(column)
      .arg(token, explained);
}

QString SecurityTablesRefused() {
  return QStringLiteral("The query tool does not read the database server's own user list (the SEC$ tables): it is "
                        "kept in the server's security database, outside the school's database. The program's users "
                        "are in QV_USERS.");
}

}  // namespace

// ---------------------------------------------------------------------------------- history

QString TQryHistory::FileName(const QString& userCode) {
  static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_-]+$"));
  const QString name = plain.match(userCode).hasMatch() ? userCode : QString::fromLatin1(userCode.toUtf8().toHex());
  return qv::settings::ConfigDir() + QStringLiteral("/quorvelqry-") + name + QStringLiteral(".ini");
}

void TQryHistory::Load(const QString& fileName) {
  entries_.clear();
  qv::settings::SettingsStore store(fileName, true);
  for (int i = 0; i < MaxEntries; ++i) {
    const QString v = store.ReadString(kSection, QString::number(i));
    if (!v.trimmed().isEmpty()) entries_ << v;
  }
  position_ = int(entries_.size()) - 1;
}

void TQryHistory::Save(const QString& fileName) const {
  qv::settings::SettingsStore store(fileName, true);
  store.EraseSection(kSection);
  for (int i = 0; i < entries_.size(); ++i) store.WriteString(kSection, QString::number(i), entries_[i]);
}

bool TQryHistory::Add(const QString& sql) {
  if (sql.trimmed().isEmpty() || entries_.contains(sql, Qt::CaseInsensitive)) return false;
  entries_ << sql;
  while (entries_.size() > MaxEntries) entries_.removeFirst();
  return true;
}

QString TQryHistory::Prior(bool* any) {
  position_ = std::max(position_ - 1, 0);
  if (any) *any = !entries_.isEmpty();
  return entries_.isEmpty() ? QString() : entries_.value(std::min(position_, int(entries_.size()) - 1));
}

QString TQryHistory::Next() {
  position_ = std::min(position_ + 1, MaxEntries);
  if (position_ >= entries_.size()) {
    position_ = int(entries_.size());
    return {};
  }
  return entries_[position_];
}

// ---------------------------------------------------------------------------------- data module

TdmQryDB::TdmQryDB(TdmMain& main, QObject* owner) : QObject(owner), main_(main) {
  dsResult = new DataSource(this);
}

TdmQryDB::~TdmQryDB() {
  dsResult->SetDataSet(nullptr);
}

QString TdmQryDB::StatementText(const QString& text) {
  QString s = text;
  s.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
  s.replace(u'\n', u' ');
  s.replace(u'\r', u' ');
  s.replace(QChar(0x2029), u' ');  // the paragraph separator of a selection in a text editor
  return s.trimmed();
}

bool TdmQryDB::IsSelect(const QString& statement) {
  // "SELECT" and a blank of any kind (a tab, a line break typed in the editor).
  return statement.size() > 6 && statement.left(6).compare(QStringLiteral("SELECT"), Qt::CaseInsensitive) == 0 &&
         statement.at(6).isSpace();
}

TdmQryDB::TResultFile TdmQryDB::ResultFile(const QString& chosenName, const QString& extension) {
  QString ext = extension.toLower();
  if (ext.startsWith(u'.')) ext.remove(0, 1);
  if (ext == QLatin1String("xls")) ext = QStringLiteral("xlsx");
  if (ext.isEmpty()) ext = QStringLiteral("txt");
  const QFileInfo fi(chosenName);
  const QString stem = fi.suffix().isEmpty() ? chosenName : chosenName.left(chosenName.size() - fi.suffix().size() - 1);
  TResultFile r;
  r.fileName = stem + u'.' + ext;
  static const QStringList formats = {QStringLiteral("txt"), QStringLiteral("tsv"), QStringLiteral("csv"),
                                      QStringLiteral("xlsx"), QStringLiteral("xml")};
  r.format = std::max(0, int(formats.indexOf(ext)));
  return r;
}

DbConnection& TdmQryDB::QueryConnection() {
  if (main_.Session.ServiceUser) return *main_.db;
  if (!readOnly_ || !readOnly_->Connected()) readOnly_ = OpenQueryConnection(*main_.db);
  return *readOnly_;
}

void TdmQryDB::showRows(const QString& statement, DbConnection& connection) {
  auto q = std::make_unique<SqlQuery>(this);
  q->SetConnection(&connection);
  q->SetSQL(statement);
  q->Open();
  editable_ = false;
  if (main_.Session.ServiceUser) {
    // Editable only when every key column of a known table is in the result.
    const TSchemaTable* t = FindSchemaTable(SingleTable(statement));
    if (t && *t->Key) {
      const QString key = QString::fromLatin1(t->Key);
      bool keyShown = true;
      for (const QString& k : key.split(u';'))
        if (!q->FindField(k)) keyShown = false;
      if (keyShown) {
        q->SetUpdateTable(QString::fromLatin1(t->Name), key);
        editable_ = true;
      }
    }
  }
  q->SetReadOnly(!editable_);
  dsResult->SetDataSet(q.get());
  result_ = std::move(q);
}

void TdmQryDB::RequireQueryRight() const {
  const TSessionInfo& session = main_.Session;
  if (session.Privileged()) return;
  bool granted = false;
  if (main_.db && main_.db->Connected() && !session.UserCode.isEmpty()) {
    try {
      granted = main_.db->Scalar(QStringLiteral("SELECT COUNT(*) FROM UserRights WHERE Code = ? AND UPPER(FormName) = ?"),
                                 {session.UserCode, QStringLiteral("FRMQRYDB")})
                    .toInt() > 0;
    } catch (const EDatabaseError&) {
      granted = false;  // an unreadable rights table grants nothing
    }
  }
  if (!granted) throw ERightsError(QStringLiteral("Access Denied !"));
}

QString TdmQryDB::CheckedStatement(const QString& statement) {
  QString sql = statement;
  QVector<bool> code = CodeMask(sql);
  // One statement: a closing ";" is left out, any other one refused.
  if (!sql.isEmpty() && sql.endsWith(u';') && code.last()) {
    sql.chop(1);
    sql = sql.trimmed();
    code = CodeMask(sql);
  }
  // A block of the engine's procedure language is one statement whose ";" end its inner lines.
  static const QRegularExpression block(QStringLiteral(R"(^EXECUTE\s+BLOCK\b)"), QRegularExpression::CaseInsensitiveOption);
  if (block.match(sql).hasMatch()) {
    if (!main_.Session.ServiceUser)
      throw ERightsError(QStringLiteral("EXECUTE BLOCK runs a block of the database's own procedure language, which can "
                                        "change the school's data: the query tool runs only SELECT statements for your "
                                        "user."));
    return sql;
  }
  for (int i = 0; i < sql.size(); ++i)
    if (code[i] && sql[i] == u';')
      throw EQuorvelError(QStringLiteral("The query tool runs one statement at a time, and this text holds more than one "
                                         "(a \";\" at character %1 ends the first). Run each statement by itself.")
                              .arg(i + 1));
  if (main_.Session.ServiceUser) return sql;
  // The server's own accounts are no school data, and their table lives in the server's
  // security database, which a workstation's account may not even open.
  if (ReadsSecurityTables(sql, code)) throw EQuorvelError(SecurityTablesRefused());
  static const QRegularExpression withLock(QStringLiteral(R"(\bWITH\s+LOCK\b)"), QRegularExpression::CaseInsensitiveOption);
  for (auto it = withLock.globalMatch(sql); it.hasNext();)
    if (code[it.next().capturedStart()])
      throw EQuorvelError(QStringLiteral("WITH LOCK locks the rows it reads for a change, and the query tool changes "
                                         "nothing for your user: run the statement without WITH LOCK."));
  static const QRegularExpression next(QStringLiteral(R"(\bNEXT\s+VALUE\s+FOR\b)"), QRegularExpression::CaseInsensitiveOption);
  for (auto it = next.globalMatch(sql); it.hasNext();)
    if (code[it.next().capturedStart()])
      throw EQuorvelError(QStringLiteral("NEXT VALUE FOR moves a generator on, and the query tool changes nothing. "
                                         "GEN_ID(<generator>, 0) reads a generator's value."));
  // GEN_ID(name, 0) reads a generator and changes nothing; the query account may not use
  // generators (any other step changes one), so the value is read here, through the school's
  // own connection with the generator's name as the catalog holds it, and put into the text.
  static const QRegularExpression genId(
      QStringLiteral(R"(\bGEN_ID\s*\(\s*("(?:[^"]|"")+"|[A-Za-z][A-Za-z0-9_$]*)\s*,\s*([^()]*?)\s*\))"),
      QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression anyGenId(QStringLiteral(R"(\bGEN_ID\b)"), QRegularExpression::CaseInsensitiveOption);
  QString out;
  int last = 0;
  for (auto it = genId.globalMatch(sql); it.hasNext();) {
    const auto m = it.next();
    if (!code[m.capturedStart()]) continue;
    const QString written = m.captured(1);
    const QString name = written.startsWith(u'"') ? written.mid(1, written.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""))
                                                  : written.toUpper();
    bool zero = false;
    const qlonglong step = m.captured(2).toLongLong(&zero);
    if (!zero || step != 0)
      throw EQuorvelError(QStringLiteral("GEN_ID(%1, %2) moves the generator %1 on by %2, and the query tool changes "
                                         "nothing. GEN_ID(%1, 0) reads its value.")
                              .arg(written, m.captured(2)));
    const QString stored =
        main_.db->Scalar(QStringLiteral("SELECT TRIM(RDB$GENERATOR_NAME) FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME = ?"),
                         {name})
            .toString();
    if (stored.isEmpty())
      throw EQuorvelError(QStringLiteral("There is no generator %1 in this database.").arg(written));
    QString quoted = stored;
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    const qlonglong value =
        main_.db->Scalar(QStringLiteral("SELECT GEN_ID(\"%1\", 0) FROM RDB$DATABASE").arg(quoted)).toLongLong();
    out += sql.mid(last, m.capturedStart() - last) + QStringLiteral("CAST(%1 AS BIGINT)").arg(value);
    last = int(m.capturedEnd());
  }
  out += sql.mid(last);
  // A GEN_ID left (its step an expression): refused in words rather than by the server.
  const QVector<bool> outCode = CodeMask(out);
  for (auto it = anyGenId.globalMatch(out); it.hasNext();)
    if (outCode[it.next().capturedStart()])
      throw EQuorvelError(QStringLiteral("The query tool reads a generator only as GEN_ID(<generator>, 0), with the "
                                         "step written as 0: any other step moves the generator on."));
  return out;
}

void TdmQryDB::ClearResult() {
  dsResult->SetDataSet(nullptr);
  result_.reset();
  editable_ = false;
}

TdmQryDB::TRun TdmQryDB::Run(const QString& text) {
  TRun run;
  run.statement = StatementText(text);
  if (run.statement.isEmpty()) return run;
  // The rows of the statement before go: after a failure the grid shows none, not rows that
  // are not this statement's.
  ClearResult();
  RequireQueryRight();
  const QString sql = CheckedStatement(run.statement);
  if (IsSelect(sql)) {
    DbConnection& connection = QueryConnection();
    const StatementWait wait(connection, RunningText());
    try {
      showRows(sql, connection);
    } catch (const EDatabaseError& e) {
      if (StoppedByClerk(wait, e)) {
        ClearResult();
        run.outcome = Outcome::Stopped;
        run.stopped = StoppedText(true, e);
        return run;
      }
      if (ReadsSecurityTables(sql, CodeMask(sql)))
        throw EDatabaseError(SecurityTablesRefused(),
                             e.GdsCode(), e.SqlCode(), e.Message() + u'\n' + e.Details(), e.Codes());
      if (const QString words = TokenUnknownInWords(sql, e); !words.isEmpty())
        throw EDatabaseError(words, e.GdsCode(), e.SqlCode(), e.Message() + u'\n' + e.Details(), e.Codes());
      if (main_.Session.ServiceUser || !e.HasCode(kNoPrivilege)) throw;
      // A table whose password column is withheld: say where its other columns are.
      QStringList views;
      for (const QString& t : QueryWithheldTables()) views << t + QStringLiteral(" as ") + QueryViewName(t);
      throw EDatabaseError(QStringLiteral("This statement reads a table or column the query tool does not show. The "
                                          "tables holding passwords are read through views without them: ") +
                               views.join(QStringLiteral(", ")) + u'.',
                           e.GdsCode(), e.SqlCode(), e.Details(), e.Codes());
    }
    run.outcome = Outcome::Rows;
    return run;
  }
  if (!main_.Session.ServiceUser)
    throw ERightsError(QStringLiteral("Your are not allow to execute INSERT and UPDATE command !"));
  const StatementWait wait(*main_.db, RunningText());
  try {
    run.rowsAffected = std::max(0, main_.db->ExecuteNonQuery(sql));
  } catch (const EDatabaseError& e) {
    if (!StoppedByClerk(wait, e)) {
      if (const QString words = TokenUnknownInWords(sql, e); !words.isEmpty())
        throw EDatabaseError(words, e.GdsCode(), e.SqlCode(), e.Message() + u'\n' + e.Details(), e.Codes());
      throw;
    }
    run.outcome = Outcome::Stopped;
    run.stopped = StoppedText(false, e);
    return run;
  }
  run.outcome = Outcome::Executed;
  return run;
}
