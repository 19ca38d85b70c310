#pragma once
// The program's credentials: the database server account kept in the ini file, and the check of
// a login against table Users.
//
// Login passwords are kept in Users.Passwd as salted hashes (PasswordHash.h). A stored clear
// value of an older database is compared in constant time, and it, like a hash made with fewer
// iterations than today's, is replaced by a fresh hash at the next successful login. A row with
// an empty password never logs in.
//
// The service login is a Users row marked as service (Users.Service = 1), created and given its
// password by a supervisor in the users dialog. It is reached only with a user name of ":"
// followed by that row's code; it then logs in as the service user ("Velmor"), who is no
// supervisor and has every service right. Its row never logs in as an ordinary user, and nothing
// outside the school database (the ini file, a key sequence, a date-derived password) admits it.
#include <QString>

class DbConnection;

inline const QString ServiceUserCode = QStringLiteral("Velmor");

// The database administrator account of the server, kept scrambled in ini [Default] SYSDBA (the
// ini file is owner-only). The embedded engine needs none. The password is never logged or shown.
void ReadDefaultDBAccount(QString& user, QString& password);
void SaveDefaultDBPassword(const QString& user, const QString& password);

// Whether a typed password matches the stored value (a hash, or a legacy clear text). An empty
// stored or typed value never matches. rehash is set, on a match, when the stored value should be
// replaced by a fresh hash (a clear value, or a hash of fewer iterations than today's).
bool LoginPasswordMatches(const QString& typed, const QString& stored, bool* rehash = nullptr);

// What a login check established; an empty UserCode is a refusal.
struct TLoginResult {
  QString UserCode;
  bool Supervisor = false;
  bool Service = false;
  bool Accepted() const { return !UserCode.isEmpty(); }
};

// Checks a typed user name (upper case) and password (trimmed) against Users: an ordinary row by
// its code, the service row by ":" + its code. A match whose stored value is due for a fresh hash
// is re-hashed at once.
TLoginResult CheckLogin(DbConnection& db, const QString& name, const QString& password);
