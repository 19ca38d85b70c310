/*
 * Keeps the users, the user groups and their rights per window. Rights in force for a user are
 * rows of UserRights; a group's rows in UsrGrpRights are a template, copied to its members when
 * the group is saved. Codes passed in are trimmed and put in upper case before they are compared
 * or stored. The saves and deletes of users and groups run their checks first and then write in
 * one transaction, so a refusal leaves the tables unchanged. The checks also keep at least one
 * supervisor with a password.
 */
#include "kdUserDm.h"

#include "framework/kvCalendar.h"

#include <QSqlQuery>

#include "framework/Credentials.h"
#include "framework/PasswordHash.h"
#include "platform/db/Connection.h"

namespace {
// The one normal form for codes and form names: " abc " becomes "ABC".
QString up(const QString& s) { return s.trimmed().toUpper(); }

// Expects a query with one parameter and two columns, the map's key and the rights number. Keys
// that differ only in case or outer spaces fall together, and the last row read wins.
TRightsMap readRights(DbConnection& db, const QString& sql, const QString& key) {
  TRightsMap m;
  QSqlQuery q = db.Execute(sql, {key});
  while (q.next()) m.insert(up(q.value(0).toString()), q.value(1).toInt());
  return m;
}
}  // namespace

QList<TUserRow> TdmUser::Users() const {
  QList<TUserRow> list;
  // The columns are not in the order of TUserRow, so the value indexes below jump: group is 3,
  // supervisor 2, service 5. The password itself is not handed out, only whether one is stored.
  QSqlQuery q = db_.Execute(
      QStringLiteral("SELECT Code, Name, Supervisor, User_Group, Passwd, Service FROM Users ORDER BY Code"));
  while (q.next())
    list.append({q.value(0).toString().trimmed(), q.value(1).toString(), q.value(3).toString().trimmed(),
                 q.value(2).toInt() != 0, q.value(5).toInt() == 1, !q.value(4).toString().isEmpty()});
  return list;
}

QList<TGroupRow> TdmUser::Groups() const {
  QList<TGroupRow> list;
  QSqlQuery q = db_.Execute(QStringLiteral("SELECT Code, Description FROM UsrGrp ORDER BY Code"));
  while (q.next()) list.append({q.value(0).toString().trimmed(), q.value(1).toString()});
  return list;
}

// Reads the whole user list on each call and compares with the code in upper case.
std::optional<TUserRow> TdmUser::FindUser(const QString& code) const {
  for (const TUserRow& r : Users())
    if (r.Code == up(code)) return r;
  return std::nullopt;
}

TRightsMap TdmUser::UserRights(const QString& code) const {
  return readRights(db_, QStringLiteral("SELECT FormName, Rights FROM UserRights WHERE Code = ?"), up(code));
}

TRightsMap TdmUser::GroupRights(const QString& code) const {
  return readRights(db_, QStringLiteral("SELECT FormName, Rights FROM UsrGrpRights WHERE Code = ?"), up(code));
}

