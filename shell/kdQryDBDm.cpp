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

TdmQryDB::TRun TdmQryDB::Run(const QString& text) {
  TRun run;
  run.statement = StatementText(text);
  if (run.statement.isEmpty()) return run;
  RequireQueryRight();
  if (IsSelect(run.statement)) {
    try {
      showRows(run.statement, QueryConnection());
    } catch (const EDatabaseError& e) {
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
  run.rowsAffected = std::max(0, main_.db->ExecuteNonQuery(run.statement));
  run.outcome = Outcome::Executed;
  return run;
}
