#pragma once
// TdmUser: the rows behind the users dialog (tables Users, UserRights, UsrGrp, UsrGrpRights) and
// the rules that save them. Every save runs in one transaction: a user with his rights rows, a
// group with its rights rows and its members' copies. Nothing is written before the post, so a
// cancelled edit changes nothing (also after a group was chosen). Failures throw EQuorvelError
// with the message to show; the database is then unchanged.
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <optional>

#include "framework/Session.h"

class DbConnection;

struct TUserRow {
  QString Code, Name, Group;
  bool Supervisor = false;
  bool Service = false;      // the service login's row (no supervisor, no group, no rights rows)
  bool HasPassword = false;  // the stored hash itself never leaves this class
};
struct TGroupRow {
  QString Code, Description;
};
using TRightsMap = QMap<QString, int>;  // upper-case form name -> mask

class TdmUser {
 public:
  explicit TdmUser(DbConnection& db) : db_(db) {}

  DbConnection& Connection() const { return db_; }
  // Who works: the logged-in user may not delete his own account.
  TSessionInfo Session;
  // The school's lock folder, where each logged-in user's program holds his lock file: a user
  // logged in elsewhere may not be deleted either.
  QString LockFolder;

  QList<TUserRow> Users() const;
  QList<TGroupRow> Groups() const;
  std::optional<TUserRow> FindUser(const QString& code) const;
  TRightsMap UserRights(const QString& code) const;
  TRightsMap GroupRights(const QString& code) const;

  // Saves a user. password: the new clear password (hashed here), or none to keep the stored one
  // (a new user without one gets an empty password, which never logs in). grantable: the forms
  // the dialog offers; granted: the ones granted, with their masks. groupApplied: the group's
  // rights were loaded into the granted list, so every stored row of the user is replaced.
  // A supervisor gets no group and no rights rows written; nor does the service row, which is
  // no supervisor either. Taking the supervisor flag from the last supervisor who can log in is
  // refused (see CheckKeepsSupervisor).
  void SaveUser(const TUserRow& row, bool isNew, const std::optional<QString>& password,
                const QSet<QString>& grantable, const TRightsMap& granted, bool groupApplied);
  // Deletes a user with his rights rows. Refused (EQuorvelError) for the logged-in user and for
  // the last supervisor who can log in; CheckDeleteUser says so before the question is asked.
  void CheckDeleteUser(const QString& code) const;
  void DeleteUser(const QString& code);
  // Refused when the user is the last supervisor with a password and would be one no longer:
  // nobody could administer the school afterwards.
  void CheckKeepsSupervisor(const QString& code, bool staysSupervisor) const;
  // Saves a group and rewrites its members' rights for the group's windows.
  void SaveGroup(const TGroupRow& row, bool isNew, const TRightsMap& granted);
  // Refused while a user belongs to it ("Group <code> Already In Used."); CheckDeleteGroup says
  // so before the question is asked.
  void CheckDeleteGroup(const QString& code) const;
  void DeleteGroup(const QString& code);

  // Replaces every UserRights row of one form by the granted users (Set User Rights), in one
  // transaction; a failure writes nothing and throws "User Rights Not Saved !" (the database's
  // text in the details).
  void SaveFormRights(const QString& formName, const TRightsMap& grantedUsers);
  TRightsMap FormRights(const QString& formName) const;  // user code -> mask

  // Changes the logged-in user's password (Change Password). False when the old one is wrong.
  bool CheckPassword(const QString& code, const QString& typed) const;
  void SetPassword(const QString& code, const QString& password);

 private:
  // Supervisors other than code who can log in (a row without a password never does).
  int otherSupervisors(const QString& code) const;
  DbConnection& db_;
};

// A login account for another module's record (a teacher): a Users row with no password, which
// cannot log in until a supervisor sets one. Nothing happens when the code exists already.
void AddLoginAccount(DbConnection& db, const QString& code, const QString& name);
