/*
 * Answers whether a login may still work with the system, edit a class's records, run a process or
 * enter marks for a test. Each rule sits in one function that shows nothing; the Require functions
 * turn its no into an exception for data modules, and the window functions turn it into a message
 * box and a bool. The class and test-entry rules let a privileged session through first, then read
 * SecuChk, and look at teachers or test flags only when it is 1. Nothing is cached here, so a
 * changed right or switch counts from the next call.
 */
#include "kvStdFuc.h"

#include <QDate>
#include <QSqlQuery>

#include "platform/widgets/MsgDlg.h"
#include "FormFuc.h"
#include "SysMems.h"
#include "SysSettings.h"
#include "platform/core/Errors.h"
#include "platform/db/Connection.h"

namespace {
// Resolves the connection before a check queries it: null falls back to the main one, and a
// missing or closed one throws instead of letting the check return an answer.
DbConnection& conn(DbConnection* c) {
  if (!c) c = MainConnection();
  if (!c || !c->Connected()) throw EDatabaseError(QStringLiteral("No school database is open."));
  return *c;
}

// The windows' checks are made for the login of the settings object; a data module passes its
// own session (MayEditClass, RequireClassRights).
TSessionInfo login() { return SysMem ? SysMem->Session() : TSessionInfo{}; }
bool privileged() { return login().Privileged(); }
QString userCode() { return login().UserCode; }

// SysConfig.SecuChk of the one configuration row (0 when there is none), read now.
int secuChk(DbConnection& c) { return TSysSettings::Read(c).SecuChk; }

const QString kNoClassRight = QStringLiteral("You have no right to add/edit/delete.");
}  // namespace

bool CheckTeacherNotQuit(DbConnection* connection) {
  // Answered before conn(), so the service user passes even with no database open.
  if (SysMem && SysMem->ServiceUser) return true;
  DbConnection& c = conn(connection);
  QSqlQuery q = c.Execute(QStringLiteral("SELECT QDate FROM Teacher WHERE Code = ?"), {userCode()});
  if (!q.next()) return true;  // not a teacher
  const QVariant v = q.value(0);
  // A null date becomes an invalid QDate, which the test below treats as still serving.
  const QDate quit = v.isNull() ? QDate() : v.toDate();
  // The quit date itself already counts as left: with a QDate of 10 May the teacher is accepted on
  // 9 May and refused from 10 May on.
  if (quit.isValid() && quit <= QDate::currentDate()) {
    MessageDlg(TMsgKind::Confirmation,
               QStringLiteral("Teacher ") + userCode() + QStringLiteral(" Already Quit !  Application Terminated."),
               QMessageBox::Ok);
    return false;
  }
  return true;
}

bool CanEditClass(const QString& classCode, const QString& kind, DbConnection* connection) {
  // Asked ahead of conn(), so a privileged login gets its yes even when no database is open.
  if (privileged()) return true;
  const bool ok = MayEditClass(conn(connection), login(), classCode, kind);
  if (!ok) MessageDlg(TMsgKind::Information, kNoClassRight);
  return ok;
}

void RequireClassRights(DbConnection& connection, const TSessionInfo& session, const QString& classCode,
                        const QString& kind) {
  if (!MayEditClass(connection, session, classCode, kind)) throw ERightsError(kNoClassRight);
}

bool MayRunProcess(DbConnection& connection, const TSessionInfo& session, const QString& item) {
  if (session.Privileged()) return true;
  // A closed connection is a plain no here; going through conn() would throw instead.
  if (session.UserCode.isEmpty() || !connection.Connected()) return false;
  try {
    // The item is upper-cased before it is bound, so "repUserLs" is looked up as "REPUSERLS",
    // while the user code is bound as it stands.
    return connection
               .Scalar(QStringLiteral("SELECT COUNT(*) FROM UserRights WHERE Code = ? AND FormName = ?"),
                       {session.UserCode, item.toUpper()})
               .toInt() > 0;
  } catch (const std::exception&) {
    return false;  // an unreadable right is none
  }
}

void RequireProcessRight(DbConnection& connection, const TSessionInfo& session, const QString& item) {
  if (!MayRunProcess(connection, session, item)) throw ERightsError(QStringLiteral("Access Denied !"));
}

