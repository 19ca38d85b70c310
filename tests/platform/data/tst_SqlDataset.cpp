// Writing through the SQL datasets: NULL in NOT NULL columns, text length, lost updates, and
// rows that follow the transaction they were written in.
#include <QTest>

#include "platform/data/SqlDataset.h"
#include "platform/db/Connection.h"
#include "platform/db/FbShim.h"
#include "tests/support/FbTestDb.h"
#include "tests/support/TestRegistry.h"

namespace {
const char* kPupil =
    "CREATE TABLE PUPIL (CODE VARCHAR(10) NOT NULL, ADATE DATE NOT NULL, NAME VARCHAR(10) NOT NULL, "
    "CLASS VARCHAR(4), SEQNO SMALLINT DEFAULT 0 NOT NULL, FEE NUMERIC(15,2), SCORE DOUBLE PRECISION, "
    "STAMP TIMESTAMP, REMARK BLOB SUB_TYPE TEXT, PRIMARY KEY (CODE, ADATE))";

void Fill(DbConnection& c) {
  c.ExecuteNonQuery(kPupil);
  c.ExecuteNonQuery("INSERT INTO PUPIL (CODE, ADATE, NAME, CLASS, SEQNO, FEE, SCORE, STAMP, REMARK) "
                    "VALUES ('P1', '2020-01-06', 'Aminah', NULL, 1, 12.5, 0.1, '2020-01-06 10:11:12.3456', 'memo')");
  c.ExecuteNonQuery("INSERT INTO PUPIL (CODE, ADATE, NAME, CLASS, SEQNO) VALUES ('P2', '2020-01-06', 'Bala', '1A', 2)");
}

std::unique_ptr<SqlTable> Open(DbConnection& c) {
  auto t = std::make_unique<SqlTable>();
  t->SetConnection(&c);
  t->SetTableName("PUPIL");
  t->SetIndexFieldNames("CODE");
  t->Open();
  return t;
}
}  // namespace

