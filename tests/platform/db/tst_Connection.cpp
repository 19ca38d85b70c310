#include <QSqlQuery>
#include <QTest>

#include "platform/db/Connection.h"
#include "platform/db/FbClient.h"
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
