#include <QSqlQuery>
#include <functional>
#include <optional>
#include <vector>
#include <QTest>

#include "platform/db/Connection.h"
#include "platform/db/FbClient.h"
#include "platform/db/FbShim.h"
#include "platform/db/KeptQuery.h"
#include "tests/support/FbTestDb.h"
#include "tests/support/TestRegistry.h"

class tst_Connection : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void parseTarget_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("path");
    QTest::newRow("embedded") << "/data/school.fdb" << "" << -1 << "/data/school.fdb";
    QTest::newRow("relative") << "school.fdb" << "" << -1 << "school.fdb";
    QTest::newRow("host") << "srv1:/data/school.fdb" << "srv1" << -1 << "/data/school.fdb";
    QTest::newRow("host/port") << "127.0.0.1/3055:/tmp/x.fdb" << "127.0.0.1" << 3055 << "/tmp/x.fdb";
    QTest::newRow("drive letter") << "C:\\data\\s.fdb" << "" << -1 << "C:\\data\\s.fdb";
  }
  void parseTarget() {
    QFETCH(QString, text);
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(QString, path);
    const DbTarget t = DbTarget::Parse(text);
    QCOMPARE(t.host, host);
    QCOMPARE(t.port, port);
    QCOMPARE(t.path, path);
    QCOMPARE(t.ToString(), text);
  }

  // A created database is dialect 3 with UTF8 as its default character set, and text in other
  // scripts survives the round trip.
  void createAndConnect_data() { qvtest::AddDbModes(); }
  void createAndConnect() {
    QV_TEST_DB(db);
    auto c = db->Connect();
    QVERIFY(c->Connected());
    QCOMPARE(c->Scalar("SELECT MON$SQL_DIALECT FROM MON$DATABASE").toInt(), 3);
    QCOMPARE(c->Scalar("SELECT TRIM(RDB$CHARACTER_SET_NAME) FROM RDB$DATABASE").toString(), QString("UTF8"));
    QCOMPARE(c->Scalar("SELECT MON$PAGE_SIZE FROM MON$DATABASE").toInt(), 8192);
    c->ExecuteNonQuery("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20))");
    const QString text = QString::fromUtf8("Ali bin Abu 李小龙 é");
    c->ExecuteNonQuery("INSERT INTO T (ID, NAME) VALUES (?, ?)", {1, text});
    QCOMPARE(c->Scalar("SELECT NAME FROM T WHERE ID = ?", {1}).toString(), text);
    QVERIFY(c->Scalar("SELECT NAME FROM T WHERE ID = ?", {2}).isNull());
  }

  void pageSize() {
    QTemporaryDir dir;
    const QString path = dir.filePath("p.fdb");
    FbClient::CreateDatabase(path, "SYSDBA", {}, 16384);
    DbConnection c;
    c.SetDatabaseName(path);
    c.Connect();
    QCOMPARE(c.Scalar("SELECT MON$PAGE_SIZE FROM MON$DATABASE").toInt(), 16384);
  }

  // The guard rolls back unless committed, so a failed multi-statement save leaves nothing.
  void transactionGuard_data() { qvtest::AddDbModes(); }
  void transactionGuard() {
    QV_TEST_DB(db);
    auto c = db->Connect();
    c->ExecuteNonQuery("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20))");
    try {
      TransactionGuard trx(*c);
      c->ExecuteNonQuery("INSERT INTO T (ID, NAME) VALUES (?, ?)", {1, "a"});
      c->ExecuteNonQuery("INSERT INTO T (ID, NAME) VALUES (?, ?)", {2, "b"});
      c->ExecuteNonQuery("INSERT INTO T (ID, NAME) VALUES (?, ?)", {1, "dup"});  // key violation
      trx.Commit();
      QFAIL("duplicate key accepted");
    } catch (const EDatabaseError& e) {
      QVERIFY2(e.Message().contains("PRIMARY", Qt::CaseInsensitive) || e.Message().contains("violation"),
               qPrintable(e.Message()));
    }
    QVERIFY(!c->InTransaction());
    QCOMPARE(c->Scalar("SELECT COUNT(*) FROM T").toInt(), 0);
    {
      TransactionGuard trx(*c);
      c->ExecuteNonQuery("INSERT INTO T (ID, NAME) VALUES (?, ?)", {1, "a"});
      {
        TransactionGuard inner(*c);  // joins the outer one
        QVERIFY(!inner.Owner());
        c->ExecuteNonQuery("INSERT INTO T (ID, NAME) VALUES (?, ?)", {2, "b"});
        inner.Commit();
      }
      QVERIFY(c->InTransaction());
      trx.Commit();
    }
    QCOMPARE(c->Scalar("SELECT COUNT(*) FROM T").toInt(), 2);
    // A second connection sees only committed work.
    auto other = db->IsServer() ? db->Connect() : nullptr;
    if (other) QCOMPARE(other->Scalar("SELECT COUNT(*) FROM T").toInt(), 2);
  }

  // Inside a transaction a query's statement is prepared once and kept for the next run of the
  // same text; a second cursor of that text while the first is still read gets its own, and
  // both read their own rows. Outside a transaction every run reads the committed data.
  void keptQueries_data() { qvtest::AddDbModes(); }
  void keptQueries() {
    QV_TEST_DB(db);
    auto c = db->Connect();
    c->ExecuteNonQuery("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY)");
    for (int i = 1; i <= 4; ++i) c->ExecuteNonQuery("INSERT INTO T (ID) VALUES (?)", {i});
    const QString sql = QStringLiteral("SELECT ID FROM T WHERE ID >= ? ORDER BY ID");
    auto ids = [](DbQuery& q) {
      QList<int> v;
      while (q.next()) v << q.value(0).toInt();
      return v;
    };
    {
      DbQuery q = Query(*c, sql, {3});
      QCOMPARE(ids(q), (QList<int>{3, 4}));
    }
    TransactionGuard trx(*c);
    const quint64 before = FbShim::PrepareCount();
    for (int from = 1; from <= 3; ++from) {
      DbQuery q = Query(*c, sql, {from});
      QCOMPARE(ids(q).size(), 5 - from);
    }
    if (FbShim::Active()) QCOMPARE(FbShim::PrepareCount() - before, quint64(1));
    {
      DbQuery outer = Query(*c, sql, {1});
      QVERIFY(outer.next());
      QCOMPARE(outer.value(0).toInt(), 1);
      DbQuery inner = Query(*c, sql, {4});
      QCOMPARE(ids(inner), QList<int>{4});
      QCOMPARE(ids(outer), (QList<int>{2, 3, 4}));
    }
    // The kept statement reads what the transaction wrote.
    c->ExecuteNonQuery("INSERT INTO T (ID) VALUES (5)");
    {
      DbQuery q = Query(*c, sql, {4});
      QCOMPARE(ids(q), (QList<int>{4, 5}));
    }
    trx.Commit();
    c->ExecuteNonQuery("DELETE FROM T WHERE ID = 5");
    DbQuery q = Query(*c, sql, {4});
    QCOMPARE(ids(q), QList<int>{4});
  }

  // A report build's read transaction: one consistent state, no change accepted, and afterwards
  // the connection writes as before.
  void readTransaction_data() { qvtest::AddDbModes(); }
  void readTransaction() {
    QV_TEST_DB(db);
    auto c = db->Connect();
    c->ExecuteNonQuery("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY)");
    c->ExecuteNonQuery("INSERT INTO T (ID) VALUES (1)");
    auto other = db->IsServer() ? db->Connect() : nullptr;
    {
      ReadTransaction reading(*c);
      QVERIFY(c->InTransaction());
      QCOMPARE(c->Scalar("SELECT COUNT(*) FROM T").toInt(), 1);
      QVERIFY_THROWS_EXCEPTION(EDatabaseError, c->ExecuteNonQuery("INSERT INTO T (ID) VALUES (2)"));
      if (other) {
        other->ExecuteNonQuery("INSERT INTO T (ID) VALUES (3)");
        QCOMPARE(c->Scalar("SELECT COUNT(*) FROM T").toInt(), 1);
      }
      {
        ReadTransaction joined(*c);  // joins the running one and leaves it running
      }
      QVERIFY(c->InTransaction());
    }
    QVERIFY(!c->InTransaction());
    c->ExecuteNonQuery("INSERT INTO T (ID) VALUES (2)");
    QCOMPARE(c->Scalar("SELECT COUNT(*) FROM T").toInt(), other ? 3 : 2);
    {
      TransactionGuard trx(*c);
      ReadTransaction inside(*c);  // a write transaction stays one
      c->ExecuteNonQuery("INSERT INTO T (ID) VALUES (4)");
      trx.Commit();
    }
    QCOMPARE(c->Scalar("SELECT COUNT(*) FROM T").toInt(), other ? 4 : 3);
  }

  // Lookups outside a transaction are kept prepared: each run sees what was committed by then,
  // by this connection or another; inside a transaction a read sees the transaction's own
  // changes. A structure change on the same connection lets them go first, and an idle
  // connection lets them go after two seconds, so another workstation may change the table.
  void keptReads_data() { qvtest::AddDbModes(); }
  void keptReads() {
    QV_TEST_DB(db);
    auto c = db->Connect();
    auto other = db->Connect();
    c->ExecuteNonQuery("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY)");
    const QString count = "SELECT COUNT(*) FROM T WHERE ID > ?";
    QCOMPARE(c->ReadScalar(count, {0}).toInt(), 0);
    other->ExecuteNonQuery("INSERT INTO T (ID) VALUES (1)");
    QCOMPARE(c->ReadScalar(count, {0}).toInt(), 1);
    c->ExecuteNonQuery("INSERT INTO T (ID) VALUES (2)");
    QCOMPARE(c->ReadScalar(count, {0}).toInt(), 2);
    QCOMPARE(c->ReadScalar(count, {1}).toInt(), 1);
    {
      TransactionGuard trx(*c);
      c->ExecuteNonQuery("INSERT INTO T (ID) VALUES (3)");
      QCOMPARE(c->ReadScalar(count, {0}).toInt(), 3);
      trx.Rollback();
    }
    QCOMPARE(c->ReadScalar(count, {0}).toInt(), 2);
    // Inside a transaction, a read that needs only what is committed is the kept read: not
    // prepared again, it sees another workstation's commit made after the transaction began. One
    // never kept is the transaction's own, as is a read that sees the transaction's changes.
    {
      TransactionGuard trx(*c);
      other->ExecuteNonQuery("INSERT INTO T (ID) VALUES (5)");
      const quint64 prepared = FbShim::PrepareCount();
      QCOMPARE(c->ReadScalar(count, {0}, DbConnection::ReadSees::Committed).toInt(), 3);
      QCOMPARE(FbShim::PrepareCount(), prepared);
      QCOMPARE(c->ReadScalar(count, {0}).toInt(), 2);
      QCOMPARE(c->ReadScalar("SELECT COUNT(*) FROM T WHERE ID < ?", {100}, DbConnection::ReadSees::Committed).toInt(), 2);
      trx.Commit();
    }
    other->ExecuteNonQuery("DELETE FROM T WHERE ID = 5");
    QCOMPARE(c->ReadScalar(count, {0}).toInt(), 2);
    // A read that fails is prepared anew next time.
    const QString shortText = "SELECT COUNT(*) FROM T WHERE CAST(? AS VARCHAR(2)) = 'ab'";
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, c->ReadScalar(shortText, {"abc"}));
    QCOMPARE(c->ReadScalar(shortText, {"ab"}).toInt(), 2);
    QVERIFY(c->ReadScalar("SELECT ID FROM T WHERE ID = ?", {9}).isNull());

    // A structure change on the same connection lets its kept reads go first ...
    c->ExecuteNonQuery("ALTER TABLE T ADD B INTEGER");
    QCOMPARE(c->ReadScalar(count, {0}).toInt(), 2);
    // ... and two seconds unused, they are let go: the connection holds no statement for another
    // workstation's structure change to wait on.
    const QVariant self = c->Scalar("SELECT CURRENT_CONNECTION FROM RDB$DATABASE");
    const QString held = "SELECT COUNT(*) FROM MON$STATEMENTS WHERE MON$ATTACHMENT_ID = ?";
    QVERIFY(other->Scalar(held, {self}).toInt() > 0);
    QTest::qWait(2500);
    QCOMPARE(other->Scalar(held, {self}).toInt(), 0);
    other->ExecuteNonQuery("ALTER TABLE T DROP B");
    QCOMPARE(c->ReadScalar(count, {0}).toInt(), 2);

    // A read of its own (a dataset's) outside a transaction reads the last commits.
    other->ExecuteNonQuery("INSERT INTO T (ID) VALUES (4)");
    QSqlQuery q = c->PrepareRead("SELECT COUNT(*) FROM T");
    QVERIFY(q.exec());
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 3);
  }

  // Kept statements run again and again: one that gives no rows (it has no cursor to close), a
  // refused row reported as refused with the statement running on after it, a SELECT run again
  // before its rows are all read starting over, and statements made and let go many times (the
  // client library gives their handles out again) each reading or writing what it should.
  void statementsRunAgain_data() { qvtest::AddDbModes(); }
  void statementsRunAgain() {
    QV_TEST_DB(db);
    auto c = db->Connect();
    c->ExecuteNonQuery("CREATE TABLE R (ID INTEGER NOT NULL PRIMARY KEY)");
    const QString insert = "INSERT INTO R (ID) VALUES (?)";
    {
      TransactionGuard trx(*c);
      for (int i = 1; i <= 50; ++i) c->ExecutePrepared(insert, {i});
      trx.Commit();
    }
    for (int i = 51; i <= 60; ++i) c->ExecutePrepared(insert, {i});
    try {
      c->ExecutePrepared(insert, {7});
      QFAIL("a second row 7 was stored");
    } catch (const EDatabaseError& e) {
      QVERIFY2(e.HasCode(FbCodes::UniqueKey), qPrintable(e.Message()));
    }
    c->ExecutePrepared(insert, {61});
    QCOMPARE(c->Scalar("SELECT COUNT(*) FROM R").toInt(), 61);

    {
      TransactionGuard trx(*c);
      const QString all = "SELECT ID FROM R ORDER BY ID";
      QSqlQuery& q = c->RunPrepared(all);
      QVERIFY(q.next() && q.next());
      QCOMPARE(q.value(0).toInt(), 2);
      QSqlQuery& again = c->RunPrepared(all);
      QVERIFY(again.next());
      QCOMPARE(again.value(0).toInt(), 1);
      again.finish();
      trx.Commit();
    }

    for (int i = 0; i < 30; ++i) {
      {
        QSqlQuery q = c->Execute(insert, {100 + i});
      }
      QSqlQuery read = c->Execute("SELECT ID FROM R WHERE ID >= ? ORDER BY ID", {100});
      int rows = 0;
      while (read.next()) ++rows;
      QCOMPARE(rows, i + 1);
      QCOMPARE(c->Scalar("SELECT MAX(ID) FROM R").toInt(), 100 + i);
    }
  }

  void errors_data() { qvtest::AddDbModes(); }
  void errors() {
    QV_TEST_DB(db);
    auto c = db->Connect();
    try {
      c->Execute("SELECT * FROM NO_SUCH_TABLE");
      QFAIL("no error");
    } catch (const EDatabaseError& e) {
      QVERIFY2(e.Message().contains("NO_SUCH_TABLE"), qPrintable(e.Message()));
      QCOMPARE(e.SqlCode(), -204);
    }
    // A missing database file: the status code and the server's message.
    DbConnection missing;
    db->Configure(missing);
    missing.SetDatabaseName(db->ConnectionString() + ".missing");
    try {
      missing.Connect();
      QFAIL("connected to a missing file");
    } catch (const EDatabaseError& e) {
      QCOMPARE(e.GdsCode(), FbCodes::IoError);
      QVERIFY2(e.Message().contains(".missing"), qPrintable(e.Message()));
    }
  }

  // The server checks the password: the wrong one gives the login status code.
  void wrongPassword() {
    if (!qvtest::FbTestDb::ServerConfigured()) QSKIP("No Firebird test server configured");
    auto db = qvtest::FbTestDb::Create(qvtest::FbTestDb::Mode::Server);
    QVERIFY(db);
    DbConnection c;
    db->Configure(c);
    c.SetPassword(db->Password() + "x");
    try {
      c.Connect();
      QFAIL("wrong password accepted");
    } catch (const EDatabaseError& e) {
      QCOMPARE(e.GdsCode(), FbCodes::LoginFailed);
      QVERIFY(!e.Message().contains(db->Password()));
    }
    QVERIFY(!c.Connected());
  }

  // An inner guard that gives up dooms the whole transaction: the outer Commit rolls back and
  // says so, whether the inner step rolled back or was left by an error that was caught.
  void innerRollbackDooms_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("explicitRollback");
    for (const char* m : {"embedded", "server"}) {
      QTest::newRow(qPrintable(QString(m) + " rollback")) << QString(m) << true;
      QTest::newRow(qPrintable(QString(m) + " error caught")) << QString(m) << false;
    }
  }
  void innerRollbackDooms() {
    QV_TEST_DB(db);
    QFETCH(bool, explicitRollback);
    auto c = db->Connect();
    c->ExecuteNonQuery("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20))");
    TransactionGuard outer(*c);
    c->ExecuteNonQuery("INSERT INTO T (ID, NAME) VALUES (?, ?)", {1, "outer"});
    try {
      TransactionGuard inner(*c);
      c->ExecuteNonQuery("INSERT INTO T (ID, NAME) VALUES (?, ?)", {2, "inner"});
      if (explicitRollback) inner.Rollback();
      else throw EQuorvelError("a step failed");
    } catch (const EQuorvelError&) {
    }
    QVERIFY(c->Doomed());
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, outer.Commit());
    QVERIFY(!c->InTransaction());
    QCOMPARE(c->Scalar("SELECT COUNT(*) FROM T").toInt(), 0);
    // The next transaction starts clean.
    TransactionGuard next(*c);
    c->ExecuteNonQuery("INSERT INTO T (ID, NAME) VALUES (?, ?)", {3, "next"});
    next.Commit();
    QCOMPARE(c->Scalar("SELECT COUNT(*) FROM T").toInt(), 1);
  }

  // Statement errors carry Firebird's status codes; the message is one sentence without the
  // statement, which is in the details.
  void statusCodes_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<qlonglong>("code");
    for (const char* m : {"embedded", "server"}) {
      auto row = [&](const char* name, const char* sql, long long code) {
        QTest::newRow(qPrintable(QString("%1 %2").arg(m, name))) << QString(m) << QString(sql) << qlonglong(code);
      };
      row("duplicate key", "INSERT INTO T (ID, NAME, P) VALUES (1, 'x', NULL)", FbCodes::UniqueKey);
      row("foreign key", "INSERT INTO T (ID, NAME, P) VALUES (5, 'x', 99)", FbCodes::ForeignKey);
      row("not null", "INSERT INTO T (ID, NAME, P) VALUES (6, NULL, NULL)", FbCodes::NotValid);
      row("truncation", "INSERT INTO T (ID, NAME, P) VALUES (7, 'much too long a text', NULL)", FbCodes::StringTruncation);
      row("unknown table", "SELECT * FROM NO_SUCH_TABLE", 335544580LL);  // isc_dsql_relation_err
    }
  }
  void statusCodes() {
    QV_TEST_DB(db);
    QFETCH(QString, sql);
    QFETCH(qlonglong, code);
    auto c = db->Connect();
    c->ExecuteNonQuery("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(5) NOT NULL, "
                       "P INTEGER REFERENCES T (ID))");
    c->ExecuteNonQuery("INSERT INTO T (ID, NAME) VALUES (1, 'a')");
    for (bool inTransaction : {false, true}) {
      std::optional<TransactionGuard> trx;
      if (inTransaction) trx.emplace(*c);
      try {
        c->ExecuteNonQuery(sql);
        QFAIL("the statement passed");
      } catch (const EDatabaseError& e) {
        QVERIFY2(e.HasCode(code), qPrintable(QString("%1: %2").arg(e.GdsCode()).arg(e.Details())));
        QVERIFY(e.GdsCode() != 0);
        QVERIFY2(!e.Message().contains('\n'), qPrintable(e.Message()));
        QVERIFY(!e.Message().contains(sql));
        QVERIFY(e.Details().contains(sql));
      }
    }
  }

  // A connection the server dropped is seen as such: a clear error and Connected() false; the
  // next statement (or Connect) opens it again, as when a clerk saves again after the server
  // restarted.
  void droppedConnection_data() { qvtest::AddDbModes(); }
  void droppedConnection() {
    QV_TEST_DB(db);
    auto victim = db->Connect();
    auto admin = db->Connect();
    victim->ExecuteNonQuery("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY)");
    const qlonglong id = victim->Scalar("SELECT CURRENT_CONNECTION FROM RDB$DATABASE").toLongLong();
    admin->ExecuteNonQuery("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = ?", {id});
    try {
      victim->Scalar("SELECT COUNT(*) FROM T");
      QFAIL("a dropped connection answered");
    } catch (const EDatabaseError& e) {
      QVERIFY2(e.IsConnectionLost(), qPrintable(e.Details()));
      QCOMPARE(e.Message(), QString("The connection to the database was lost. Try again: the next attempt connects to "
                                    "it again."));
    }
    QVERIFY(!victim->Connected());
    QCOMPARE(victim->Scalar("SELECT COUNT(*) FROM T").toInt(), 0);
    QVERIFY(victim->Connected());
  }

  // The same for the statements a connection keeps (a kept read, a kept INSERT that has no
  // cursor to close): each is told the connection was lost, and after it runs on the new one.
  void droppedKeptStatements_data() { qvtest::AddDbModes(); }
  void droppedKeptStatements() {
    QV_TEST_DB(db);
    auto victim = db->Connect();
    auto admin = db->Connect();
    victim->ExecuteNonQuery("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY)");
    const QString count = "SELECT COUNT(*) FROM T WHERE ID > ?", insert = "INSERT INTO T (ID) VALUES (?)";
    const std::vector<std::function<void(int)>> kept{
        [&](int) { (void)victim->ReadScalar(count, {0}); },
        [&](int i) { victim->ExecutePrepared(insert, {i}); }};
    int next = 1;
    for (const auto& run : kept) {
      run(next++);
      run(next++);
      const qlonglong id = victim->Scalar("SELECT CURRENT_CONNECTION FROM RDB$DATABASE").toLongLong();
      admin->ExecuteNonQuery("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = ?", {id});
      try {
        run(next++);
        QFAIL("a dropped connection answered");
      } catch (const EDatabaseError& e) {
        QVERIFY2(e.IsConnectionLost(), qPrintable(e.Details()));
      }
      QVERIFY(!victim->Connected());
      run(next++);
      QVERIFY(victim->Connected());
    }
    QCOMPARE(victim->ReadScalar(count, {0}).toInt(), 3);  // the inserts before the loss and the one after
  }

  // A transaction the loss broke is never finished on the new connection: the statements after
  // the loss are refused (none of them commits on its own), its Commit says nothing was saved,
  // and once its owner ended it the next statement reconnects.
  void droppedConnectionInTransaction_data() { qvtest::AddDbModes(); }
  void droppedConnectionInTransaction() {
    QV_TEST_DB(db);
    auto victim = db->Connect();
    auto admin = db->Connect();
    victim->ExecuteNonQuery("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY)");
    const qlonglong id = victim->Scalar("SELECT CURRENT_CONNECTION FROM RDB$DATABASE").toLongLong();
    {
      TransactionGuard trx(*victim);
      victim->ExecuteNonQuery("INSERT INTO T (ID) VALUES (1)");
      admin->ExecuteNonQuery("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = ?", {id});
      QVERIFY_THROWS_EXCEPTION(EDatabaseError, victim->ExecuteNonQuery("INSERT INTO T (ID) VALUES (2)"));
      // A step that carries on after the failure must not write on a fresh connection.
      QVERIFY_THROWS_EXCEPTION(EDatabaseError, victim->ExecuteNonQuery("INSERT INTO T (ID) VALUES (3)"));
      try {
        trx.Commit();
        QFAIL("a broken transaction was committed");
      } catch (const EDatabaseError& e) {
        QVERIFY2(e.Message().contains("not saved"), qPrintable(e.Message()));
      }
    }
    // The next statement reconnects, in a transaction of its own.
    QCOMPARE(victim->Scalar("SELECT COUNT(*) FROM T").toInt(), 0);
    QCOMPARE(admin->Scalar("SELECT COUNT(*) FROM T").toInt(), 0);
    victim->ExecuteNonQuery("INSERT INTO T (ID) VALUES (4)");
    QCOMPARE(admin->Scalar("SELECT COUNT(*) FROM T").toInt(), 1);
  }

  void attachments_data() { qvtest::AddDbModes(); }
  void attachments() {
    QV_TEST_DB(db);
    auto c = db->Connect();
    QCOMPARE(FbClient::AttachmentCount(*c), 1);
    QCOMPARE(FbClient::AttachedUsers(*c), QStringList{"SYSDBA"});
    if (db->IsServer()) {
      auto c2 = db->Connect();
      QCOMPARE(FbClient::AttachmentCount(*c), 2);
      const auto list = FbClient::Attachments(*c);
      QCOMPARE(std::count_if(list.begin(), list.end(), [](const FbAttachment& a) { return a.current; }), 1);
    }
  }

  // Backup and restore through the services API; the restored copy holds the data.
  void backupRestore_data() { qvtest::AddDbModes(); }
  void backupRestore() {
    QV_TEST_DB(db);
    {
      auto c = db->Connect();
      c->ExecuteNonQuery("CREATE TABLE T (ID INTEGER)");
      c->ExecuteNonQuery("INSERT INTO T VALUES (42)");
    }
    const QString host = db->IsServer() ? qEnvironmentVariable("QUORVEL_TEST_SERVER") : QString();
    const QString fbk = db->Folder() + "/t.fbk";
    const QStringList out = FbClient::Backup(host, db->User(), db->Password(), db->Path(), fbk);
    QVERIFY(!out.isEmpty());
    QVERIFY(QFile::exists(fbk));
    const QString restored = db->Folder() + "/r.fdb";
    FbClient::Restore(host, db->User(), db->Password(), fbk, restored, false);
    DbConnection c;
    db->Configure(c);
    c.SetDatabaseName(db->IsServer() ? host + ":" + restored : restored);
    c.Connect();
    QCOMPARE(c.Scalar("SELECT ID FROM T").toInt(), 42);
    c.Disconnect();
    if (db->IsServer()) FbClient::DropDatabase(host + ":" + restored, db->User(), db->Password());
    QVERIFY(!FbClient::ServerVersion(host, db->User(), db->Password()).isEmpty());
  }
};

QV_REGISTER_TEST(tst_Connection)
#include "tst_Connection.moc"