// Creates or changes a user together with his rights rows. Naming a group copies nothing by
// itself: the rows written are those in granted. With grantable A, B, C and granted holding only A
// = 3, the rows of B and C are deleted and A is replaced by 3; a row for D stays, unless
// groupApplied is set.
void TdmUser::SaveUser(const TUserRow& row, bool isNew, const std::optional<QString>& password,
                       const QSet<QString>& grantable, const TRightsMap& granted, bool groupApplied) {
  const QString code = up(row.Code);
  // Service wins over supervisor: with both set, the row is stored as Supervisor 0 and Service 1.
  // Neither kind keeps a group.
  const bool supervisor = row.Supervisor && !row.Service;
  const bool plain = !supervisor && !row.Service;  // an ordinary user: group and rights rows
  const QString group = plain ? up(row.Group) : QString();
  if (code.isEmpty()) throw EQuorvelError(QStringLiteral("User Cannot Be Blank !"));
  if (isNew && db_.Scalar(QStringLiteral("SELECT COUNT(*) FROM Users WHERE Code = ?"), {code}).toInt() > 0)
    throw EQuorvelError(QStringLiteral("User ") + code + QStringLiteral(" Already Exist !"));
  if (!group.isEmpty() && db_.Scalar(QStringLiteral("SELECT COUNT(*) FROM UsrGrp WHERE Code = ?"), {group}).toInt() == 0)
    throw EQuorvelError(QStringLiteral("Group ") + group + QStringLiteral(" Not Found !"));

  // A new user cannot take the last supervisor away, so only a change is checked.
  if (!isNew) CheckKeepsSupervisor(code, supervisor);

  // Leaving by an exception before Commit undoes the user row and the rights rows together.
  TransactionGuard tx(db_);
  if (isNew) {
    db_.ExecuteNonQuery(
        QStringLiteral("INSERT INTO Users (Code, Name, Passwd, Supervisor, User_Group, Service) VALUES (?, ?, ?, ?, ?, ?)"),
        {code, row.Name, password && !password->isEmpty() ? PasswordHash::Hash(*password) : QString(),
         supervisor ? 1 : 0, group, row.Service ? 1 : 0});
  } else {
    db_.ExecuteNonQuery(
        QStringLiteral("UPDATE Users SET Name = ?, Supervisor = ?, User_Group = ?, Service = ? WHERE Code = ?"),
        {row.Name, supervisor ? 1 : 0, group, row.Service ? 1 : 0, code});
    // No value leaves the stored password as it is, an empty one clears it, and other text is
    // stored as a hash.
    if (password)
      db_.ExecuteNonQuery(QStringLiteral("UPDATE Users SET Passwd = ? WHERE Code = ?"),
                          {password->isEmpty() ? QString() : PasswordHash::Hash(*password), code});
  }
  if (plain) {
    // Applying a group starts from nothing, so even rows of windows outside grantable go.
    if (groupApplied) db_.ExecuteNonQuery(QStringLiteral("DELETE FROM UserRights WHERE Code = ?"), {code});
    // The stored rows of grantable windows become the granted list.
    for (const QString& form : grantable)
      if (!granted.contains(form))
        db_.ExecuteNonQuery(QStringLiteral("DELETE FROM UserRights WHERE Code = ? AND FormName = ?"), {code, form});
    for (auto it = granted.begin(); it != granted.end(); ++it) {
      // Delete and then insert replaces a row or adds a missing one without asking which case it
      // is.
      db_.ExecuteNonQuery(QStringLiteral("DELETE FROM UserRights WHERE Code = ? AND FormName = ?"), {code, it.key()});
      db_.ExecuteNonQuery(QStringLiteral("INSERT INTO UserRights (Code, FormName, Rights) VALUES (?, ?, ?)"),
                          {code, it.key(), it.value()});
    }
  }
  tx.Commit();
}

// A supervisor without a stored password is not counted, so he cannot stand in for the last one.
int TdmUser::otherSupervisors(const QString& code) const {
  return db_.Scalar(QStringLiteral("SELECT COUNT(*) FROM Users WHERE Supervisor <> 0 AND Code <> ? "
                                   "AND Passwd IS NOT NULL AND Passwd <> ''"),
                    {up(code)})
      .toInt();
}

// Refuses to take the supervisor mark from the last one. For a code without a row the value is
// invalid and the check passes. With supervisors A and B, where B has no password, the count
// besides A is 0 and A must stay.
void TdmUser::CheckKeepsSupervisor(const QString& code, bool staysSupervisor) const {
  if (staysSupervisor) return;
  const QVariant was = db_.Scalar(QStringLiteral("SELECT Supervisor FROM Users WHERE Code = ?"), {up(code)});
  if (was.isValid() && was.toInt() != 0 && otherSupervisors(code) == 0)
    throw EQuorvelError(QStringLiteral("User ") + up(code) +
                        QStringLiteral(" Is The Last Supervisor ! Another Supervisor Is Needed First."));
}

