/*
 * Reads and writes the server account in the ini file, and decides whether a typed name and
 * password may log in. CheckLogin turns the typed name into a Users code, lets
 * LoginPasswordMatches judge the stored value, and writes a new hash when that function asks for
 * one. Each refusal returns the same empty TLoginResult.
 */
#include "Credentials.h"

#include <QSqlQuery>

#include "PasswordHash.h"
#include "SysMems.h"
#include "platform/db/Connection.h"
#include "platform/settings/SettingsStore.h"

void ReadDefaultDBAccount(QString& user, QString& password) {
  qv::settings::IniFile ini;
  if (!ini.ValueExists(QStringLiteral("Default"), QStringLiteral("SYSDBA"))) {
    user.clear();
    password.clear();
    return;
  }
  user = QStringLiteral("SYSDBA");
  password = UnscramblePassword(ini.ReadString(QStringLiteral("Default"), QStringLiteral("SYSDBA")));
}

void SaveDefaultDBPassword(const QString& user, const QString& password) {
  Q_UNUSED(user);
  qv::settings::IniFile ini;
  ini.WriteString(QStringLiteral("Default"), QStringLiteral("SYSDBA"), ScramblePassword(password));
}

bool LoginPasswordMatches(const QString& typed, const QString& stored, bool* rehash) {
  // Cleared before the first return, so a refusal leaves the flag false whatever the caller had in
  // it.
  if (rehash) *rehash = false;
  if (stored.isEmpty() || typed.isEmpty()) return false;
  // A stored hash is settled inside this branch, so typing the hash text itself never reaches the
  // clear comparison below.
  if (PasswordHash::IsHash(stored)) {
    if (!PasswordHash::Verify(typed, stored)) return false;
    if (rehash) *rehash = PasswordHash::NeedsRehash(stored);
    return true;
  }
  if (!PasswordHash::ConstantTimeEquals(typed.toUtf8(), stored.toUtf8())) return false;
  if (rehash) *rehash = true;
  return true;
}

TLoginResult CheckLogin(DbConnection& db, const QString& name, const QString& password) {
  const QString typed = name.trimmed().toUpper();
  // " :adm " becomes ":ADM", giving code "ADM" with asService true; "adm" gives the same code with
  // asService false.
  const bool asService = typed.startsWith(u':');
  const QString code = asService ? typed.mid(1).trimmed() : typed;
  if (code.isEmpty() || password.isEmpty()) return {};
  QSqlQuery q = db.Execute(QStringLiteral("SELECT Passwd, Supervisor, Service FROM Users WHERE Code = ?"), {code});
  if (!q.next()) return {};
  const bool serviceRow = q.value(2).toInt() == 1;
  // The service row answers only to the service name, and the service name only to it.
  if (serviceRow != asService) return {};
  bool rehash = false;
  if (!LoginPasswordMatches(password, q.value(0).toString(), &rehash)) return {};
  if (rehash)
    db.ExecuteNonQuery(QStringLiteral("UPDATE Users SET Passwd = ? WHERE Code = ?"), {PasswordHash::Hash(password), code});
  TLoginResult r;
  if (serviceRow) {
    r.UserCode = ServiceUserCode;
    r.Service = true;
  } else {
    r.UserCode = code;
    r.Supervisor = q.value(1).toInt() != 0;
  }
  return r;
}
