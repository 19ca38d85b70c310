// The query tool without its window: what a supervisor's statements may do (the server itself
// refuses every change on the read-only connection, embedded and through a server, and withholds
// the password columns), who may use the tool at all, what the service user's do, which results can be edited, and the history with its file.
#include <QFile>
#include <QSqlQuery>
#include <QTest>
#include <memory>

#include "framework/QryAccess.h"
#include "framework/SysMems.h"
#include "framework/kvSchema.h"
#include "framework/kvOpenDb.h"
#include "platform/data/DataSource.h"
#include "platform/data/SqlDataset.h"
#include "platform/db/Connection.h"
#include "platform/settings/SettingsStore.h"
#include "shell/kdQryDBDm.h"
#include "tests/support/FbTestDb.h"
#include "tests/support/School.h"
#include "tests/support/TestRegistry.h"
#include "tests/support/TestSupport.h"

namespace {

const QString kDmRefused = QStringLiteral("Your are not allow to execute INSERT and UPDATE command !");

// The school of a case made ready as opening it makes it: the report generators and the query
// role's grants.
void PrepareSchool(DbConnection& db) {
  CreateReportExplorerTriggers(db);
  db.ExecuteNonQuery(QStringLiteral("INSERT INTO Holiday (Standard, HDate, DateDesc) VALUES ('1', ?, 'AHAD')"),
                     {QDate(2026, 1, 4)});
  GrantQueryRole(db);
}

// Everything a statement of the list below could change.
struct TState {
  int holidays = 0;
  QString descriptions;
  qlonglong generator = 0;
  int tables = 0;
  bool operator==(const TState&) const = default;
};
TState StateOf(DbConnection& db) {
  return {db.Scalar(QStringLiteral("SELECT COUNT(*) FROM Holiday")).toInt(),
          db.Scalar(QStringLiteral("SELECT LIST(DateDesc) FROM Holiday")).toString(),
          db.Scalar(QStringLiteral("SELECT GEN_ID(ITEM_ID_GEN, 0) FROM RDB$DATABASE")).toLongLong(),
          db.Scalar(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'QRYTEST'")).toInt()};
}

// The statements that change something, each with how its change shows.
void AddChangingStatements() {
  QTest::addColumn<QString>("sql");
  for (const char* mode : {"embedded", "server"}) {
    auto row = [&](const char* name, const char* sql) {
      QTest::addRow("%s %s", mode, name) << QString::fromLatin1(mode) << QString::fromLatin1(sql);
    };
    row("delete", "DELETE FROM Holiday");
    row("insert", "INSERT INTO Holiday (Standard, HDate, DateDesc) VALUES ('2', DATE '2026-01-11', 'AHAD')");
    row("update", "UPDATE Holiday SET DateDesc = 'X'");
    row("generator", "SELECT GEN_ID(ITEM_ID_GEN, 1000) FROM RDB$DATABASE");
    row("create table", "CREATE TABLE QRYTEST (A INTEGER)");
  }
}

}  // namespace

class tst_kdQryDBDm : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // A supervisor's statement that does not begin with SELECT is refused before it reaches the
  // database; on the read-only connection the server refuses it too, and a SELECT that changes
  // a generator as well. Nothing changes.
  void supervisorChangesNothing_data() {
    QTest::addColumn<QString>("mode");
    AddChangingStatements();
  }
  void supervisorChangesNothing() {
    QFETCH(QString, sql);
    QV_TEST_SCHOOL(s);
    PrepareSchool(*s.main->db);
    s.main->Session.UserCode = QStringLiteral("MANAGER");
    s.main->Session.Supervisor = true;
    const TState before = StateOf(*s.main->db);
    TdmQryDB dm(*s.main);
    if (!TdmQryDB::IsSelect(sql)) {
      try {
        dm.Run(sql);
        QFAIL("the statement ran");
      } catch (const ERightsError& e) {
        QCOMPARE(e.Message(), kDmRefused);
      }
    } else {
      // Refused by the tool (a generator moved on) or by the server.
      QVERIFY_THROWS_EXCEPTION(EQuorvelError, dm.Run(sql));
    }
    // Past the tool's own check, the server refuses it.
    DbConnection& ro = dm.QueryConnection();
    QVERIFY(&ro != s.main->db);
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, ro.Execute(sql));
    auto inTransaction = [&] {
      TransactionGuard trx(ro);
      ro.Execute(sql);
      trx.Commit();
    };
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, inTransaction());
    QCOMPARE(StateOf(*s.main->db), before);
    // The connection still reads.
    QCOMPARE(dm.Run(QStringLiteral("SELECT * FROM Holiday")).outcome, TdmQryDB::Outcome::Rows);
    QCOMPARE(dm.Result()->RecordCount(), 1);
  }

  // The service user's statements run on the school's connection and change it.
  void serviceUserRunsThem_data() {
    QTest::addColumn<QString>("mode");
    AddChangingStatements();
  }
  void serviceUserRunsThem() {
    QFETCH(QString, sql);
    QV_TEST_SCHOOL(s);
    PrepareSchool(*s.main->db);
    s.main->Session.UserCode = QStringLiteral("VELMOR");
    s.main->Session.ServiceUser = true;
    const TState before = StateOf(*s.main->db);
    TdmQryDB dm(*s.main);
    QCOMPARE(&dm.QueryConnection(), s.main->db);
    const TdmQryDB::TRun run = dm.Run(sql);
    QVERIFY(StateOf(*s.main->db) != before);
    if (sql.startsWith(u'D') || sql.startsWith(u'I') || sql.startsWith(u'U')) {
      QCOMPARE(run.outcome, TdmQryDB::Outcome::Executed);
      QCOMPARE(run.rowsAffected, 1);
    }
  }

  // The read-only connection's transactions refuse writes whoever connects: the school's own
  // account on a connection marked read-only cannot insert, and can once it is not.
  void readOnlyTransactions() {
    qvtest::School s;
    QVERIFY2(s.Create(QStringLiteral("rotrx.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    DbConnection c;
    s.db->Configure(c);
    c.SetReadOnly(true);
    c.Connect();
    const QString insert = QStringLiteral("INSERT INTO Holiday (Standard, HDate, DateDesc) VALUES ('1', ?, 'X')");
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, c.ExecuteNonQuery(insert, {QDate(2026, 2, 1)}));
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, c.ExecuteNonQuery(QStringLiteral("CREATE TABLE QRYTEST (A INTEGER)")));
    QCOMPARE(c.Scalar(QStringLiteral("SELECT COUNT(*) FROM Holiday")).toInt(), 0);
    c.SetReadOnly(false);
    QCOMPARE(c.ExecuteNonQuery(insert, {QDate(2026, 2, 1)}), 1);
    c.Disconnect();
    // A connection made again keeps its setting.
    c.SetReadOnly(true);
    c.Connect();
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, c.ExecuteNonQuery(insert, {QDate(2026, 2, 8)}));
  }

  // On a server the account's password is kept scrambled in the owner-only ini file; a stored
  // password the server refuses (renewed by another workstation) is renewed again here.
  void serverAccountRenewed() {
    if (!qvtest::FbTestDb::ServerConfigured()) QSKIP(qPrintable(qvtest::FbTestDb::SkipReason()));
    qvtest::School s;
    QVERIFY2(s.Create(qvtest::FbTestDb::Mode::Server, QStringLiteral("acct.fdb")),
             qPrintable(qvtest::FbTestDb::SkipReason()));
    GrantQueryRole(*s.main->db);
    qv::settings::IniFile ini;
    const DbTarget& t = s.main->db->Target();
    const QString key = t.host + (t.port > 0 ? u'/' + QString::number(t.port) : QString());
    std::unique_ptr<DbConnection> first;
    QV_GUARD(first = OpenQueryConnection(*s.main->db));
    QVERIFY(first->ReadOnly());
    const QString stored = ini.ReadString(QStringLiteral("Query Account"), key);
    QVERIFY(!stored.isEmpty());
    QVERIFY(!stored.contains(QStringLiteral("QV_QUERY")));
    QCOMPARE(QFile::permissions(ini.FileName()) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    // The same password serves the next connection.
    QV_GUARD(OpenQueryConnection(*s.main->db));
    QCOMPARE(ini.ReadString(QStringLiteral("Query Account"), key), stored);
    // A stale one is replaced.
    ini.WriteString(QStringLiteral("Query Account"), key, ScramblePassword(QStringLiteral("stale")));
    std::unique_ptr<DbConnection> again;
    QV_GUARD(again = OpenQueryConnection(*s.main->db));
    QCOMPARE(again->Scalar(QStringLiteral("SELECT CURRENT_USER FROM RDB$DATABASE")).toString().trimmed(),
             QStringLiteral("QV_QUERY"));
    QCOMPARE(again->Scalar(QStringLiteral("SELECT CURRENT_ROLE FROM RDB$DATABASE")).toString().trimmed(),
             QStringLiteral("QV_QUERY_ROLE"));
    const QString renewed = UnscramblePassword(ini.ReadString(QStringLiteral("Query Account"), key));
    QVERIFY(renewed != QStringLiteral("stale"));
    QCOMPARE(renewed.size(), 16);
  }

  // The role reads every table of the school and is granted once: opening again adds nothing.
  void roleReadsEveryTable() {
    qvtest::School s;
    QVERIFY2(s.Create(QStringLiteral("role.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    DbConnection& db = *s.main->db;
    GrantQueryRole(db);
    const QString count = QStringLiteral(
        "SELECT COUNT(*) FROM RDB$USER_PRIVILEGES WHERE RDB$USER = 'QV_QUERY_ROLE' AND RDB$PRIVILEGE = 'S'");
    const int granted = db.Scalar(count).toInt();
    QCOMPARE(granted, int(SchemaTables().size()));
    // Nothing beyond SELECT.
    QCOMPARE(db.Scalar(QStringLiteral("SELECT COUNT(*) FROM RDB$USER_PRIVILEGES WHERE RDB$USER = 'QV_QUERY_ROLE' AND "
                                      "RDB$PRIVILEGE <> 'S'")).toInt(),
             0);
    GrantQueryRole(db);
    QCOMPARE(db.Scalar(count).toInt(), granted);
    // A table that appears later (an upgrade) is granted at the next opening.
    db.ExecuteNonQuery(QStringLiteral("REVOKE SELECT ON Holiday FROM ROLE QV_QUERY_ROLE"));
    GrantQueryRole(db);
    QCOMPARE(db.Scalar(count).toInt(), granted);
    s.main->Session.Supervisor = true;
    TdmQryDB dm(*s.main);
    for (const char* t : {"Holiday", "QV_USERS", "QV_COMPANY", "TrxLog", "DocNoLck"})
      QV_GUARD(dm.Run(QStringLiteral("SELECT * FROM ") + QLatin1String(t)));
  }

  // The password hashes, the portal passwords and the remote passwords are never shown to a
  // supervisor, however the statement reaches them; every other column of their tables is read
  // through a view. The service user still reads them.
  void secretColumnsWithheld_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("sql");
    for (const char* mode : {"embedded", "server"}) {
      auto row = [&](const char* name, const char* sql) {
        QTest::addRow("%s %s", mode, name) << QString::fromLatin1(mode) << QString::fromLatin1(sql);
      };
      row("password hashes", "SELECT Code, Passwd FROM Users");
      row("portal passwords", "SELECT Code, UserName, UserPswd FROM Student");
      row("every column", "SELECT * FROM Student");
      row("in a sub-select", "SELECT (SELECT FIRST 1 Passwd FROM Users) FROM RDB$DATABASE");
      row("through a join", "SELECT h.DateDesc, u.Passwd FROM Holiday h CROSS JOIN Users u");
      row("remote password", "SELECT Passwd FROM Company");
      row("configuration", "SELECT Passwd FROM SysConfig");
    }
  }
  void secretColumnsWithheld() {
    QFETCH(QString, sql);
    QV_TEST_SCHOOL(s);
    DbConnection& db = *s.main->db;
    PrepareSchool(db);
    db.ExecuteNonQuery(QStringLiteral("INSERT INTO Student (Code, Name, Class, UserName, UserPswd, GYear) "
                                      "VALUES ('S1', 'Ali', '4A', 'ali', 'portal-secret', 0)"));
    db.ExecuteNonQuery(QStringLiteral("INSERT INTO Users (Code, Name, Passwd, Supervisor) VALUES ('MANAGER', 'MANAGER', 'hash', 1)"));
    s.main->Session.UserCode = QStringLiteral("MANAGER");
    s.main->Session.Supervisor = true;
    TdmQryDB dm(*s.main);
    try {
      dm.Run(sql);
      QFAIL("the statement read a withheld column");
    } catch (const EDatabaseError& e) {
      QVERIFY2(e.Message().contains(QStringLiteral("STUDENT as QV_STUDENT")), qPrintable(e.Message()));
    }
    // The views show everything else.
    dm.Run(QStringLiteral("SELECT * FROM QV_STUDENT"));
    QCOMPARE(dm.Result()->RecordCount(), 1);
    QVERIFY(dm.Result()->FindField(QStringLiteral("UserName")));
    QVERIFY(!dm.Result()->FindField(QStringLiteral("UserPswd")));
    dm.Run(QStringLiteral("SELECT * FROM QV_USERS"));
    QVERIFY(dm.Result()->RecordCount() >= 1);
    QVERIFY(dm.Result()->FindField(QStringLiteral("Code")));
    QVERIFY(!dm.Result()->FindField(QStringLiteral("Passwd")));
    // The service user reads the table itself.
    s.main->Session.Supervisor = false;
    s.main->Session.ServiceUser = true;
    TdmQryDB service(*s.main);
    service.Run(QStringLiteral("SELECT UserPswd FROM Student"));
    QCOMPARE(service.Result()->FieldByName(QStringLiteral("UserPswd")).AsString(), QStringLiteral("portal-secret"));
  }

  // The tool's own right is checked where the statement runs, not only by the menu: a user who
  // is neither a supervisor, the service user nor granted the tool is refused; a granted one runs.
  void queryRightCheckedByTheModule_data() {
    QTest::addColumn<QString>("mode");
    QTest::newRow("embedded") << QStringLiteral("embedded");
  }
  void queryRightCheckedByTheModule() {
    QV_TEST_SCHOOL(s);
    DbConnection& db = *s.main->db;
    PrepareSchool(db);
    s.main->Session.UserCode = QStringLiteral("CLERK");
    s.main->Session.Supervisor = false;
    s.main->Session.ServiceUser = false;
    TdmQryDB dm(*s.main);
    try {
      dm.Run(QStringLiteral("SELECT * FROM Holiday"));
      QFAIL("the statement ran");
    } catch (const ERightsError& e) {
      QCOMPARE(e.Message(), QStringLiteral("Access Denied !"));
    }
    db.ExecuteNonQuery(QStringLiteral("INSERT INTO UserRights (Code, FormName, Rights) VALUES ('CLERK', 'FRMQRYDB', 0)"));
    QCOMPARE(dm.Run(QStringLiteral("SELECT * FROM Holiday")).outcome, TdmQryDB::Outcome::Rows);
  }

  // Text taken as a statement: line breaks become blanks, the whole is trimmed, and only a text
  // that starts with "SELECT" and a blank (a tab too) counts as a query.
  void statementText_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("statement");
    QTest::addColumn<bool>("select");
    QTest::newRow("lower-case select alone on its line") << "select\r\ncode from users" << "select code from users" << true;
    QTest::newRow("unix line break") << "select\ncode from users" << "select code from users" << true;
    QTest::newRow("leading blanks") << "   SELECT 1 FROM RDB$DATABASE  " << "SELECT 1 FROM RDB$DATABASE" << true;
    QTest::newRow("comment first") << "/* x */ SELECT 1 FROM RDB$DATABASE" << "/* x */ SELECT 1 FROM RDB$DATABASE" << false;
    QTest::newRow("parenthesis first") << "(SELECT 1 FROM RDB$DATABASE)" << "(SELECT 1 FROM RDB$DATABASE)" << false;
    QTest::newRow("tab after select") << "SELECT\t1 FROM RDB$DATABASE" << "SELECT\t1 FROM RDB$DATABASE" << true;
    QTest::newRow("select alone") << "SELECT" << "SELECT" << false;
    QTest::newRow("longer word") << "SELECTED 1 FROM RDB$DATABASE" << "SELECTED 1 FROM RDB$DATABASE" << false;
    QTest::newRow("blank") << " \r\n " << "" << false;
  }
  void statementText() {
    QFETCH(QString, typed);
    QFETCH(QString, statement);
    QFETCH(bool, select);
    QCOMPARE(TdmQryDB::StatementText(typed), statement);
    QCOMPARE(TdmQryDB::IsSelect(TdmQryDB::StatementText(typed)), select);
  }

  // The service user edits the rows of one table whose key is shown; nothing else is editable,
  // and a supervisor's result never is.
  void editableResults_data() {
    QTest::addColumn<bool>("service");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("editable");
    QTest::newRow("all columns") << true << "SELECT * FROM Holiday" << true;
    QTest::newRow("alias and where") << true << "select h.* from holiday h where h.standard = '1' order by hdate" << true;
    QTest::newRow("key not shown") << true << "SELECT DateDesc FROM Holiday" << false;
    QTest::newRow("half the key") << true << "SELECT Standard, DateDesc FROM Holiday" << false;
    QTest::newRow("join") << true << "SELECT h.* FROM Holiday h JOIN Holiday g ON g.Standard = h.Standard" << false;
    QTest::newRow("two tables") << true << "SELECT Holiday.* FROM Holiday, RDB$DATABASE" << false;
    QTest::newRow("grouped") << true << "SELECT Standard, HDate, COUNT(*) FROM Holiday GROUP BY Standard, HDate" << false;
    QTest::newRow("system table") << true << "SELECT * FROM RDB$DATABASE" << false;
    QTest::newRow("supervisor") << false << "SELECT * FROM Holiday" << false;
  }
  void editableResults() {
    QFETCH(bool, service);
    QFETCH(QString, sql);
    QFETCH(bool, editable);
    qvtest::School s;
    QVERIFY2(s.Create(QStringLiteral("edit.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    PrepareSchool(*s.main->db);
    s.main->Session.ServiceUser = service;
    s.main->Session.Supervisor = !service;
    TdmQryDB dm(*s.main);
    QV_GUARD(dm.Run(sql));
    QCOMPARE(dm.ResultEditable(), editable);
    QCOMPARE(dm.dsResult->DataSet(), static_cast<Dataset*>(dm.Result()));
    SqlQuery& q = *dm.Result();
    if (!editable) {
      QVERIFY_THROWS_EXCEPTION(std::exception, q.Edit());
      return;
    }
    q.First();
    q.Edit();
    q.FieldByName(QStringLiteral("DATEDESC")).SetValue(QStringLiteral("CUTI"));
    q.Post();
    QCOMPARE(s.main->db->Scalar(QStringLiteral("SELECT DateDesc FROM Holiday")).toString(), QStringLiteral("CUTI"));
  }

  // A failing statement is the database's error, and the grid shows no rows after it: not the
  // rows of the statement before.
  void errorKeepsTheResult() {
    qvtest::School s;
    QVERIFY2(s.Create(QStringLiteral("err.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    PrepareSchool(*s.main->db);
    s.main->Session.Supervisor = true;
    TdmQryDB dm(*s.main);
    dm.Run(QStringLiteral("SELECT * FROM Holiday"));
    QCOMPARE(dm.Result()->RecordCount(), 1);
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, dm.Run(QStringLiteral("SELECT * FROM NoSuchTable")));
    QVERIFY(!dm.Result());
    QVERIFY(!dm.dsResult->DataSet());
    dm.Run(QStringLiteral("SELECT * FROM Holiday"));
    QVERIFY_THROWS_EXCEPTION(EQuorvelError, dm.Run(QStringLiteral("SELECT 1 FROM RDB$DATABASE; SELECT 2 FROM RDB$DATABASE")));
    QVERIFY(!dm.Result());
    QCOMPARE(dm.Run(QStringLiteral("  ")).outcome, TdmQryDB::Outcome::Nothing);
  }

  // What the tool refuses it refuses in words, before the server sees it (or in place of the
  // server's text), and nothing changes; GEN_ID(x, 0), which reads a generator, runs.
  void refusalsSayWhy_data() {
    QTest::addColumn<bool>("service");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("said");  // "" for a statement that runs
    QTest::newRow("security tables") << false << "SELECT * FROM SEC$USERS" << "server's own user list";
    QTest::newRow("two statements") << false << "SELECT 1 FROM RDB$DATABASE; DELETE FROM Holiday"
                                    << "runs one statement at a time";
    QTest::newRow("two statements, service user") << true << "SELECT 1 FROM RDB$DATABASE; DELETE FROM Holiday"
                                                  << "runs one statement at a time";
    QTest::newRow("generator moved on") << false << "SELECT GEN_ID(ITEM_ID_GEN, 1) FROM RDB$DATABASE"
                                        << "GEN_ID(ITEM_ID_GEN, 1) moves the generator ITEM_ID_GEN on by 1";
    QTest::newRow("generator step an expression") << false << "SELECT GEN_ID(ITEM_ID_GEN, 1 - 1) FROM RDB$DATABASE"
                                                  << "moves the generator";
    QTest::newRow("next value for") << false << "SELECT NEXT VALUE FOR ITEM_ID_GEN FROM RDB$DATABASE"
                                    << "NEXT VALUE FOR moves a generator on";
    QTest::newRow("no such generator") << false << "SELECT GEN_ID(NOSUCH, 0) FROM RDB$DATABASE"
                                       << "There is no generator NOSUCH";
    QTest::newRow("generator read") << false << "SELECT GEN_ID(ITEM_ID_GEN, 0) AS G FROM RDB$DATABASE" << "";
    QTest::newRow("generator read, lower case, closing semicolon")
        << false << "select gen_id(item_id_gen,0) as g from rdb$database;" << "";
    QTest::newRow("semicolon in a string") << false << "SELECT 'a;b' AS G FROM RDB$DATABASE" << "";
    QTest::newRow("with lock") << false << "SELECT * FROM MarkShD WITH LOCK" << "WITH LOCK locks the rows it reads";
    QTest::newRow("with lock, lower case") << false << "select * from MarkShD where 1=1 with   lock;"
                                           << "WITH LOCK locks the rows it reads";
    QTest::newRow("execute block") << false << "EXECUTE BLOCK AS DECLARE n INT; BEGIN n = 1; END"
                                   << "EXECUTE BLOCK runs a block of the database's own procedure language";
    QTest::newRow("a Greek question mark for a semicolon")
        << false << QStringLiteral("SELECT 1 AS G FROM RDB$DATABASE\u037E")
        << "Character 32 of the statement is a Greek question mark, which looks like \";\"";
    QTest::newRow("a full-width comma")
        << false << QStringLiteral("SELECT 1 AS G\uFF0C 2 AS H FROM RDB$DATABASE")
        << "is a full-width comma, which looks like \",\"";
    QTest::newRow("a word out of place") << false << "SELECT 1 AS G FROM RDB$DATABASE WHERE 1 = = 1"
                                       << "does not know at line 1, column 43: \"=\"";
  }
  void refusalsSayWhy() {
    QFETCH(bool, service);
    QFETCH(QString, sql);
    QFETCH(QString, said);
    qvtest::School s;
    QVERIFY2(s.Create(QStringLiteral("why.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    PrepareSchool(*s.main->db);
    s.main->Session.UserCode = QStringLiteral("MANAGER");
    s.main->Session.Supervisor = !service;
    s.main->Session.ServiceUser = service;
    DbConnection& db = *s.main->db;
    db.Scalar(QStringLiteral("SELECT GEN_ID(ITEM_ID_GEN, 41) FROM RDB$DATABASE"));
    const TState before = StateOf(db);
    TdmQryDB dm(*s.main);
    dm.Run(QStringLiteral("SELECT * FROM Holiday"));
    if (said.isEmpty()) {
      QCOMPARE(dm.Run(sql).outcome, TdmQryDB::Outcome::Rows);
      dm.Result()->First();
      const QString value = dm.Result()->FieldValue(QStringLiteral("G")).toString();
      QCOMPARE(value, sql.contains(u'\'') ? QStringLiteral("a;b") : QString::number(before.generator));
    } else {
      try {
        dm.Run(sql);
        QFAIL("the statement ran");
      } catch (const EQuorvelError& e) {
        QVERIFY2(e.Message().contains(said), qPrintable(e.Message()));
        QVERIFY2(!e.Message().contains(QStringLiteral("Token unknown")) && !e.Message().contains(QStringLiteral("I/O error")),
                 qPrintable(e.Message()));
      }
      QVERIFY(!dm.Result());
    }
    QCOMPARE(StateOf(db), before);
  }

  // The service user's block of procedure language is one statement, its inner ";" and all.
  void serviceUserRunsABlock() {
    qvtest::School s;
    QVERIFY2(s.Create(QStringLiteral("block.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    PrepareSchool(*s.main->db);
    s.main->Session.UserCode = QStringLiteral("VELMOR");
    s.main->Session.ServiceUser = true;
    DbConnection& db = *s.main->db;
    const int before = db.Scalar(QStringLiteral("SELECT COUNT(*) FROM Holiday")).toInt();
    QVERIFY(before > 0);
    TdmQryDB dm(*s.main);
    QCOMPARE(dm.Run(QStringLiteral("EXECUTE BLOCK AS DECLARE n INT; BEGIN n = 0; DELETE FROM Holiday; END;")).outcome,
             TdmQryDB::Outcome::Executed);
    QCOMPARE(db.Scalar(QStringLiteral("SELECT COUNT(*) FROM Holiday")).toInt(), 0);
  }

  // The same statement twice (case aside) is one entry; the 101st distinct one pushes out the
  // oldest; the position does not move.
  void historyKeepsOneHundred() {
    TQryHistory h;
    QVERIFY(h.Add(QStringLiteral("SELECT * FROM Holiday")));
    QVERIFY(!h.Add(QStringLiteral("select * from holiday")));
    QCOMPARE(h.Entries().size(), 1);
    for (int i = 1; i < 100; ++i) QVERIFY(h.Add(QStringLiteral("SELECT %1 FROM RDB$DATABASE").arg(i)));
    QCOMPARE(h.Entries().size(), 100);
    QCOMPARE(h.Entries().first(), QStringLiteral("SELECT * FROM Holiday"));
    QVERIFY(h.Add(QStringLiteral("SELECT 100 FROM RDB$DATABASE")));
    QCOMPARE(h.Entries().size(), 100);
    QCOMPARE(h.Entries().first(), QStringLiteral("SELECT 1 FROM RDB$DATABASE"));
    QCOMPARE(h.Entries().last(), QStringLiteral("SELECT 100 FROM RDB$DATABASE"));
    // The pushed-out statement is new again.
    QVERIFY(h.Add(QStringLiteral("SELECT * FROM Holiday")));
    QCOMPARE(h.Entries().first(), QStringLiteral("SELECT 2 FROM RDB$DATABASE"));
    QCOMPARE(h.Position(), -1);
  }

  // Previous and Next: an empty history shows nothing and Next empties the editor; after
  // loading, Previous shows the second-newest, and Next then Previous the newest.
  void historyWalk() {
    TQryHistory empty;
    bool any = true;
    empty.Prior(&any);
    QVERIFY(!any);
    QCOMPARE(empty.Next(), QString());
    QCOMPARE(empty.Position(), 0);

    const QString file = qvtest::ConfigDir() + QStringLiteral("/walk.ini");
    TQryHistory h;
    for (const char* s : {"SELECT 1 FROM RDB$DATABASE", "SELECT 2 FROM RDB$DATABASE", "SELECT 3 FROM RDB$DATABASE"})
      h.Add(QString::fromLatin1(s));
    h.Save(file);
    TQryHistory loaded;
    loaded.Load(file);
    QCOMPARE(loaded.Position(), 2);
    QCOMPARE(loaded.Prior(), QStringLiteral("SELECT 2 FROM RDB$DATABASE"));
    QCOMPARE(loaded.Prior(), QStringLiteral("SELECT 1 FROM RDB$DATABASE"));
    QCOMPARE(loaded.Prior(), QStringLiteral("SELECT 1 FROM RDB$DATABASE"));
    QCOMPARE(loaded.Next(), QStringLiteral("SELECT 2 FROM RDB$DATABASE"));
    QCOMPARE(loaded.Next(), QStringLiteral("SELECT 3 FROM RDB$DATABASE"));
    QCOMPARE(loaded.Next(), QString());
    QCOMPARE(loaded.Position(), 3);
    QCOMPARE(loaded.Prior(), QStringLiteral("SELECT 3 FROM RDB$DATABASE"));
    QFile::remove(file);
  }

  // The file: one per user in the configuration folder, owner-only, keys "0" .. "99" of "SQL
  // History"; blank values are skipped and a shorter history leaves no old keys behind.
  void historyFile() {
    const QString a = TQryHistory::FileName(QStringLiteral("MANAGER"));
    const QString b = TQryHistory::FileName(QStringLiteral("CLERK"));
    QVERIFY(a != b);
    QVERIFY(a.startsWith(qv::settings::ConfigDir() + u'/'));
    // A code that could leave the folder is written in hex.
    QVERIFY(!TQryHistory::FileName(QStringLiteral("../X")).contains(QStringLiteral("..")));
    QFile::remove(a);
    {
      qv::settings::SettingsStore old(a, true);
      old.WriteString(QStringLiteral("SQL History"), QStringLiteral("0"), QStringLiteral("SELECT 1 FROM RDB$DATABASE"));
      old.WriteString(QStringLiteral("SQL History"), QStringLiteral("1"), QStringLiteral("   "));
      old.WriteString(QStringLiteral("SQL History"), QStringLiteral("2"), QStringLiteral("SELECT 2 FROM RDB$DATABASE"));
    }
    TQryHistory h;
    h.Load(a);
    QCOMPARE(h.Entries(), QStringList({QStringLiteral("SELECT 1 FROM RDB$DATABASE"), QStringLiteral("SELECT 2 FROM RDB$DATABASE")}));
    h.Save(a);
    qv::settings::SettingsStore back(a, true);
    QCOMPARE(back.ReadSection(QStringLiteral("SQL History")), QStringList({QStringLiteral("0"), QStringLiteral("1")}));
    QCOMPARE(back.ReadString(QStringLiteral("SQL History"), QStringLiteral("1")), QStringLiteral("SELECT 2 FROM RDB$DATABASE"));
    QCOMPARE(QFile::permissions(a) & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
             QFile::Permissions());
    TQryHistory other;
    other.Load(b);
    QVERIFY(other.Entries().isEmpty());
    QFile::remove(a);
  }

  // The result file: the chosen type's extension in place of the typed one; Excel is .xlsx.
  void resultFile_data() {
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("ext");
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("format");
    QTest::newRow("csv without extension") << "/tmp/out" << "csv" << "/tmp/out.csv" << 2;
    QTest::newRow("tsv replaces txt") << "/tmp/out.txt" << "tsv" << "/tmp/out.tsv" << 1;
    QTest::newRow("xls becomes xlsx") << "/tmp/out" << "xls" << "/tmp/out.xlsx" << 3;
    QTest::newRow("xlsx") << "/tmp/out.csv" << "xlsx" << "/tmp/out.xlsx" << 3;
    QTest::newRow("xml") << "/tmp/out" << "xml" << "/tmp/out.xml" << 4;
    QTest::newRow("text") << "/tmp/out.dat" << "txt" << "/tmp/out.txt" << 0;
    QTest::newRow("dotted folder") << "/tmp/a.b/out" << "csv" << "/tmp/a.b/out.csv" << 2;
  }
  void resultFile() {
    QFETCH(QString, chosen);
    QFETCH(QString, ext);
    QFETCH(QString, file);
    QFETCH(int, format);
    const TdmQryDB::TResultFile r = TdmQryDB::ResultFile(chosen, ext);
    QCOMPARE(r.fileName, file);
    QCOMPARE(r.format, format);
  }
};

QV_REGISTER_TEST(tst_kdQryDBDm)
#include "tst_kdQryDBDm.moc"