// Tests the user's own login first, then logins on other computers, then the last supervisor, and
// throws at the first that applies. Nothing is changed, so it can be called before asking for
// confirmation.
void TdmUser::CheckDeleteUser(const QString& code) const {
  const QString c = up(code);
  if (!Session.UserCode.isEmpty() && c == up(Session.UserCode))
    throw EQuorvelError(QStringLiteral("User ") + c + QStringLiteral(" Is Logged In ! You Cannot Delete Yourself."));
  if (!c.isEmpty() && ConnectedUserCodes(LockFolder).contains(c, Qt::CaseInsensitive))
    throw EQuorvelError(QStringLiteral("User ") + c +
                        QStringLiteral(" Is Logged In On Another Computer ! He Cannot Be Deleted Until He Logs Out."));
  CheckKeepsSupervisor(c, false);
}

// Runs the checks itself, so a caller need not have called CheckDeleteUser.
void TdmUser::DeleteUser(const QString& code) {
  CheckDeleteUser(code);
  TransactionGuard tx(db_);
  db_.ExecuteNonQuery(QStringLiteral("DELETE FROM UserRights WHERE Code = ?"), {up(code)});
  db_.ExecuteNonQuery(QStringLiteral("DELETE FROM Users WHERE Code = ?"), {up(code)});
  tx.Commit();
}

// Saves a group and brings its members' rights into line. If the group held A and B and is saved
// with B and C, each member loses A and gets the group's values for B and C; his rows for other
// windows stay.
void TdmUser::SaveGroup(const TGroupRow& row, bool isNew, const TRightsMap& granted) {
  const QString code = up(row.Code);
  if (code.isEmpty()) throw EQuorvelError(QStringLiteral("Group Cannot Be Blank !"));
  if (row.Description.trimmed().isEmpty()) throw EQuorvelError(QStringLiteral("Description Cannot Be Blank !"));
  if (isNew && db_.Scalar(QStringLiteral("SELECT COUNT(*) FROM UsrGrp WHERE Code = ?"), {code}).toInt() > 0)
    throw EQuorvelError(QStringLiteral("Group ") + code + QStringLiteral(" Already Exist !"));

  TransactionGuard tx(db_);
  if (isNew)
    db_.ExecuteNonQuery(QStringLiteral("INSERT INTO UsrGrp (Code, Description) VALUES (?, ?)"), {code, row.Description});
  else
    db_.ExecuteNonQuery(QStringLiteral("UPDATE UsrGrp SET Description = ? WHERE Code = ?"), {row.Description, code});
  // The members' rows of the windows the group held are withdrawn, then the group's new rows are
  // written and copied to every member (replacing a row a member already held).
  db_.ExecuteNonQuery(QStringLiteral("DELETE FROM UserRights WHERE Code IN (SELECT Code FROM Users WHERE User_Group = ?) "
                                     "AND FormName IN (SELECT FormName FROM UsrGrpRights WHERE Code = ?)"),
                      {code, code});
  // Must follow the delete above, which reads the group's old rows to know which windows to
  // withdraw.
  db_.ExecuteNonQuery(QStringLiteral("DELETE FROM UsrGrpRights WHERE Code = ?"), {code});
  for (auto it = granted.begin(); it != granted.end(); ++it)
    db_.ExecuteNonQuery(QStringLiteral("INSERT INTO UsrGrpRights (Code, FormName, Rights) VALUES (?, ?, ?)"),
                        {code, it.key(), it.value()});
  // The members are collected before the writes start, so the query is not being read while
  // UserRights changes.
  QStringList members;
  QSqlQuery q = db_.Execute(QStringLiteral("SELECT Code FROM Users WHERE User_Group = ?"), {code});
  while (q.next()) members << q.value(0).toString().trimmed();
  for (const QString& m : members)
    for (auto it = granted.begin(); it != granted.end(); ++it) {
      // The group's value replaces the member's own, whether that was higher or lower.
      db_.ExecuteNonQuery(QStringLiteral("DELETE FROM UserRights WHERE Code = ? AND FormName = ?"), {m, it.key()});
      db_.ExecuteNonQuery(QStringLiteral("INSERT INTO UserRights (Code, FormName, Rights) VALUES (?, ?, ?)"),
                          {m, it.key(), it.value()});
    }
  tx.Commit();
}

