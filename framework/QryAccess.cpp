#include "QryAccess.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QSet>
#include <QSqlQuery>

#include "SysMems.h"
#include "kvSchema.h"
#include "platform/core/Errors.h"
#include "platform/db/Connection.h"
#include "platform/settings/SettingsStore.h"

namespace {

const QString kSection = QStringLiteral("Query Account");

// The server as the ini key names it: "host" or "host/port".
QString ServerKey(const DbTarget& target) {
  return target.host + (target.port > 0 ? u'/' + QString::number(target.port) : QString());
}

// 16 characters of letters and digits: about 95 bits.
QString RandomPassword() {
  static const QString chars = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");
  QString p;
  auto* rng = QRandomGenerator::system();
  for (int i = 0; i < 16; ++i) p += chars[int(rng->bounded(quint32(chars.size())))];
  return p;
}

std::unique_ptr<DbConnection> Attach(const DbConnection& main, const QString& password) {
  auto c = std::make_unique<DbConnection>();
  c->SetDatabaseName(main.DatabaseName());
  c->SetUserName(QueryUserName);
  c->SetPassword(password);
  c->SetRole(QueryRoleName);
  c->SetReadOnly(true);
  c->Connect();
  return c;
}

// The columns the query role never reads: the login password hashes, the students' portal
// passwords and the remote accounts' passwords.
struct TWithheld {
  const char* Table;
  const char* Column;
};
constexpr TWithheld kWithheld[] = {
    {"USERS", "PASSWD"}, {"STUDENT", "USERPSWD"}, {"COMPANY", "PASSWD"}, {"SYSCONFIG", "PASSWD"}};

bool Withheld(const QString& table) {
  for (const TWithheld& w : kWithheld)
    if (table == QLatin1String(w.Table)) return true;
  return false;
}

// The columns of a table or view, in their order (upper case).
QStringList ColumnsOf(DbConnection& connection, const QString& relation) {
  QStringList out;
  QSqlQuery q = connection.Execute(QStringLiteral("SELECT TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS WHERE "
                                                  "RDB$RELATION_NAME = ? ORDER BY RDB$FIELD_POSITION"),
                                   {relation});
  while (q.next()) out << q.value(0).toString();
  return out;
}

// The columns a withheld table's view shows: every column of the table but the secret one.
QStringList ShownColumns(DbConnection& connection, const TWithheld& w) {
  QStringList out = ColumnsOf(connection, QLatin1String(w.Table));
  out.removeAll(QLatin1String(w.Column));
  return out;
}

QString Unavailable(const QString& reason) {
  return QStringLiteral("The read-only database account for queries is not available (") + reason +
         QStringLiteral("). Ask your database administrator.");
}

}  // namespace

QString QueryViewName(const QString& table) { return QStringLiteral("QV_") + table.toUpper(); }

QStringList QueryWithheldTables() {
  QStringList out;
  for (const TWithheld& w : kWithheld) out << QString::fromLatin1(w.Table);
  return out;
}