class tst_SqlDataset : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  // A NULL for a NOT NULL column reaches the server as NULL and is refused (never stored as '',
  // 0 or 1858-11-17); NOT NULL columns without a default are Required; a NULL for a column with
  // a default gets the default, and the dataset shows it.
  void nullIntoNotNull_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("column");
    for (const char* m : {"embedded", "server"})
      for (const char* col : {"CODE", "ADATE", "NAME"})
        QTest::newRow(qPrintable(QString("%1 %2").arg(m, col))) << QString(m) << QString(col);
  }
  void nullIntoNotNull() {
    QV_TEST_DB(db);
    QFETCH(QString, column);
    auto c = db->Connect();
    Fill(*c);
    auto t = Open(*c);
    QVERIFY(t->FieldByName(column).Required);
    QVERIFY(!t->FieldByName("SEQNO").Required);  // it has a default
    QVERIFY(!t->FieldByName("CLASS").Required);
    // Insert: the catalog's Required refuses it first; without it the server does.
    t->Append();
    t->FieldByName("CODE").SetValue("P9");
    t->FieldByName("ADATE").SetValue(QDate(2021, 2, 3));
    t->FieldByName("NAME").SetValue("Chong");
    t->FieldByName(column).Clear();
    QVERIFY_THROWS_EXCEPTION(EDatasetError, t->Post());
    t->FieldByName(column).Required = false;
    try {
      t->Post();
      QFAIL("NULL stored in a NOT NULL column");
    } catch (const EDatabaseError& e) {
      QCOMPARE(e.GdsCode(), FbCodes::NotValid);
    }
    t->Cancel();
    QCOMPARE(c->Scalar("SELECT COUNT(*) FROM PUPIL").toInt(), 2);
    // Update to NULL: refused, the row keeps its value.
    QVERIFY(t->Locate("CODE", "P2"));
    t->Edit();
    t->FieldByName(column).Clear();
    QVERIFY_THROWS_EXCEPTION(EDatasetError, t->Post());
    t->FieldByName(column).Required = false;
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, t->Post());
    t->Cancel();
    QCOMPARE(c->Scalar(QString("SELECT COUNT(*) FROM PUPIL WHERE %1 IS NOT NULL AND CODE = 'P2'").arg(column)).toInt(), 1);
    QCOMPARE(c->Scalar("SELECT COUNT(*) FROM PUPIL WHERE NAME = '' OR ADATE < '1900-01-01' OR CODE = ''").toInt(), 0);
    // Real values pass, and the default fills the column left NULL.
    t->Append();
    t->FieldByName("CODE").SetValue("P3");
    t->FieldByName("ADATE").SetValue(QDate(2021, 2, 3));
    t->FieldByName("NAME").SetValue("Devi");
    t->Post();
    QCOMPARE(t->FieldByName("SEQNO").Value().toInt(), 0);
    QVERIFY(!t->FieldByName("SEQNO").IsNull());
    QCOMPARE(c->Scalar("SELECT SEQNO FROM PUPIL WHERE CODE = 'P3'").toInt(), 0);
    // The row read back matches the database, so editing it again is no conflict.
    t->Edit();
    t->FieldByName("CLASS").SetValue("2B");
    t->Post();
    QCOMPARE(c->Scalar("SELECT CLASS FROM PUPIL WHERE CODE = 'P3'").toString(), QString("2B"));
  }

  // Text is counted in characters as Firebird counts them: what fits is stored whole, what does
  // not is refused naming the field, never cut.
  void textLength_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("fits");
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");  // one character, two UTF-16 units
    QTest::newRow("ten ascii") << QString("ABCDEFGHIJ") << true;
    QTest::newRow("A and five emoji") << QString("A") + emoji.repeated(5) << true;
    QTest::newRow("ten emoji") << emoji.repeated(10) << true;
    QTest::newRow("eleven ascii") << QString("ABCDEFGHIJK") << false;
    QTest::newRow("A and ten emoji") << QString("A") + emoji.repeated(10) << false;
    QTest::newRow("Tamil and Chinese") << QString::fromUtf8("தமிழ்李小龙") << true;
  }
  void textLength() {
    QFETCH(QString, text);
    QFETCH(bool, fits);
    auto db = qvtest::FbTestDb::Create(qvtest::FbTestDb::Mode::Embedded);
    QVERIFY(db);
    auto c = db->Connect();
    Fill(*c);
    auto t = Open(*c);
    t->Append();
    t->FieldByName("CODE").SetValue("P5");
    t->FieldByName("ADATE").SetValue(QDate(2021, 1, 1));
    t->FieldByName("NAME").SetDisplayLabel("Student Name");
    if (!fits) {
      try {
        t->FieldByName("NAME").SetValue(text);
        QFAIL("an over-long text was taken");
      } catch (const EConvertError& e) {
        QVERIFY2(e.Message().contains("Student Name"), qPrintable(e.Message()));
      }
      QVERIFY(t->FieldByName("NAME").IsNull());
      t->Cancel();
      // A search key longer than the field simply finds nothing.
      QVERIFY(!t->Locate("NAME", text));
      return;
    }
    t->FieldByName("NAME").SetValue(text);
    t->Post();
    QCOMPARE(c->Scalar("SELECT NAME FROM PUPIL WHERE CODE = 'P5'").toString(), text);
    QVERIFY(t->Locate("NAME", text));
  }

  // Two users edit one row: the second save is refused with a clear message, the first user's
  // change stays. NULLs, numbers, blobs and time stamps in the row do not upset the match.
  void lostUpdate_data() { qvtest::AddDbModes(); }
  void lostUpdate() {
    QV_TEST_DB(db);
    auto c1 = db->Connect();
    auto c2 = db->Connect();
    Fill(*c1);
    auto a = Open(*c1);
    auto b = Open(*c2);
    for (const char* code : {"P1", "P2"}) {
      QVERIFY(a->Locate("CODE", code));
      QVERIFY(b->Locate("CODE", code));
      a->Edit();
      a->FieldByName("NAME").SetValue("First");
      a->Post();
      b->Edit();
      b->FieldByName("CLASS").SetValue("9Z");
      try {
        b->Post();
        QFAIL("the second save overwrote the first");
      } catch (const EUpdateConflictError& e) {
        QCOMPARE(e.GetReason(), EUpdateConflictError::Reason::Changed);
        QCOMPARE(e.GdsCode(), FbCodes::UpdateConflict);
        QVERIFY(e.Message().contains("another user"));
      }
      b->Cancel();
      QCOMPARE(c1->Scalar("SELECT NAME FROM PUPIL WHERE CODE = ?", {code}).toString(), QString("First"));
      QVERIFY(c1->Scalar("SELECT CLASS FROM PUPIL WHERE CODE = ?", {code}).toString() != "9Z");
      // The first user goes on editing the row he saved.
      a->Edit();
      a->FieldByName("FEE").SetValue(7.25);
      a->Post();
      // A delete of a row changed since it was read is refused too.
      QVERIFY_THROWS_EXCEPTION(EUpdateConflictError, b->Delete());
      QCOMPARE(c1->Scalar("SELECT COUNT(*) FROM PUPIL WHERE CODE = ?", {code}).toInt(), 1);
    }
    // A row deleted by the other user.
    b->Refresh();
    QVERIFY(b->Locate("CODE", "P2"));
    QVERIFY(a->Locate("CODE", "P2"));
    a->Delete();
    b->Edit();
    b->FieldByName("NAME").SetValue("Late");
    try {
      b->Post();
      QFAIL("an update of a deleted row passed");
    } catch (const EUpdateConflictError& e) {
      QCOMPARE(e.GetReason(), EUpdateConflictError::Reason::Deleted);
    }
    b->Cancel();
    QCOMPARE(c1->Scalar("SELECT COUNT(*) FROM PUPIL WHERE CODE = 'P2'").toInt(), 0);
  }

  // While another transaction holds the row, a write waits a bounded time and is refused with
  // the lock conflict error type, instead of waiting without limit.
  void boundedLockWait_data() { qvtest::AddDbModes(); }
  void boundedLockWait() {
    QV_TEST_DB(db);
    auto c1 = db->Connect();
    auto c2 = db->Connect();
    c2->SetLockTimeout(1);
    Fill(*c1);
    auto b = Open(*c2);
    QVERIFY(b->Locate("CODE", "P1"));
    TransactionGuard holder(*c1);
    c1->ExecuteNonQuery("UPDATE PUPIL SET NAME = 'Held' WHERE CODE = 'P1'");
    b->Edit();
    b->FieldByName("NAME").SetValue("Waiting");
    try {
      b->Post();
      QFAIL("a write over a held row passed");
    } catch (const EUpdateConflictError& e) {
      QCOMPARE(e.GetReason(), EUpdateConflictError::Reason::Locked);
      QVERIFY2(e.HasCode(FbCodes::Deadlock) || e.HasCode(FbCodes::LockConflict), qPrintable(e.Details()));
    }
    b->Cancel();
    holder.Rollback();
    QCOMPARE(c1->Scalar("SELECT NAME FROM PUPIL WHERE CODE = 'P1'").toString(), QString("Aminah"));
  }

  // A rolled-back transaction leaves no row behind in the datasets that wrote in it.
  void rollbackRereads_data() { qvtest::AddDbModes(); }
  void rollbackRereads() {
    QV_TEST_DB(db);
    auto c = db->Connect();
    Fill(*c);
    auto t = Open(*c);
    {
      TransactionGuard trx(*c);
      t->Append();
      t->FieldByName("CODE").SetValue("P7");
      t->FieldByName("ADATE").SetValue(QDate(2022, 1, 1));
      t->FieldByName("NAME").SetValue("Gone");
      t->Post();
      QVERIFY(t->Locate("CODE", "P1"));
      t->Edit();
      t->FieldByName("NAME").SetValue("Undone");
      t->Post();
      QVERIFY(t->Locate("CODE", "P2"));
      t->Delete();
      QCOMPARE(t->RecordCount(), 2);
      // no Commit: an error in a later step
    }
    QCOMPARE(t->RecordCount(), 2);
    QVERIFY(!t->Locate("CODE", "P7"));
    QVERIFY(t->Locate("CODE", "P2"));
    QVERIFY(t->Locate("CODE", "P1"));
    QCOMPARE(t->FieldByName("NAME").AsString(), QString("Aminah"));
    // A dataset in edit when the rollback comes reads again once the edit ends.
    {
      TransactionGuard trx(*c);
      t->Append();
      t->FieldByName("CODE").SetValue("P8");
      t->FieldByName("ADATE").SetValue(QDate(2022, 1, 1));
      t->FieldByName("NAME").SetValue("Gone");
      t->Post();
      t->Edit();
      t->FieldByName("NAME").SetValue("Pending");
    }
    QVERIFY(t->IsEditing());
    t->Cancel();
    QVERIFY(!t->Locate("CODE", "P8"));
    QCOMPARE(t->RecordCount(), 2);
  }

  // A refresh that fails keeps the rows shown; after a reconnect an open dataset writes again.
  void refreshAndReconnect_data() { qvtest::AddDbModes(); }
  void refreshAndReconnect() {
    QV_TEST_DB(db);
    auto c = db->Connect();
    Fill(*c);
    SqlQuery q;
    q.SetConnection(c.get());
    q.SetSQL("SELECT * FROM PUPIL WHERE SEQNO >= 10 / :S");
    q.SetParam("S", 10);
    q.Open();
    QCOMPARE(q.RecordCount(), 2);
    q.Last();
    q.SetParam("S", 0);  // division by zero while the rows are fetched
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, q.Refresh());
    QCOMPARE(q.RecordCount(), 2);
    QCOMPARE(q.FieldByName("CODE").AsString(), QString("P2"));

    auto t = Open(*c);
    t->Append();
    t->FieldByName("CODE").SetValue("R1");
    t->FieldByName("ADATE").SetValue(QDate(2022, 1, 1));
    t->FieldByName("NAME").SetValue("One");
    t->Post();
    c->Disconnect();
    c->Connect();
    t->Append();
    t->FieldByName("CODE").SetValue("R2");
    t->FieldByName("ADATE").SetValue(QDate(2022, 1, 1));
    t->FieldByName("NAME").SetValue("Two");
    t->Post();
    t->Edit();
    t->FieldByName("NAME").SetValue("Two b");
    t->Post();
    QCOMPARE(c->Scalar("SELECT NAME FROM PUPIL WHERE CODE = 'R2'").toString(), QString("Two b"));
  }

  // A read-only query opened outside a transaction is the connection's kept read: opened again
  // it is not prepared again and reads the last commits; a parameter named twice is bound twice;
  // a failure met as the rows are fetched keeps the rows shown, and the query reads again once
  // mended; inside a transaction it reads the transaction's own rows.
  void readOnlyQueryKept_data() { qvtest::AddDbModes(); }
  void readOnlyQueryKept() {
    QV_TEST_DB(db);
    auto c = db->Connect();
    auto other = db->Connect();
    Fill(*c);
    SqlQuery q;
    q.SetConnection(c.get());
    q.SetReadCommitted(true);
    q.SetSQL("SELECT CODE FROM PUPIL WHERE SEQNO >= :LO / :D AND (SEQNO <= :HI OR SEQNO = :LO) ORDER BY CODE");
    q.SetParam("LO", 2);
    q.SetParam("D", 1);
    q.SetParam("HI", 1);
    q.Open();
    QCOMPARE(q.RecordCount(), 1);
    QCOMPARE(q.FieldByName("CODE").AsString(), QString("P2"));
    q.Close();
    other->ExecuteNonQuery("INSERT INTO PUPIL (CODE, ADATE, NAME, SEQNO) VALUES ('P3', '2020-01-06', 'Chong', 3)");
    q.SetParam("HI", 3);
    const quint64 prepared = FbShim::PrepareCount();
    q.Open();
    QCOMPARE(FbShim::PrepareCount(), prepared);
    QCOMPARE(q.RecordCount(), 2);
    q.Last();
    QCOMPARE(q.FieldByName("CODE").AsString(), QString("P3"));

    q.SetParam("D", 0);  // division by zero while the rows are fetched
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, q.Refresh());
    QCOMPARE(q.RecordCount(), 2);
    q.SetParam("D", 1);
    q.Refresh();
    QCOMPARE(q.RecordCount(), 2);

    // The server shuts the connection (as when it restarts): the open after says so, and the
    // one after it reads on the new connection.
    const qlonglong id = c->Scalar("SELECT CURRENT_CONNECTION FROM RDB$DATABASE").toLongLong();
    other->ExecuteNonQuery("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = ?", {id});
    try {
      q.Refresh();
      QFAIL("a shut connection answered");
    } catch (const EDatabaseError& e) {
      QVERIFY2(e.IsConnectionLost(), qPrintable(e.Details()));
    }
    q.Refresh();
    QCOMPARE(q.RecordCount(), 2);

    TransactionGuard trx(*c);
    c->ExecuteNonQuery("INSERT INTO PUPIL (CODE, ADATE, NAME, SEQNO) VALUES ('P4', '2020-01-06', 'Devi', 2)");
    q.Refresh();
    QCOMPARE(q.RecordCount(), 3);
    trx.Rollback();
    q.Refresh();
    QCOMPARE(q.RecordCount(), 2);
  }

  // Adding whole rows goes through the add right like Insert does.
  void appendRecordRights() {
    auto db = qvtest::FbTestDb::Create(qvtest::FbTestDb::Mode::Embedded);
    QVERIFY(db);
    auto c = db->Connect();
    Fill(*c);
    auto t = Open(*c);
    t->SetRightsProvider([] { return 2 | 4 | 8; });  // everything but add
    QVERIFY_THROWS_EXCEPTION(ERightsError,
                             t->AppendRecord({"P9", QDate(2021, 1, 1), "No", QVariant(), 1}));
    QCOMPARE(c->Scalar("SELECT COUNT(*) FROM PUPIL").toInt(), 2);
    MemDataset m;
    m.AddField("A", FieldType::Integer);
    m.CreateDataSet();
    m.SetRightsProvider([] { return 0; });
    QVERIFY_THROWS_EXCEPTION(ERightsError, m.AppendRecord({1}));
    QCOMPARE(m.RecordCount(), 0);
    m.SetRightsProvider([] { return 1; });
    m.AppendRecord({1});
    QCOMPARE(m.RecordCount(), 1);
  }
};

QV_REGISTER_TEST(tst_SqlDataset)
#include "tst_SqlDataset.moc"