void TdmUser::CheckDeleteGroup(const QString& code) const {
  if (db_.Scalar(QStringLiteral("SELECT COUNT(*) FROM Users WHERE User_Group = ?"), {up(code)}).toInt() > 0)
    throw EQuorvelError(QStringLiteral("Group ") + up(code) + QStringLiteral(" Already In Used."));
}

// The check guarantees that no user still names the group, so there are no members' rows to
// withdraw here.
void TdmUser::DeleteGroup(const QString& code) {
  CheckDeleteGroup(code);
  TransactionGuard tx(db_);
  db_.ExecuteNonQuery(QStringLiteral("DELETE FROM UsrGrpRights WHERE Code = ?"), {up(code)});
  db_.ExecuteNonQuery(QStringLiteral("DELETE FROM UsrGrp WHERE Code = ?"), {up(code)});
  tx.Commit();
}

// The same rows seen from the window's side: the map's keys are user codes, not form names.
TRightsMap TdmUser::FormRights(const QString& formName) const {
  return readRights(db_, QStringLiteral("SELECT Code, Rights FROM UserRights WHERE FormName = ?"), up(formName));
}

// Replaces all rows of one window: a user missing from grantedUsers loses his row, and an empty
// map clears the window. The user codes are written as they stand in the map.
void TdmUser::SaveFormRights(const QString& formName, const TRightsMap& grantedUsers) {
  try {
    // The guard lives inside the try block, so it is destroyed, and the transaction undone, before
    // the handler builds the new message.
    TransactionGuard tx(db_);
    db_.ExecuteNonQuery(QStringLiteral("DELETE FROM UserRights WHERE FormName = ?"), {up(formName)});
    for (auto it = grantedUsers.begin(); it != grantedUsers.end(); ++it)
      db_.ExecuteNonQuery(QStringLiteral("INSERT INTO UserRights (Code, FormName, Rights) VALUES (?, ?, ?)"),
                          {it.key(), up(formName), it.value()});
    tx.Commit();
  } catch (const EQuorvelError& e) {
    // Rolled back: the window's rows are as they were.
    throw EQuorvelError(QStringLiteral("User Rights Not Saved !"),
                        e.Details().isEmpty() ? e.Message() : e.Message() + u'\n' + e.Details());
  }
}

// An unknown user gives an invalid value and so false, without comparing passwords.
bool TdmUser::CheckPassword(const QString& code, const QString& typed) const {
  const QVariant stored = db_.Scalar(QStringLiteral("SELECT Passwd FROM Users WHERE Code = ?"), {up(code)});
  return stored.isValid() && LoginPasswordMatches(typed, stored.toString());
}

void TdmUser::SetPassword(const QString& code, const QString& password) {
  db_.ExecuteNonQuery(QStringLiteral("UPDATE Users SET Passwd = ? WHERE Code = ?"),
                      {PasswordHash::Hash(password), up(code)});
}

// Adds a bare login: no password, no group, neither supervisor nor service, and no rights rows. A
// blank code or one already present is passed over silently, so repeating the call does no harm to
// an existing account. It opens no transaction of its own.
void AddLoginAccount(DbConnection& db, const QString& code, const QString& name) {
  const QString c = up(code);
  if (c.isEmpty() || db.Scalar(QStringLiteral("SELECT COUNT(*) FROM Users WHERE Code = ?"), {c}).toInt() > 0) return;
  db.ExecuteNonQuery(QStringLiteral("INSERT INTO Users (Code, Name, Passwd, Supervisor, User_Group, Service) "
                                    "VALUES (?, ?, ?, 0, ?, 0)"),
                     {c, name, QString(), QString()});
}
