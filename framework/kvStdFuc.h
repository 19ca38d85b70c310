#pragma once
// The school's own permission checks beside the per-form rights: whether the logged-in teacher
// has left the school, whether the user may change the records of a class (the class-level
// security switch SysConfig.SecuChk), and whether a test may still take marks. Each shows its
// own message when it says no and returns what the caller acts on; they are the windows' checks
// and work for the login of the settings object. A data module checks the class rights of the
// session it was given with MayEditClass / RequireClassRights, which show nothing. All read the
// open school's database (the main connection unless one is given) with bound parameters; a
// database error reaches the caller, and no connection at all is an error too (never a silent yes).
#include <QString>

#include "framework/Session.h"

class DbConnection;

// Service user: true. Otherwise false, after "Teacher <code> Already Quit !  Application
// Terminated.", when the user is a teacher whose QDate is set and not after today.
bool CheckTeacherNotQuit(DbConnection* connection = nullptr);
// Kind: "" (the class's own records), "HEALTH", "NILAM" or a subject code. Service user,
// supervisor or SecuChk not 1: true. Otherwise the form teacher may change everything of the
// class, the health and reading teachers their kinds, a subject teacher his subjects; anyone
// else gets "You have no right to add/edit/delete." and false. Teacher codes compare exactly.
bool CanEditClass(const QString& classCode, const QString& kind, DbConnection* connection = nullptr);
// The same rule for the given login, without a message (the class-level switch is read now).
bool MayEditClass(DbConnection& connection, const TSessionInfo& session, const QString& classCode, const QString& kind);
// The same rule for a data module: a refusal throws ERightsError "You have no right to
// add/edit/delete." (the window's guard shows it as the information box CanEditClass shows).
void RequireClassRights(DbConnection& connection, const TSessionInfo& session, const QString& classCode,
                        const QString& kind);
// Whether the login may run the process of a menu item, or of a window that has none (its form
// name): a supervisor or the service user may; anyone else when a UserRights row of his grants
// the item (the rule that shows the menu item), read now. Fails closed: a failed read is no.
bool MayRunProcess(DbConnection& connection, const TSessionInfo& session, const QString& item);
// The same for a data module, at the start of the work: ERightsError "Access Denied !".
void RequireProcessRight(DbConnection& connection, const TSessionInfo& session, const QString& item);
// Whether the test of the standard is missing or closed (read now); no message.
bool TestIsClosed(DbConnection& connection, const QString& standard, int testNo);
// Whether the login may enter marks of the test for the standard's subject: supervisor, service
// user or SecuChk not 1 may; anyone else only a test marked for the subject (StdSubj.TestNo1..6).
bool MayEnterTest(DbConnection& connection, const TSessionInfo& session, const QString& standard,
                  const QString& subject, int testNo);
// The same two rules for a data module: EQuorvelError "Test# already closed !" and
// "Test# not valid !".
void RequireTestOpen(DbConnection& connection, const QString& standard, int testNo);
void RequireTestValid(DbConnection& connection, const TSessionInfo& session, const QString& standard,
                      const QString& subject, int testNo);
// True, after "Test# already closed !", when the test of the standard is missing or closed.
bool IsTestClosed(const QString& standard, int testNo, DbConnection* connection = nullptr);
// Supervisor, service user or SecuChk not 1: false. Otherwise true, after "Test# not valid !",
// when the standard's subject is missing or does not take test testNo (1 to 6).
bool IsTestNotValid(const QString& standard, const QString& subject, int testNo, DbConnection* connection = nullptr);
