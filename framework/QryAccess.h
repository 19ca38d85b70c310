#pragma once
// The read-only account of the query tool. What users other than the service user type into the
// query tool runs on a second connection of its own (the one exception to one connection per
// school): the database user QV_QUERY holding the role QV_QUERY_ROLE, which has SELECT on the
// school's tables and nothing else (no USAGE on generators, no EXECUTE on functions or
// procedures), in read-only transactions only. So whatever the text, the server itself refuses
// any change of data or structure.
//
// The embedded engine takes the user name as given, without password, and still applies its
// privileges. On a server the user is created (or its password renewed) by the school's own
// database account with a random password kept in the owner-only ini file (section "Query
// Account", one key per server); the password is never shown.
#include <QString>
#include <QStringList>
#include <memory>

class DbConnection;

inline const QString QueryUserName = QStringLiteral("QV_QUERY");
inline const QString QueryRoleName = QStringLiteral("QV_QUERY_ROLE");

// The secret columns (the login password hashes, the students' portal passwords, the remote
// accounts' passwords) are withheld: the role has no SELECT on the tables holding them (Users,
// Student, Company, SysConfig) but on a view of each that shows every other column, named
// QV_<TABLE> (QV_STUDENT). The views depend on their tables, so the structure upgrade drops them
// before it changes a table (DropQueryViews) and they are made again at the next opening.
QString QueryViewName(const QString& table);
QStringList QueryWithheldTables();  // upper case
void DropQueryViews(DbConnection& connection);

// Makes the views of the withheld tables when missing (again when their table's columns
// changed), creates the role when missing and gives it SELECT on every other table of the schema
// the database holds and on the views, takes SELECT on a withheld table back, and gives the role
// to the query user. Run when a school is opened whose structure was checked or whose role's grants
// are not all there (QueryRoleUpToDate). Throws EDatabaseError when the connection's account may
// not do so. Given the structure it was made for (the program's version and schema stamp), it
// notes it on the role with the number of grants made, so the next open sees at once that nothing
// is to be done.
void GrantQueryRole(DbConnection& connection, const QString& structure = {});
// A column (an SQL expression of constants, for a statement's select list) that reads the role's
// note and its grants as they are now: one text, read with the structure stamps.
QString QueryRoleStateColumn();
// Whether the role's grants, as that column read them, are all there for the structure.
bool QueryRoleUpToDate(const QString& structure, const QString& state);

// A new read-only connection to the database of `main` as the query user with its role,
// connected. On a server a stored password that is missing or refused is replaced by a new one
// through the main connection (the user is created when missing). Throws EQuorvelError with
// the reason when the account cannot be reached or set up.
std::unique_ptr<DbConnection> OpenQueryConnection(DbConnection& main);
