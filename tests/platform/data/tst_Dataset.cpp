#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include "platform/data/DataSource.h"
#include "platform/data/DatasetModel.h"
#include "platform/data/Money.h"
#include "platform/data/SqlDataset.h"
#include "platform/db/Connection.h"
#include "tests/support/FbTestDb.h"
#include "tests/support/TestRegistry.h"

namespace {
const char* kAllTypes =
    "CREATE TABLE ALLT (ID INTEGER NOT NULL PRIMARY KEY, S SMALLINT, I INTEGER, L BIGINT, V VARCHAR(10), "
    "C CHAR(4), F DOUBLE PRECISION, N NUMERIC(15,2), D DATE, TS TIMESTAMP, TM TIME, M BLOB SUB_TYPE TEXT, "
    "B BLOB, BO BOOLEAN)";

void MakeSchool(DbConnection& c) {
  c.ExecuteNonQuery("CREATE TABLE CLASS (CODE VARCHAR(4) NOT NULL PRIMARY KEY, CDESC VARCHAR(15))");
  c.ExecuteNonQuery(
      "CREATE TABLE STUDENT (CODE VARCHAR(10) NOT NULL PRIMARY KEY, NAME VARCHAR(70), CLASS VARCHAR(4), "
      "SEQNO SMALLINT, GYEAR SMALLINT DEFAULT 0)");
  for (auto [code, desc] : {std::pair{"1A", "One A"}, {"2B", "Two B"}, {"3C", "Three C"}})
    c.ExecuteNonQuery("INSERT INTO CLASS VALUES (?, ?)", {code, desc});
  int n = 0;
  for (auto [cls, count] : {std::pair{"1A", 3}, {"2B", 2}})
    for (int i = 1; i <= count; ++i)
      c.ExecuteNonQuery("INSERT INTO STUDENT (CODE, NAME, CLASS, SEQNO, GYEAR) VALUES (?, ?, ?, ?, 0)",
                        {QString("S%1").arg(++n), QString("Name %1").arg(n), cls, i});
}

// An in-memory table of a code and a number, ordered by its code.
void MakeCodedTable(MemDataset& t, const char* code, const char* number) {
  t.AddField(code, FieldType::String, 4);
  t.AddField(number, FieldType::Integer);
  t.SetIndexFieldNames(code);
  t.CreateDataSet();
}

// Its rows in order, each as code and number ("BM10"); the current row stays current.
QStringList CodedRows(MemDataset& t) {
  QStringList out;
  t.DisableControls();
  const int at = t.RecNo();
  for (t.First(); !t.Eof(); t.Next()) out << t.Fields(0).AsString() + t.Fields(1).AsString();
  t.SetRecNo(at);
  t.EnableControls();
  return out;
}
}  // namespace