bool MayEditClass(DbConnection& connection, const TSessionInfo& session, const QString& classCode,
                  const QString& kind) {
  if (session.Privileged()) return true;
  DbConnection& c = conn(&connection);
  // Only the value 1 switches the class-level check on; with any other value every login may edit.
  if (secuChk(c) != 1) return true;
  const QString user = session.UserCode;
  // Stays false when the class has no row, so an unknown class code is refused.
  bool ok = false;
  QSqlQuery q = c.Execute(QStringLiteral("SELECT FormTch, HealTch, NlamTch FROM Class WHERE Code = ?"), {classCode});
  if (q.next()) {
    const QString formTch = q.value(0).toString(), healTch = q.value(1).toString(), nlamTch = q.value(2).toString();
    // Tested before the kind, so the form teacher passes for health, reading and subject records
    // too. The empty-code test matters because a class without a form teacher reads as an empty
    // string, which would equal the code of a login that has none.
    if (!user.isEmpty() && formTch == user) {
      ok = true;
    } else if (kind.isEmpty()) {
      ok = false;
    } else if (kind.compare(QStringLiteral("HEALTH"), Qt::CaseInsensitive) == 0) {
      ok = !user.isEmpty() && healTch == user;
    } else if (kind.compare(QStringLiteral("NILAM"), Qt::CaseInsensitive) == 0) {
      ok = !user.isEmpty() && nlamTch == user;
    } else {
      // Any kind not matched above is taken as a subject code; without a ClassD row for the class
      // and subject the answer is no.
      QSqlQuery d = c.Execute(QStringLiteral("SELECT SubjTch FROM ClassD WHERE Code = ? AND Subject = ?"),
                              {classCode, kind});
      ok = d.next() && !user.isEmpty() && d.value(0).toString() == user;
    }
  }
  return ok;
}

namespace {
// Why a test of a standard takes no marks: "Test# already closed !" for a closed one, a message
// naming where tests are set up for one the standard does not have; empty when it is open.
QString TestClosedMessage(DbConnection& connection, const QString& standard, int testNo) {
  DbConnection& c = conn(&connection);
  QSqlQuery q = c.Execute(QStringLiteral("SELECT Closed FROM TestFile WHERE Standard = ? AND TestNo = ?"),
                          {standard, testNo});
  // A test the standard does not have is as closed as a closed one; the clerk is told where tests
  // are set up (a new school has none yet).
  if (!q.next())
    return QStringLiteral("Test# %1 is not set up for Standard %2 ! Add it on the Test page of Setup > Standard "
                          "Maintenance.")
        .arg(testNo)
        .arg(standard);
  // Only 1 means closed; a null flag converts to 0 and leaves the test open.
  return q.value(0).toInt() == 1 ? QStringLiteral("Test# already closed !") : QString();
}
}  // namespace

// An empty message is the one sign of an open test, so TestClosedMessage must return some text for
// each refusal.
bool TestIsClosed(DbConnection& connection, const QString& standard, int testNo) {
  return !TestClosedMessage(connection, standard, testNo).isEmpty();
}

bool MayEnterTest(DbConnection& connection, const TSessionInfo& session, const QString& standard,
                  const QString& subject, int testNo) {
  if (session.Privileged()) return true;
  DbConnection& c = conn(&connection);
  if (secuChk(c) != 1) return true;
  // A column name cannot be a bound parameter, so the number is limited before it goes into the
  // SQL text; 7 is refused here and never becomes a column TestNo7.
  if (testNo < 1 || testNo > 6) return false;
  // The column comes from the fixed list TestNo1 .. TestNo6.
  const QString column = QStringLiteral("TestNo%1").arg(testNo);
  QSqlQuery q = c.Execute(QStringLiteral("SELECT %1 FROM StdSubj WHERE Standard = ? AND Subject = ?").arg(column),
                          {standard, subject});
  // A missing row for the standard and subject is a no, as is a null or zero flag.
  return q.next() && q.value(0).toInt() != 0;
}

void RequireTestOpen(DbConnection& connection, const QString& standard, int testNo) {
  const QString closed = TestClosedMessage(connection, standard, testNo);
  if (!closed.isEmpty()) throw EQuorvelError(closed);
}

void RequireTestValid(DbConnection& connection, const TSessionInfo& session, const QString& standard,
                      const QString& subject, int testNo) {
  if (!MayEnterTest(connection, session, standard, subject, testNo))
    throw EQuorvelError(QStringLiteral("Test# not valid !"));
}

bool IsTestClosed(const QString& standard, int testNo, DbConnection* connection) {
  const QString closed = TestClosedMessage(conn(connection), standard, testNo);
  if (!closed.isEmpty()) MessageDlg(TMsgKind::Information, closed);
  return !closed.isEmpty();
}

bool IsTestNotValid(const QString& standard, const QString& subject, int testNo, DbConnection* connection) {
  // The rule is asked for the settings object's login and its answer is inverted on return: true
  // tells the caller to stop.
  const bool valid = MayEnterTest(conn(connection), login(), standard, subject, testNo);
  if (!valid) MessageDlg(TMsgKind::Warning, QStringLiteral("Test# not valid !"));
  return !valid;
}