void DropQueryViews(DbConnection& connection) {
  for (const TWithheld& w : kWithheld) {
    const QString view = QueryViewName(QLatin1String(w.Table));
    if (connection.Scalar(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = ?"), {view}).toInt() > 0)
      connection.ExecuteNonQuery(QStringLiteral("DROP VIEW ") + view);
  }
}

namespace {
// The role's grants and the role given to the query user, counted.
QString RoleGrantCount() {
  return QStringLiteral("(SELECT COUNT(*) FROM RDB$USER_PRIVILEGES p WHERE (p.RDB$USER = '%1' AND p.RDB$PRIVILEGE = "
                        "'S') OR (p.RDB$USER = '%2' AND p.RDB$RELATION_NAME = '%1' AND p.RDB$PRIVILEGE = 'M'))")
      .arg(QueryRoleName, QueryUserName);
}
// The note of a role whose grants were made for `structure`, without their number: the structure
// and the withheld columns (a program that withholds another column grants anew).
QString RoleNote(const QString& structure) {
  QString text = structure;
  for (const TWithheld& w : kWithheld) text += u' ' + QLatin1String(w.Table) + u'.' + QLatin1String(w.Column);
  return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}
}  // namespace

QString QueryRoleStateColumn() {
  return QStringLiteral("(SELECT CAST(r.RDB$DESCRIPTION AS VARCHAR(200)) || '#' || ") + RoleGrantCount() +
         QStringLiteral(" FROM RDB$ROLES r WHERE r.RDB$ROLE_NAME = '%1')").arg(QueryRoleName);
}

bool QueryRoleUpToDate(const QString& structure, const QString& state) {
  // "<note> <grants made>#<grants now>"
  const qsizetype hash = state.lastIndexOf(u'#');
  if (structure.isEmpty() || hash < 0) return false;
  const QString note = state.left(hash), now = state.mid(hash + 1).trimmed();
  const qsizetype space = note.lastIndexOf(u' ');
  return space > 0 && note.left(space) == RoleNote(structure) && note.mid(space + 1) == now;
}

void GrantQueryRole(DbConnection& connection, const QString& structure) {
  // The views of the withheld tables, made (or made again for a table whose columns changed)
  // and committed before anything is granted on them. Names come from the catalog only.
  {
    QStringList views;
    for (const TWithheld& w : kWithheld) {
      const QStringList shown = ShownColumns(connection, w);
      if (shown.isEmpty()) continue;  // no such table in this database
      const QString view = QueryViewName(QLatin1String(w.Table));
      if (ColumnsOf(connection, view) == shown) continue;
      QStringList quoted;
      for (const QString& c : shown) quoted << u'"' + c + u'"';
      views << QStringLiteral("CREATE OR ALTER VIEW %1 (%2) AS SELECT %2 FROM %3")
                   .arg(view, quoted.join(u','), QLatin1String(w.Table));
    }
    if (!views.isEmpty()) {
      TransactionGuard trx(connection);
      for (const QString& v : views) connection.ExecuteNonQuery(v);
      trx.Commit();
    }
  }
  QSet<QString> granted;
  {
    QSqlQuery q = connection.Execute(
        QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$USER_PRIVILEGES WHERE RDB$USER = ? AND "
                       "RDB$PRIVILEGE = 'S' AND RDB$OBJECT_TYPE = 0"),
        {QueryRoleName});
    while (q.next()) granted.insert(q.value(0).toString());
  }
  QSet<QString> tables;
  {
    QSqlQuery q = connection.Execute(QStringLiteral(
        "SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$VIEW_BLR IS NULL"));
    while (q.next()) tables.insert(q.value(0).toString());
  }
  const bool roleExists =
      connection.Scalar(QStringLiteral("SELECT COUNT(*) FROM RDB$ROLES WHERE RDB$ROLE_NAME = ?"), {QueryRoleName}).toInt() > 0;
  const bool roleGiven =
      connection
          .Scalar(QStringLiteral("SELECT COUNT(*) FROM RDB$USER_PRIVILEGES WHERE RDB$USER = ? AND RDB$RELATION_NAME = ? "
                                 "AND RDB$PRIVILEGE = 'M'"),
                  {QueryUserName, QueryRoleName})
          .toInt() > 0;
  QStringList statements;
  if (!roleExists) statements << QStringLiteral("CREATE ROLE ") + QueryRoleName;
  // Table names from the schema only, and only those the database has; a withheld table only
  // through its view, and its own grant taken back.
  for (const TSchemaTable& t : SchemaTables()) {
    const QString name = QString::fromLatin1(t.Name).toUpper();
    if (!tables.contains(name)) continue;
    if (Withheld(name)) {
      if (granted.contains(name))
        statements << QStringLiteral("REVOKE SELECT ON ") + name + QStringLiteral(" FROM ROLE ") + QueryRoleName;
      const QString view = QueryViewName(name);
      if (!granted.contains(view))
        statements << QStringLiteral("GRANT SELECT ON ") + view + QStringLiteral(" TO ROLE ") + QueryRoleName;
    } else if (!granted.contains(name)) {
      statements << QStringLiteral("GRANT SELECT ON ") + name + QStringLiteral(" TO ROLE ") + QueryRoleName;
    }
  }
  if (!roleGiven) statements << QStringLiteral("GRANT ") + QueryRoleName + QStringLiteral(" TO USER ") + QueryUserName;
  if (!statements.isEmpty()) {
    TransactionGuard trx(connection);
    for (const QString& s : statements) connection.ExecuteNonQuery(s);
    trx.Commit();
  }
  if (structure.isEmpty()) return;
  // The note: letters, digits and a number only.
  const QString made = connection.Scalar(QStringLiteral("SELECT ") + RoleGrantCount() + QStringLiteral(" FROM RDB$DATABASE")).toString();
  connection.ExecuteNonQuery(QStringLiteral("COMMENT ON ROLE %1 IS '%2 %3'").arg(QueryRoleName, RoleNote(structure), made));
}

std::unique_ptr<DbConnection> OpenQueryConnection(DbConnection& main) {
  const DbTarget& target = main.Target();
  if (!target.IsRemote()) {
    try {
      return Attach(main, {});
    } catch (const EQuorvelError& e) {
      throw EQuorvelError(Unavailable(e.Message()));
    }
  }
  qv::settings::IniFile ini;
  const QString key = ServerKey(target);
  const QString stored = ini.ReadString(kSection, key);
  if (!stored.isEmpty()) {
    try {
      return Attach(main, UnscramblePassword(stored));
    } catch (const EDatabaseError& e) {
      // Refused: the password was renewed elsewhere (or the user dropped); a new one follows.
      if (!e.HasCode(FbCodes::LoginFailed)) throw EQuorvelError(Unavailable(e.Message()));
    }
  }
  // The school's own account creates the user or renews its password. A DDL statement takes no
  // parameters: the password is made of letters and digits only.
  const QString password = RandomPassword();
  try {
    main.ExecuteNonQuery(QStringLiteral("CREATE OR ALTER USER ") + QueryUserName + QStringLiteral(" PASSWORD '") +
                           password + u'\'');
  } catch (const EQuorvelError& e) {
    throw EQuorvelError(Unavailable(e.Message()));
  }
  ini.WriteString(kSection, key, ScramblePassword(password));
  try {
    return Attach(main, password);
  } catch (const EQuorvelError& e) {
    throw EQuorvelError(Unavailable(e.Message()));
  }
}