class tst_Dataset : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  // Every field type survives a save and a fresh read, and NULLs are stored as SQL NULL.
  void roundTrip_data() { qvtest::AddDbModes(); }
  void roundTrip() {
    QV_TEST_DB(db);
    auto c = db->Connect();
    c->ExecuteNonQuery(kAllTypes);
    const QDate d(2017, 3, 5);
    const QDateTime ts(d, QTime(10, 11, 12));
    const QString memo = QString(5000, u'x') + QString::fromUtf8("李");
    {
      SqlTable t;
      t.SetConnection(c.get());
      t.SetTableName("ALLT");
      t.Open();
      QCOMPARE(t.FieldByName("S").DataType(), FieldType::Smallint);
      QCOMPARE(t.FieldByName("V").DataType(), FieldType::String);
      QCOMPARE(t.FieldByName("V").Size(), 10);
      QCOMPARE(t.FieldByName("C").DataType(), FieldType::FixedChar);
      QCOMPARE(t.FieldByName("N").DataType(), FieldType::BCD);
      QCOMPARE(t.FieldByName("D").DataType(), FieldType::Date);
      QCOMPARE(t.FieldByName("TS").DataType(), FieldType::DateTime);
      QCOMPARE(t.FieldByName("M").DataType(), FieldType::Memo);
      QCOMPARE(t.FieldByName("B").DataType(), FieldType::Blob);
      QCOMPARE(t.FieldByName("BO").DataType(), FieldType::Boolean);
      t.Append();
      t.FieldByName("ID").SetValue(1);
      t.FieldByName("S").SetValue(-7);
      t.FieldByName("I").SetValue(123456);
      t.FieldByName("L").SetValue(9000000000LL);
      t.FieldByName("V").SetAsString(QString::fromUtf8("Ali 李 é"));
      t.FieldByName("C").SetAsString("AB");
      t.FieldByName("F").SetAsFloat(1.25);
      t.FieldByName("N").SetAsFloat(39.99);
      t.FieldByName("D").SetValue(d);
      t.FieldByName("TS").SetValue(ts);
      t.FieldByName("TM").SetValue(QTime(7, 8, 9));
      t.FieldByName("M").SetAsString(memo);
      t.FieldByName("B").SetValue(QByteArray("\x00\x01\xff", 3));
      t.FieldByName("BO").SetAsBoolean(true);
      t.Post();
      t.Append();
      t.FieldByName("ID").SetValue(2);
      t.FieldByName("V").SetAsString("");  // empty text stays text; other types stay NULL
      t.Post();
      t.Append();
      t.FieldByName("ID").SetValue(3);
      t.FieldByName("I").SetAsString("");  // an empty text on a number is NULL, not 0
      t.FieldByName("D").SetAsString("");
      t.Post();
    }
    for (const char* col : {"S", "I", "L", "C", "F", "N", "D", "TS", "TM", "M", "B", "BO"})
      QCOMPARE(c->Scalar(QString("SELECT COUNT(*) FROM ALLT WHERE %1 IS NULL").arg(col)).toInt(), 2);
    SqlTable t;
    t.SetConnection(c.get());
    t.SetTableName("ALLT");
    t.SetIndexFieldNames("ID");
    t.Open();
    QCOMPARE(t.RecordCount(), 3);
    QCOMPARE(t.FieldByName("S").AsInteger(), -7);
    QCOMPARE(t.FieldByName("I").AsInteger(), 123456);
    QCOMPARE(t.FieldByName("L").AsLargeInt(), 9000000000LL);
    QCOMPARE(t.FieldByName("V").AsString(), QString::fromUtf8("Ali 李 é"));
    QCOMPARE(t.FieldByName("C").AsString(), QString("AB"));
    QCOMPARE(t.FieldByName("F").AsFloat(), 1.25);
    QCOMPARE(t.FieldByName("N").AsFloat(), 39.99);
    QCOMPARE(t.FieldByName("D").AsDate(), d);
    QCOMPARE(t.FieldByName("TS").AsDateTime(), ts);
    QCOMPARE(t.FieldByName("TM").AsTime(), QTime(7, 8, 9));
    QCOMPARE(t.FieldByName("M").AsString(), memo);
    QCOMPARE(t.FieldByName("B").Value().toByteArray(), QByteArray("\x00\x01\xff", 3));
    QCOMPARE(t.FieldByName("BO").AsBoolean(), true);
    t.Next();
    QCOMPARE(t.FieldByName("V").Value(), QVariant(QString("")));
    for (const char* col : {"S", "I", "D", "M", "BO"}) QVERIFY2(t.FieldByName(col).IsNull(), col);
    // An update writes the changed column only and NULL as NULL.
    t.Edit();
    t.FieldByName("V").Clear();
    t.Post();
    QCOMPARE(c->Scalar("SELECT COUNT(*) FROM ALLT WHERE V IS NULL").toInt(), 2);
    t.Delete();
    QCOMPARE(c->Scalar("SELECT COUNT(*) FROM ALLT").toInt(), 2);
  }

  // The events fire in the order the data modules rely on.
  void eventOrder() {
    MemDataset t;
    t.AddField("CODE", FieldType::String, 10, true);
    t.AddField("QTY", FieldType::Integer);
    t.AddCalcField("DOUBLE", FieldType::Integer);
    QStringList log;
    auto ev = [&](const char* name) { return [&log, name](Dataset&) { log << name; }; };
    t.BeforeOpen = ev("BeforeOpen");
    t.AfterOpen = ev("AfterOpen");
    t.BeforeInsert = ev("BeforeInsert");
    t.AfterInsert = ev("AfterInsert");
    t.BeforeEdit = ev("BeforeEdit");
    t.AfterEdit = ev("AfterEdit");
    t.BeforePost = ev("BeforePost");
    t.AfterPost = ev("AfterPost");
    t.BeforeCancel = ev("BeforeCancel");
    t.AfterCancel = ev("AfterCancel");
    t.BeforeDelete = ev("BeforeDelete");
    t.AfterDelete = ev("AfterDelete");
    t.BeforeScroll = ev("BeforeScroll");
    t.AfterScroll = ev("AfterScroll");
    t.OnNewRecord = [&](Dataset& d) {
      log << "OnNewRecord:" + QString::number(int(d.State()));
      d.FieldByName("QTY").SetValue(1);
    };
    t.OnCalcFields = [&](Dataset& d) { d.FieldByName("DOUBLE").SetValue(d.FieldByName("QTY").AsInteger() * 2); };
    t.FieldByName("QTY").OnValidate = [&](Field& f) {
      log << "Validate:" + f.AsString();
      if (f.AsInteger() < 0) throw EQuorvelError("negative");
    };
    t.FieldByName("QTY").OnChange = [&](Field& f) { log << "Change:" + f.AsString(); };
    DataSource ds(&t);
    ds.OnStateChange = [&](DataSource& s) { log << "State:" + QString::number(int(s.DataSet()->State())); };
    t.CreateDataSet();
    QCOMPARE(log, QStringList({"BeforeOpen", "State:1", "AfterOpen", "AfterScroll"}));
    log.clear();
    t.Append();
    QCOMPARE(t.FieldByName("DOUBLE").AsInteger(), 2);
    t.FieldByName("CODE").SetValue("A");
    t.FieldByName("QTY").SetValue(5);
    QCOMPARE(t.FieldByName("DOUBLE").AsInteger(), 10);
    QVERIFY_THROWS_EXCEPTION(EQuorvelError, t.FieldByName("QTY").SetValue(-1));
    QCOMPARE(t.FieldByName("QTY").AsInteger(), 5);  // the refused value is not kept
    t.Post();
    QCOMPARE(log, QStringList({"BeforeInsert", "BeforeScroll", "State:3", "OnNewRecord:3", "Validate:1", "Change:1",
                               "AfterInsert", "AfterScroll", "Validate:5", "Change:5", "Validate:-1", "BeforePost",
                               "State:1", "AfterPost"}));
    log.clear();
    t.Edit();
    t.Cancel();
    QCOMPARE(log, QStringList({"BeforeEdit", "State:2", "AfterEdit", "BeforeCancel", "State:1", "AfterCancel"}));
    log.clear();
    // Scrolling away from a changed row posts it first.
    t.Append();
    t.FieldByName("CODE").SetValue("B");
    log.clear();
    t.First();
    QCOMPARE(log, QStringList({"BeforePost", "State:1", "AfterPost", "BeforeScroll", "AfterScroll"}));
    log.clear();
    t.Delete();
    QCOMPARE(log, QStringList({"BeforeDelete", "BeforeScroll", "AfterDelete", "AfterScroll"}));
    // A required field without a value refuses the post and the row stays in insert.
    t.Append();
    QVERIFY_THROWS_EXCEPTION(EDatasetError, t.Post());
    QCOMPARE(t.State(), DataSetState::Insert);
    t.Cancel();
    QCOMPARE(t.RecordCount(), 1);
    // A BeforePost that aborts keeps the row in edit.
    t.BeforePost = [](Dataset&) { Abort(); };
    t.Edit();
    t.FieldByName("QTY").SetValue(9);
    QVERIFY_THROWS_EXCEPTION(EAbort, t.Post());
    QCOMPARE(t.State(), DataSetState::Edit);
  }

  // A save of several statements that fails part-way leaves nothing behind.
  void failedSaveLeavesNothing_data() { qvtest::AddDbModes(); }
  void failedSaveLeavesNothing() {
    QV_TEST_DB(db);
    auto c = db->Connect();
    MakeSchool(*c);
    SqlTable cls, stu;
    cls.SetConnection(c.get());
    cls.SetTableName("CLASS");
    stu.SetConnection(c.get());
    stu.SetTableName("STUDENT");
    cls.Open();
    stu.Open();
    try {
      TransactionGuard trx(*c);
      cls.Append();
      cls.FieldByName("CODE").SetValue("4D");
      cls.Post();
      stu.Append();
      stu.FieldByName("CODE").SetValue("S9");
      stu.FieldByName("CLASS").SetValue("4D");
      stu.Post();
      stu.Append();
      stu.FieldByName("CODE").SetValue("S1");  // exists already
      stu.Post();
      trx.Commit();
      QFAIL("duplicate key saved");
    } catch (const EDatabaseError&) {
    }
    QCOMPARE(c->Scalar("SELECT COUNT(*) FROM CLASS WHERE CODE = '4D'").toInt(), 0);
    QCOMPARE(c->Scalar("SELECT COUNT(*) FROM STUDENT WHERE CODE = 'S9'").toInt(), 0);
    QCOMPARE(stu.State(), DataSetState::Insert);  // the failed row stays for correction
    stu.Cancel();
  }

  // Details follow their master: a table by key fields, a query by parameters, and an
  // in-memory table by a range over its index.
  void masterDetail_data() { qvtest::AddDbModes(); }
  void masterDetail() {
    QV_TEST_DB(db);
    auto c = db->Connect();
    MakeSchool(*c);
    SqlTable cls;
    cls.SetConnection(c.get());
    cls.SetTableName("CLASS");
    cls.SetIndexFieldNames("CODE");
    SqlTable stu;
    stu.SetConnection(c.get());
    stu.SetTableName("STUDENT");
    stu.SetIndexFieldNames("CLASS;SEQNO");
    stu.SetMasterSource(&cls, "CODE", "CLASS");
    SqlQuery q;
    q.SetConnection(c.get());
    q.SetSQL("SELECT CODE, NAME FROM STUDENT WHERE CLASS = :CODE AND GYEAR = :GY ORDER BY SEQNO");
    q.SetParam("GY", 0);
    q.SetMasterSource(&cls, "CODE");
    cls.Open();
    stu.Open();
    q.Open();
    QCOMPARE(stu.RecordCount(), 3);
    QCOMPARE(q.RecordCount(), 3);
    cls.Next();
    QCOMPARE(stu.RecordCount(), 2);
    QCOMPARE(q.RecordCount(), 2);
    QCOMPARE(stu.FieldByName("CODE").AsString(), QString("S4"));
    cls.Next();
    QVERIFY(stu.IsEmpty());
    // A new detail row takes the master's key.
    stu.Append();
    QCOMPARE(stu.FieldByName("CLASS").AsString(), QString("3C"));
    stu.FieldByName("CODE").SetValue("S10");
    stu.Post();
    QCOMPARE(c->Scalar("SELECT CLASS FROM STUDENT WHERE CODE = 'S10'").toString(), QString("3C"));
    cls.First();
    QCOMPARE(stu.RecordCount(), 3);
    // In memory.
    MemDataset m, d;
    m.AddField("CODE", FieldType::String, 4);
    d.AddField("CLASS", FieldType::String, 4);
    d.AddField("ITEMNO", FieldType::Integer);
    d.SetIndexFieldNames("CLASS;ITEMNO");
    d.SetMasterSource(&m, "CODE");
    m.CreateDataSet();
    d.CreateDataSet();
    for (auto code : {"X", "Y"}) {
      m.Append();
      m.FieldByName("CODE").SetValue(code);
      m.Post();
      for (int i = 3; i >= 1; --i) {
        d.Append();
        d.FieldByName("ITEMNO").SetValue(i);
        d.Post();
      }
    }
    QCOMPARE(d.RecordCount(), 3);
    QCOMPARE(d.FieldByName("CLASS").AsString(), QString("Y"));
    m.First();
    QCOMPARE(d.RecordCount(), 3);
    QCOMPARE(d.FieldByName("CLASS").AsString(), QString("X"));
    QCOMPARE(d.FieldByName("ITEMNO").AsInteger(), 1);
  }

  // The grid model shows the rows and edits through the dataset.
  void model_data() { qvtest::AddDbModes(); }
  void model() {
    QV_TEST_DB(db);
    auto c = db->Connect();
    MakeSchool(*c);
    SqlTable stu;
    stu.SetConnection(c.get());
    stu.SetTableName("STUDENT");
    stu.SetIndexFieldNames("CODE");
    stu.Open();
    stu.FieldByName("NAME").SetDisplayLabel("Name");
    DatasetModel model(&stu);
    QCOMPARE(model.rowCount(), 5);
    QCOMPARE(model.columnCount(), 5);
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QString("Name"));
    QCOMPARE(model.data(model.index(2, 1)).toString(), QString("Name 3"));
    QVERIFY(model.setData(model.index(2, 1), "Changed"));
    QCOMPARE(stu.State(), DataSetState::Edit);
    QCOMPARE(stu.RecNo(), 3);
    QCOMPARE(model.data(model.index(2, 1)).toString(), QString("Changed"));
    model.SetCurrentRow(0);  // leaving the row posts it
    QCOMPARE(stu.State(), DataSetState::Browse);
    QCOMPARE(c->Scalar("SELECT NAME FROM STUDENT WHERE CODE = 'S3'").toString(), QString("Changed"));
    stu.Append();
    QCOMPARE(model.rowCount(), 6);
    stu.Cancel();
    QCOMPARE(model.rowCount(), 5);
    stu.FieldByName("CODE").ReadOnly = true;
    QVERIFY(!(model.flags(model.index(0, 0)) & Qt::ItemIsEditable));
    // Rights are enforced under the model too: no edit bit, no edit.
    stu.SetRightsProvider([] { return 0b1101; });
    QVERIFY_THROWS_EXCEPTION(ERightsError, model.setData(model.index(1, 1), "x"));
    QCOMPARE(stu.State(), DataSetState::Browse);
  }

  // Rights fail closed; each path needs its own bit.
  void rights_data() {
    QTest::addColumn<int>("mask");
    QTest::addColumn<bool>("canInsert");
    QTest::addColumn<bool>("canEdit");
    QTest::addColumn<bool>("canDelete");
    QTest::addColumn<bool>("canPrint");
    QTest::newRow("all") << -1 << true << true << true << true;
    QTest::newRow("none") << 0 << false << false << false << false;
    QTest::newRow("add only") << 1 << true << false << false << false;
    QTest::newRow("edit+print") << 10 << false << true << false << true;
    QTest::newRow("delete") << 4 << false << false << true << false;
  }
  void rights() {
    QFETCH(int, mask);
    QFETCH(bool, canInsert);
    QFETCH(bool, canEdit);
    QFETCH(bool, canDelete);
    QFETCH(bool, canPrint);
    MemDataset t;
    t.AddField("A", FieldType::Integer);
    t.CreateDataSet();
    t.AppendRecord({1});
    t.SetRightsProvider([mask] { return mask; });
    auto allowed = [](auto fn) {
      try {
        fn();
        return true;
      } catch (const ERightsError&) {
        return false;
      }
    };
    QCOMPARE(allowed([&] { t.Insert(); t.Cancel(); }), canInsert);
    QCOMPARE(allowed([&] { t.Edit(); t.Cancel(); }), canEdit);
    QCOMPARE(allowed([&] { t.CheckPrintRight(); }), canPrint);
    QCOMPARE(allowed([&] { t.Delete(); }), canDelete);
    t.SetRightsProvider([]() -> int { throw EQuorvelError("table unreadable"); });
    QVERIFY(!allowed([&] { t.Insert(); }));
  }

  // Rows appended under an index, in its order, before others and on equal keys: equal keys
  // keep the order they came in.
  void appendUnderAnIndex() {
    MemDataset t;
    MakeCodedTable(t, "CODE", "N");
    int n = 0;
    for (const char* code : {"B", "C", "A", "C", "B", "D", "A"}) t.AppendRecord({code, ++n});
    QCOMPARE(CodedRows(t), QStringList({"A3", "A7", "B1", "B5", "C2", "C4", "D6"}));
  }

  // In-memory tables: several indexes, ranges, filters, FindKey, locate, lookup fields.
  // A row gone to is neither before the first nor after the last unless it is the first or last
  // gone to so, and whoever hears of the move reads the flags as they now are (a navigator's
  // buttons went grey on a list located to its second row after it was read again).
  void moveFlagsBeforeTheNews() {
    MemDataset t;
    t.AddField("CODE", FieldType::String, 4);
    t.CreateDataSet();
    for (const char* c : {"A", "B", "C"}) t.AppendRecord({c});
    QList<QPair<bool, bool>> heard;
    connect(&t, &Dataset::Scrolled, this, [&] { heard << qMakePair(t.Bof(), t.Eof()); });
    t.First();
    QVERIFY(t.Bof());
    QVERIFY(t.Locate("CODE", "B"));
    QVERIFY(!t.Bof() && !t.Eof());
    t.Last();
    QVERIFY(t.Eof());
    QVERIFY(t.Locate("CODE", "A"));
    QVERIFY(!t.Eof());
    t.SetRecNo(3);
    t.SetRecNo(1);
    QCOMPARE(heard, (QList<QPair<bool, bool>>{{true, false}, {false, false}, {false, true}, {false, false}, {false, false},
                                             {true, false}}));
    for (t.First(); !t.Eof(); t.Next()) {}  // a walk to the end, then a row found again
    QVERIFY(t.Locate("CODE", "B"));
    QVERIFY(!t.Eof());
  }

  void memoryTable() {
    MemDataset t;
    t.AddField("CLASS", FieldType::String, 4);
    t.AddField("NAME", FieldType::String, 20);
    t.AddField("MARK", FieldType::Float);
    t.AddIndex("byName", "NAME");
    t.AddIndex("byMark", "MARK", true);
    t.SetIndexFieldNames("CLASS;NAME");
    t.CreateDataSet();
    t.AppendRecord({"5A", "Chong", 70.5});
    t.AppendRecord({"5B", "Ali", 88});
    t.AppendRecord({"5A", "Bala", QVariant()});
    t.AppendRecord({"6A", "Devi", 39.5});
    auto names = [&] {
      QStringList out;
      t.DisableControls();
      for (t.First(); !t.Eof(); t.Next()) out << t.FieldByName("NAME").AsString();
      t.EnableControls();
      return out;
    };
    QCOMPARE(names(), QStringList({"Bala", "Chong", "Ali", "Devi"}));
    t.SetIndexName("byName");
    QCOMPARE(names(), QStringList({"Ali", "Bala", "Chong", "Devi"}));
    t.SetIndexName("byMark");
    QCOMPARE(names(), QStringList({"Ali", "Chong", "Devi", "Bala"}));
    t.SetIndexFieldNames("CLASS;NAME");
    t.SetRange({"5A"}, {"5B"});
    QCOMPARE(names(), QStringList({"Bala", "Chong", "Ali"}));
    QVERIFY(t.FindKey({"5B", "Ali"}));
    QVERIFY(!t.FindKey({"6A", "Devi"}));  // outside the range
    t.CancelRange();
    t.SetFilter("MARK >= 50 OR MARK IS NULL");
    t.SetFiltered(true);
    QCOMPARE(names(), QStringList({"Bala", "Chong", "Ali"}));
    t.SetFilter("CLASS = '5A' AND NOT NAME LIKE 'C%'");
    QCOMPARE(names(), QStringList({"Bala"}));
    t.OnFilterRecord = [](Dataset& d) { return d.FieldByName("MARK").IsNull(); };
    t.SetFilter("");
    t.SetFiltered(false);
    t.SetFiltered(true);
    QCOMPARE(names(), QStringList({"Bala"}));
    t.SetFiltered(false);
    QVERIFY(t.Locate("NAME", "devi", loCaseInsensitive));
    QCOMPARE(t.FieldByName("CLASS").AsString(), QString("6A"));
    QVERIFY(t.Locate("CLASS;NAME", QVariantList{"5A", "Ch"}, loPartialKey));
    QCOMPARE(t.Lookup("NAME", "Ali", "CLASS;MARK").toList(), QVariantList({"5B", 88.0}));
    QVERIFY(t.Lookup("NAME", "Nobody", "CLASS").isNull());
    QVERIFY_THROWS_EXCEPTION(EDatasetError, t.SetFilter("CLASS = "));
    // Lookup fields read another dataset by key.
    MemDataset cls;
    cls.AddField("CODE", FieldType::String, 4);
    cls.AddField("CDESC", FieldType::String, 15);
    cls.CreateDataSet();
    cls.AppendRecord({"5A", "Five A"});
    MemDataset s2;
    s2.AddField("CLASS", FieldType::String, 4);
    s2.AddLookupField("ClassDesc", FieldType::String, 15, "CLASS", &cls, "CODE", "CDESC");
    s2.CreateDataSet();
    s2.AppendRecord({"5A"});
    QCOMPARE(s2.FieldByName("ClassDesc").AsString(), QString("Five A"));
    s2.AppendRecord({"9Z"});
    QVERIFY(s2.FieldByName("ClassDesc").IsNull());
    // An empty date or time (a setting not filled in) is written as a null, not refused; a text
    // that is no date still is.
    MemDataset d;
    d.AddField("DAY", FieldType::Date);
    d.AddField("AT", FieldType::DateTime);
    d.AddField("HOUR", FieldType::Time);
    d.CreateDataSet();
    d.AppendRecord({QDate(), QDateTime(), QTime()});
    QVERIFY(d.FieldByName("DAY").IsNull());
    QVERIFY(d.FieldByName("AT").IsNull());
    QVERIFY(d.FieldByName("HOUR").IsNull());
    d.Edit();
    QVERIFY_THROWS_EXCEPTION(EConvertError, d.FieldByName("DAY").SetValue(QStringLiteral("31/02/2026")));
    d.FieldByName("DAY").SetValue(QDate(2026, 3, 2));
    QCOMPARE(d.FieldByName("DAY").AsDate(), QDate(2026, 3, 2));
  }

  // A row edited without touching its key stays where it was among rows of the same key; a row
  // whose key moved goes to its new place.
  void editedRowKeepsItsPlace() {
    MemDataset t;
    MakeCodedTable(t, "SUBJECT", "PERCENT");
    for (const char* code : {"BM", "BM", "BM", "MT"}) t.AppendRecord({code, 0});
    auto percents = [&] { return CodedRows(t).join(u' '); };
    auto edit = [&](int recNo, const char* field, const QVariant& value) {
      t.SetRecNo(recNo);
      t.Edit();
      t.FieldByName(field).SetValue(value);
      t.Post();
      return t.RecNo();
    };
    QCOMPARE(edit(1, "PERCENT", 10), 1);
    QCOMPARE(percents(), QStringLiteral("BM10 BM0 BM0 MT0"));
    QCOMPARE(edit(2, "PERCENT", 20), 2);
    QCOMPARE(percents(), QStringLiteral("BM10 BM20 BM0 MT0"));
    QCOMPARE(edit(1, "SUBJECT", "PJ"), 4);
    QCOMPARE(percents(), QStringLiteral("BM20 BM0 MT0 PJ10"));
  }

  // The client dataset reads its definitions from a table or a SELECT and validates every
  // field before a post.
  void clientDataSet_data() { qvtest::AddDbModes(); }
  void clientDataSet() {
    QV_TEST_DB(db);
    auto c = db->Connect();
    MakeSchool(*c);
    TIBClientDataSet cds;
    cds.IB_Connection = c.get();
    cds.TableName = "SELECT CODE, NAME, SEQNO FROM STUDENT WHERE GYEAR = 0 ORDER BY SEQNO";
    cds.FetchFieldDefs(true);
    QCOMPARE(cds.FieldNames(), QStringList({"CODE", "NAME", "SEQNO"}));
    QCOMPARE(cds.FieldByName("NAME").Size(), 70);
    QCOMPARE(cds.FieldByName("SEQNO").DataType(), FieldType::Smallint);
    Field* focused = nullptr;
    connect(&cds, &Dataset::FocusControlRequested, this, [&](Field* f) { focused = f; });
    cds.FieldByName("NAME").OnValidate = [](Field& f) {
      if (f.AsString().isEmpty()) throw EQuorvelError("Name Cannot Be Blank !");
    };
    cds.CreateDataSet();
    cds.Append();
    cds.FieldByName("CODE").SetValue("X");
    // Refused with the validation's message, to be told (a name never typed is no silent abort).
    try {
      cds.Post();
      QFAIL("posted without a name");
    } catch (const EAbort&) {
      QFAIL("refused silently");
    } catch (const EQuorvelError& e) {
      QCOMPARE(e.Message(), QStringLiteral("Name Cannot Be Blank !"));
    }
    QCOMPARE(focused, &cds.FieldByName("NAME"));
    QCOMPARE(cds.State(), DataSetState::Insert);
    cds.ValidateBeforePost = false;
    cds.Post();
    QCOMPARE(cds.RecordCount(), 1);
    QCOMPARE(c->Scalar("SELECT COUNT(*) FROM STUDENT WHERE CODE = 'X'").toInt(), 0);  // memory only
  }

  // A text that is no value of its field is refused naming the field by the label the clerk
  // reads on the screen, and the field keeps its value.
  void conversionNamesTheField_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("good");
    QTest::newRow("integer") << int(FieldType::Integer) << "Percent" << "abc" << "'abc' is not a valid integer value for Percent" << "1";
    QTest::newRow("small integer") << int(FieldType::Smallint) << "Year" << "20x6" << "'20x6' is not a valid integer value for Year" << "1";
    // A number the column cannot hold: the database would keep 99999 as -31073.
    QTest::newRow("small integer too big") << int(FieldType::Smallint) << "NTB" << "99999" << "99999 is out of range for NTB: it must lie from -32768 to 32767" << "32767";
    QTest::newRow("small integer too small") << int(FieldType::Smallint) << "Year" << "-40000" << "-40000 is out of range for Year: it must lie from -32768 to 32767" << "-32768";
    QTest::newRow("integer too big") << int(FieldType::Integer) << "Books" << "3000000000" << "3000000000 is out of range for Books: it must lie from -2147483648 to 2147483647" << "1";
    QTest::newRow("float") << int(FieldType::Float) << "Mark" << "4o.5" << "'4o.5' is not a valid floating point value for Mark" << "1";
    // Words a number reader takes for "not a number" and "infinity", and a number past any double:
    // no height, weight, mark or fee.
    QTest::newRow("float nan") << int(FieldType::Float) << "Height (cm)" << "nan" << "'nan' is not a valid floating point value for Height (cm)" << "1";
    QTest::newRow("float inf") << int(FieldType::Float) << "Weight (kg)" << "-inf" << "'-inf' is not a valid floating point value for Weight (kg)" << "1";
    QTest::newRow("float overflow") << int(FieldType::Float) << "Mark" << "1e400" << "'1e400' is not a valid floating point value for Mark" << "1";
    QTest::newRow("money infinity") << int(FieldType::Currency) << "Amount (RM)" << "Infinity" << "'Infinity' is not a valid floating point value for Amount (RM)" << "1";
    QTest::newRow("money") << int(FieldType::Currency) << "Amount (RM)" << "RM35" << "'RM35' is not a valid floating point value for Amount (RM)" << "1";
    QTest::newRow("date") << int(FieldType::Date) << "Birth Date" << "31/02/2020" << "'31/02/2020' is not a valid date value for Birth Date" << "16/12/2026";
    QTest::newRow("no label: the name") << int(FieldType::Integer) << "" << "abc" << "'abc' is not a valid integer value for VALUE" << "1";
  }
  void conversionNamesTheField() {
    QFETCH(int, type);
    QFETCH(QString, label);
    QFETCH(QString, text);
    QFETCH(QString, message);
    QFETCH(QString, good);
    MemDataset t;
    t.AddField("VALUE", FieldType(type));
    t.CreateDataSet();
    t.Append();
    Field& f = t.FieldByName("VALUE");
    if (!label.isEmpty()) f.SetDisplayLabel(label);
    f.SetText(good);
    try {
      f.SetText(text);
      QFAIL("a wrong text was taken");
    } catch (const EConvertError& e) {
      QCOMPARE(e.Message(), message);
    }
    QVERIFY(!f.IsNull());
  }

  // Money: a number column that the program's rule names is a money field wherever it is read
  // (a table, a query, a client dataset): it shows "3,500.50", in a grid too, and is edited as
  // "3500.5"; other number columns show as before. The rule hears the column's table.
  void moneyColumns() {
    auto db = qvtest::FbTestDb::Create(qvtest::FbTestDb::Mode::Embedded);
    QVERIFY(db);
    auto c = db->Connect();
    c->ExecuteNonQuery("CREATE TABLE PAY (ID INTEGER NOT NULL PRIMARY KEY, AMOUNT DOUBLE PRECISION, DIST DOUBLE PRECISION)");
    c->ExecuteNonQuery("INSERT INTO PAY VALUES (1, 3500.5, 3500.5)");
    QStringList asked;
    SetMoneyColumnRule([&asked](const QString& table, const QString& column) {
      asked << table + "." + column;
      return column == "AMOUNT" && (table.isEmpty() || table == "PAY");
    });
    const auto reset = qScopeGuard([] { SetMoneyColumnRule({}); });
    auto check = [](Dataset& d) {
      QCOMPARE(d.FieldByName("AMOUNT").DisplayFormat, MoneyFormat());
      QCOMPARE(d.FieldByName("AMOUNT").DisplayText(), QString("3,500.50"));
      QCOMPARE(d.FieldByName("AMOUNT").Text(), QString("3500.5"));
      QCOMPARE(NumberFormat(d.FieldByName("AMOUNT")), QString("#,##0.00"));
      QCOMPARE(d.FieldByName("DIST").DisplayFormat, QString());
      QCOMPARE(d.FieldByName("DIST").DisplayText(), QString("3500.5"));
      DatasetModel model(&d);
      QCOMPARE(model.data(model.index(0, d.FieldByName("AMOUNT").Index())).toString(), QString("3,500.50"));
    };
    SqlTable t;
    t.SetConnection(c.get());
    t.SetTableName("PAY");
    t.Open();
    check(t);
    QVERIFY2(asked.contains("PAY.AMOUNT"), qPrintable(asked.join(' ')));
    SqlQuery q;
    q.SetConnection(c.get());
    q.SetSQL("SELECT p.ID, p.AMOUNT, p.DIST FROM PAY p");
    q.Open();
    check(q);
    TIBClientDataSet cds;
    cds.IB_Connection = c.get();
    cds.TableName = "PAY";
    cds.FetchFieldDefs(true);
    cds.CreateDataSet();
    cds.AppendRecord({1, 3500.5, 3500.5});
    check(cds);
    // A format the window gives replaces money's; a typed amount is taken as typed.
    t.FieldByName("AMOUNT").DisplayFormat = "0.0";
    QCOMPARE(t.FieldByName("AMOUNT").DisplayText(), QString("3500.5"));
    t.Edit();
    t.FieldByName("AMOUNT").SetText("1234.5");
    t.Post();
    QCOMPARE(c->Scalar("SELECT AMOUNT FROM PAY WHERE ID = 1").toDouble(), 1234.5);
  }
};

QV_REGISTER_TEST(tst_Dataset)
#include "tst_Dataset.moc"
