/*
 * Checks the helpers that build SQL text, write and look up records, and validate fields. The
 * clause and literal cases compare exact strings and need no database. The record tests carry one
 * in-memory row through insert, update and lookup, so each step depends on what the steps before
 * it left in the table and in the row. The validator tests install a message hook that collects
 * shown texts, which separates helpers that throw from those that show a message and return false.
 */
#include <QTest>

#include "framework/SqlFuc.h"
#include "framework/SysMems.h"
#include "platform/data/SqlDataset.h"
#include "platform/widgets/MsgDlg.h"
#include "tests/support/FbTestDb.h"
#include "tests/support/TestRegistry.h"
#include "tests/framework/FrmTestSupport.h"

class tst_SqlFuc : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void addWhereAndOrder_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("order");
    QTest::addColumn<QString>("expected");
    // The added order goes in front of the old one, so Code sorts first and the statement's own
    // Name only breaks ties.
    QTest::newRow("order only") << "SELECT * FROM T ORDER BY Name" << "A=1" << "Code"
                                << "SELECT * FROM T WHERE A=1 ORDER BY Code, Name";
    // With no WHERE or ORDER BY to extend, both clauses are created at the end, condition first,
    // and a lone condition gets no parentheses.
    QTest::newRow("no clauses") << "SELECT * FROM T" << "A=1" << "Code" << "SELECT * FROM T WHERE A=1 ORDER BY Code";
    // An added condition is joined to the old ones as (new) AND (old), so an OR stays inside.
    QTest::newRow("old where") << "SELECT * FROM T WHERE B=1 OR C=2 ORDER BY X" << "A=1" << ""
                               << "SELECT * FROM T WHERE (A=1) AND (B=1 OR C=2) ORDER BY X";
    // The condition must land before GROUP BY, because WHERE filters the rows before they are
    // grouped.
    QTest::newRow("group by") << "SELECT A, COUNT(*) FROM T GROUP BY A" << "B=2" << ""
                              << "SELECT A, COUNT(*) FROM T WHERE B=2 GROUP BY A";
    // Each SELECT of a union filters its own rows, so the condition is added to both: the first
    // half gains a WHERE, the second joins its old one as (A>0) AND (Z=1).
    QTest::newRow("union") << "SELECT A FROM T UNION SELECT A FROM U WHERE Z=1" << "A>0" << ""
                           << "SELECT A FROM T WHERE A>0 UNION SELECT A FROM U WHERE (A>0) AND (Z=1)";
    // UNION ALL has to be taken as one separator. Were the text cut after UNION, the word ALL
    // would be read as part of the second SELECT.
    QTest::newRow("union all") << "SELECT A FROM T UNION ALL SELECT A FROM U" << "A>0" << ""
                               << "SELECT A FROM T WHERE A>0 UNION ALL SELECT A FROM U WHERE A>0";
    // With both additions empty the text comes back untouched, line break included.
    QTest::newRow("nothing to add") << "SELECT *\r\nFROM T" << "" << "" << "SELECT *\r\nFROM T";
    // The clauses are found whatever the white space around them and in any case.
    QTest::newRow("line breaks") << "SELECT Code, Name FROM Student\nWHERE GYEAR=0\nORDER BY Class, SeqNo" << "X=1"
                                 << "Code"
                                 << "SELECT Code, Name FROM Student WHERE (X=1) AND (GYEAR=0) ORDER BY Code, Class, SeqNo";
    // White space is replaced by single blanks just where the text is cut, around WHERE and before
    // the next clause. The tab after SELECT * and those inside the group by clause stay as they
    // were.
    QTest::newRow("tabs and crlf") << "SELECT *\tFROM T\r\nwhere\tB=1\r\ngroup\t by\tB" << "A=1" << ""
                                   << "SELECT *\tFROM T WHERE (A=1) AND (B=1) group\t by\tB";
    QTest::newRow("order at line start") << "SELECT * FROM T\nORDER BY Name" << "A=1" << ""
                                         << "SELECT * FROM T WHERE A=1 ORDER BY Name";
    // Never inside a literal, a quoted identifier, a comment or a sub-select.
    QTest::newRow("literal") << "SELECT ' WHERE x ORDER BY y' AS S FROM T" << "A=1" << "S"
                             << "SELECT ' WHERE x ORDER BY y' AS S FROM T WHERE A=1 ORDER BY S";
    // A doubled quote does not end the literal, so the word WHERE after it still counts as text
    // and the condition is cut at the real ORDER BY.
    QTest::newRow("doubled quote") << "SELECT * FROM T WHERE N='it''s WHERE' ORDER BY N" << "A=1" << ""
                                   << "SELECT * FROM T WHERE (A=1) AND (N='it''s WHERE') ORDER BY N";
    QTest::newRow("quoted identifier") << "SELECT \"ORDER BY\" FROM \"WHERE\"" << "A=1" << "B"
                                       << "SELECT \"ORDER BY\" FROM \"WHERE\" WHERE A=1 ORDER BY B";
    // The WHERE and ORDER BY in parentheses belong to the inner SELECT. The outer one has neither,
    // so both additions go to the very end.
    QTest::newRow("sub-select") << "SELECT Code, (SELECT MAX(D) FROM U WHERE U.C=T.Code ORDER BY 1) AS M FROM T"
                                << "A=1" << "Code"
                                << "SELECT Code, (SELECT MAX(D) FROM U WHERE U.C=T.Code ORDER BY 1) AS M FROM T "
                                   "WHERE A=1 ORDER BY Code";
    // The line break after the comment must survive. Without it the added WHERE would become part
    // of the comment and filter nothing.
    QTest::newRow("comment") << "SELECT * FROM T -- WHERE x\n" << "A=1" << ""
                             << "SELECT * FROM T -- WHERE x\n WHERE A=1";
    // The closing parenthesis goes on the line after the note, since on the same line the comment
    // would swallow it and leave the statement unbalanced.
    QTest::newRow("comment in conditions") << "SELECT * FROM T WHERE B=1 -- note\nORDER BY B" << "A=1" << ""
                                           << "SELECT * FROM T WHERE (A=1) AND (B=1 -- note\n) ORDER BY B";
    // Keywords match as whole words, so NOWHERE and ORDERBY are plain column names.
    QTest::newRow("word containing where") << "SELECT NOWHERE, ORDERBY FROM T" << "A=1" << "B"
                                           << "SELECT NOWHERE, ORDERBY FROM T WHERE A=1 ORDER BY B";
  }
  void addWhereAndOrder() {
    QFETCH(QString, sql);
    QFETCH(QString, where);
    QFETCH(QString, order);
    QFETCH(QString, expected);
    QCOMPARE(AddWhereAndOrder(sql, where, order), expected);
  }

  void literals() {
    // An invalid date becomes the bare word NULL, without quotes, so it can stand directly in a
    // statement.
    QCOMPARE(DateToSQL(QDate()), QString("NULL"));
    // The literal puts the month first: 5 March 2017 gives 03/05/2017. A day above 12 would not
    // reveal swapped parts as clearly in the data, so the order matters here.
    QCOMPARE(DateToSQL(QDate(2017, 3, 5)), QString("'03/05/2017'"));
    QCOMPARE(DateTimeToSQL(QDateTime(QDate(2017, 3, 5), QTime(14, 5, 6))), QString("'03/05/2017 14:05:06'"));
    // The inner quote is doubled and the whole is wrapped in quotes, so O'Brien grows from 7 to 10
    // characters.
    QCOMPARE(QuotedSQL("O'Brien"), QString("'O''Brien'"));
  }

  // Record statements: calculated and Tag-99 fields left out, NULL left to the column's default, values
  // bound when executed, an empty WHERE refused.
  void recordStatements_data() { qvtest::AddDbModes(); }
  void recordStatements() {
    QV_TEST_DB(db);
    auto c = db->Connect();
    c->ExecuteNonQuery("CREATE TABLE ITEM (CODE VARCHAR(10) NOT NULL PRIMARY KEY, NAME VARCHAR(20), QTY INTEGER, "
                       "PRICE DOUBLE PRECISION, D DATE, CLOSED SMALLINT DEFAULT 0)");
    // The dataset mirrors ITEM but adds two fields the table lacks, CALC and SKIP. A statement
    // that named either would fail when executed.
    MemDataset m;
    m.AddCalcField("CALC", FieldType::Integer);
    m.AddField("CODE", FieldType::String, 10);
    m.AddField("NAME", FieldType::String, 20);
    m.AddField("QTY", FieldType::Integer);
    m.AddField("PRICE", FieldType::Float);
    m.AddField("D", FieldType::Date);
    m.AddField("CLOSED", FieldType::Smallint);
    m.AddField("SKIP", FieldType::String, 5).Tag = 99;
    m.CreateDataSet();
    m.Append();
    m.FieldByName("CODE").SetValue("P1");
    m.FieldByName("NAME").SetValue("O'Neil's pen");
    m.FieldByName("PRICE").SetValue(1.5);
    m.FieldByName("D").SetValue(QDate(2017, 3, 5));
    // Without a connection the call just returns the text, with values written as literals. QTY
    // and CLOSED were not set, so both appear as NULL here.
    QCOMPARE(InsertRecordSQL(nullptr, "ITEM", m),
             QString("INSERT INTO ITEM (CODE,NAME,QTY,PRICE,D,CLOSED) VALUES ('P1','O''Neil''s pen',NULL,1.5,'03/05/2017',NULL)"));
    // With a connection the same row is also stored. The checks below read it back to show that
    // the quotes in the name survive and that empty fields are handled by the column.
    InsertRecordSQL(c.get(), "ITEM", m);
    QCOMPARE(c->Scalar("SELECT NAME FROM ITEM").toString(), QString("O'Neil's pen"));
    QCOMPARE(c->Scalar("SELECT COUNT(*) FROM ITEM WHERE QTY IS NULL").toInt(), 1);
    // A flag left untouched takes its column's default, not NULL.
    QCOMPARE(c->Scalar("SELECT COUNT(*) FROM ITEM WHERE CLOSED = 0").toInt(), 1);
    // An empty condition would update every row of the table, so it throws before anything is
    // changed.
    QVERIFY_THROWS_EXCEPTION(EQuorvelError, UpdateRecordSQL(c.get(), "ITEM", m, ""));
    m.FieldByName("QTY").SetValue(12);
    m.FieldByName("NAME").Clear();
    // An update has to write a cleared field as NULL, unlike an insert, which leaves it to the
    // column. Otherwise NAME would keep its old value. P1 is bound to the question mark in the
    // condition.
    UpdateRecordSQL(c.get(), "ITEM", m, "CODE=?", {"P1"});
    QCOMPARE(c->Scalar("SELECT QTY FROM ITEM").toInt(), 12);
    QVERIFY(c->Scalar("SELECT NAME FROM ITEM").isNull());
    // Lookups.
    QVERIFY(RecordExists(*c, "ITEM", "CODE=?", {"P1"}));
    // The value is bound, so its quote and OR are compared as ordinary characters with CODE and
    // match no row.
    QVERIFY(!RecordExists(*c, "ITEM", "CODE=?", {"' OR 1=1--"}));
    // A key of 300 characters cannot be in a VARCHAR(10) column. The answer is a plain no, not a
    // database error about the length.
    QVERIFY(!RecordExists(*c, "ITEM", "CODE=?", {QString(300, u'P')}));  // longer than the column
    // The length rule holds for later parameters too: 21 characters are one more than NAME can
    // store.
    QVERIFY(!RecordExists(*c, "ITEM", "CODE=? AND NAME=?", {"P1", QString(21, u'O')}));
    QVERIFY_THROWS_EXCEPTION(EQuorvelError, RecordExists(*c, "ITEM", ""));
    // Field names are separated by semicolons and the values come back as a list in the same
    // order. When no row matches, as in the next check, the result is a null variant.
    QCOMPARE(LookupFieldValues(*c, "ITEM", "CODE=?", "CODE;QTY", {"P1"}).toList(), QVariantList({"P1", 12}));
    QVERIFY(LookupFieldValues(*c, "ITEM", "CODE=?", "CODE", {"none"}).isNull());
    // The smallest and the largest key are returned as a pair. With one row in the table both are
    // P1.
    const QVariantList mm = GetMinMaxKey(*c, "ITEM", "CODE", "");
    QCOMPARE(mm, QVariantList({"P1", "P1"}));
    // A new key already stored is refused by throwing, with the label and the value; no box.
    {
      QStringList shown;
      qvtest::MessageHookGuard hook([&](TMsgKind, const QString& msg, QMessageBox::StandardButtons) {
        shown << msg;
        return QMessageBox::Ok;
      });
      SqlTable t;
      t.SetConnection(c.get());
      t.SetTableName("ITEM");
      t.Open();
      t.Append();
      t.FieldByName("CODE").SetDisplayLabel("Item");
      // The appended row is not posted yet, so the P1 it collides with is the one already stored
      // in ITEM.
      t.FieldByName("CODE").SetValue("P1");
      try {
        RequireUniqueKey(t.FieldByName("CODE"));
        QFAIL("not refused");
      } catch (const EQuorvelError& e) {
        QCOMPARE(e.Message(), QString("Item P1 Already Exist !"));
      }
      t.FieldByName("CODE").SetValue("P2");
      // P2 is not stored, so the call simply returns. A throw here would leave the test function
      // and fail it.
      RequireUniqueKey(t.FieldByName("CODE"));
      QVERIFY(shown.isEmpty());
      // Dropping the appended row keeps P2 out of the table, so ITEM still holds P1 alone.
      t.Cancel();
    }
    // The bound INSERT of a row like the one before shares its text; a row that leaves another
    // field empty names its own columns.
    {
      // The dataset still has P1, 12, 1.5 and the date from the steps above. CLOSED remains empty
      // and is therefore missing from the five columns expected below.
      m.FieldByName("NAME").SetValue("Ink");
      const SqlStatement first = InsertRecordStatement("ITEM", m);
      QCOMPARE(first.columns, QStringList({"CODE", "NAME", "QTY", "PRICE", "D"}));
      m.FieldByName("CODE").SetValue("P3");
      // The previous statement is passed along so that its text can be reused. This holds while
      // the same fields are filled; the parameters are taken from the current row, hence P3.
      const SqlStatement same = InsertRecordStatement("ITEM", m, &first);
      QCOMPARE(same.sql, first.sql);
      QCOMPARE(same.params.first().toString(), QString("P3"));
      // Clearing QTY changes the set of filled fields, so the earlier text no longer fits: reusing
      // its five placeholders would not match the four values.
      m.FieldByName("QTY").Clear();
      const SqlStatement fewer = InsertRecordStatement("ITEM", m, &same);
      QCOMPARE(fewer.columns, QStringList({"CODE", "NAME", "PRICE", "D"}));
      QCOMPARE(fewer.sql, QString("INSERT INTO ITEM (CODE,NAME,PRICE,D) VALUES (?,?,?,?)"));
      QCOMPARE(fewer.params.size(), 4);
      c->ExecutePrepared(fewer.sql, fewer.params);
      QVERIFY(c->Scalar("SELECT QTY FROM ITEM WHERE CODE = 'P3'").isNull());
    }
    // This text is built from the table's columns, not from the dataset, so CLOSED is named though
    // the row left it empty, and CALC and SKIP do not occur.
    QCOMPARE(BuildInsertParamSQL(*c, "ITEM"),
             QString("INSERT INTO ITEM (CODE,NAME,QTY,PRICE,D,CLOSED) VALUES (:CODE,:NAME,:QTY,:PRICE,:D,:CLOSED)"));
  }

  void companyInfo() {
    auto db = qvtest::FbTestDb::Create(qvtest::FbTestDb::Mode::Embedded);
    auto c = db->Connect();
    c->ExecuteNonQuery("CREATE TABLE COMPANY (NAME VARCHAR(70), ADDRESS1 VARCHAR(40), ADDRESS2 VARCHAR(40), "
                       "ADDRESS3 VARCHAR(40), ADDRESS4 VARCHAR(40), POSCOD VARCHAR(5), STATE VARCHAR(2), TEL VARCHAR(15), "
                       "TEL2 VARCHAR(15), FAX VARCHAR(15), ROC_NO VARCHAR(10), WEBSITE VARCHAR(40), EMAIL VARCHAR(40))");
    c->ExecuteNonQuery("INSERT INTO COMPANY (NAME, POSCOD, ROC_NO, EMAIL) VALUES ('SK Taman', '81100', 'JBA1234', 'a@b.my')");
    TSysMem mem(nullptr, [](const QString& s) { return s; });
    SysMem = &mem;
    // Declared after mem, so it is destroyed first and clears the global pointer while mem still
    // exists. This also covers a failed QCOMPARE, which returns early.
    struct Reset {
      ~Reset() { SysMem = nullptr; }
    } reset;
    LoadCompanyInfo(*c);
    QCOMPARE(SysMem->CompanyInfo.Name, QString("SK Taman"));
    QCOMPARE(SysMem->CompanyInfo.Poscod, QString("81100"));
    QCOMPARE(SysMem->CompanyInfo.ROC_No, QString("JBA1234"));
    // The table created above has no NAMEC column, so the member stays empty and loading does not
    // fail.
    QCOMPARE(SysMem->CompanyInfo.NameC, QString());
  }

  // The validators throw the message the window's guard shows; they show nothing themselves.
  void requireChecks() {
    QStringList shown;
    qvtest::MessageHookGuard hook([&](TMsgKind, const QString& msg, QMessageBox::StandardButtons) {
      shown << msg;
      return QMessageBox::Ok;
    });
    MemDataset m;
    m.AddField("NAME", FieldType::String, 10).SetDisplayLabel("Name");
    m.AddField("QTY", FieldType::Integer).SetDisplayLabel("Qty");
    m.AddField("D", FieldType::Date).SetDisplayLabel("Birth Date");
    m.CreateDataSet();
    m.Append();
    // Turns a check into a comparable string: the message if it refused, an empty string if it
    // passed. Another kind of exception is not caught and fails the test.
    auto refusal = [](const std::function<void()>& check) {
      try {
        check();
        return QString();
      } catch (const EQuorvelError& e) {
        return e.Message();
      }
    };
    // The wording follows the field's type: text cannot be blank, a number must have a value, a
    // date is invalid. The display label fills in the name.
    QCOMPARE(refusal([&] { RequireValue(m.FieldByName("NAME")); }), QString("Name Cannot Be Blank !"));
    QCOMPARE(refusal([&] { RequireValue(m.FieldByName("QTY")); }), QString("Qty Must Have A Value !"));
    QCOMPARE(refusal([&] { RequireValue(m.FieldByName("D")); }), QString("Invalid Birth Date !"));
    m.FieldByName("NAME").SetValue("x");
    QCOMPARE(refusal([&] { RequireValue(m.FieldByName("NAME")); }), QString());
    QCOMPARE(refusal([] { RequireRange("B", "A", "Class"); }), QString("Invalid Range For Class"));
    // A blank start sorts before A and would pass a mere comparison of the two ends, so blanks are
    // refused separately.
    QCOMPARE(refusal([] { RequireRange("", "A", "Class"); }), QString("Starting Class Cannot Be Blank !"));
    QCOMPARE(refusal([] { RequireRange("A", "", "Class"); }), QString("Ending Class Cannot Be Blank !"));
    // Equal ends are a valid range of one value.
    QCOMPARE(refusal([] { RequireRange("A", "A", "Class"); }), QString());
    QVERIFY(shown.isEmpty());
  }

  void validators() {
    QStringList shown;
    qvtest::MessageRecorder hook([&](TMsgKind, const QString& msg, QMessageBox::StandardButtons) {
      shown << msg;
      return QMessageBox::Ok;
    });
    MemDataset m;
    m.AddField("NAME", FieldType::String, 10).SetDisplayLabel("Name");
    m.AddField("QTY", FieldType::Integer).SetDisplayLabel("Qty");
    m.AddField("D", FieldType::Date).SetDisplayLabel("Birth Date");
    m.CreateDataSet();
    m.Append();
    QStringList refused;
    for (const char* name : {"NAME", "QTY", "D"}) {
      try {
        RequireValue(m.FieldByName(name));
      } catch (const EQuorvelError& e) {
        refused << e.Message();
      }
    }
    m.FieldByName("NAME").SetValue("x");
    RequireValue(m.FieldByName("NAME"));
    QCOMPARE(refused, QStringList({"Name Cannot Be Blank !", "Qty Must Have A Value !", "Invalid Birth Date !"}));
    QVERIFY(shown.isEmpty());  // the validators show nothing themselves
    // CheckRange applies the rule of RequireRange but shows the message and returns false where
    // the other throws. Three calls therefore leave two messages, as the equal range shows none.
    QVERIFY(!CheckRange("B", "A", "Class"));
    QVERIFY(CheckRange("A", "A", "Class"));
    QVERIFY(!CheckRange("", "A", "Class"));
    QCOMPARE(shown, QStringList({"Invalid Range For Class", "Starting Class Cannot Be Blank !"}));
    // Copying records keeps NULLs and restores the handlers.
    MemDataset dest;
    // The target field is read-only to prove that copying can still fill it, and that the flag is
    // set again afterwards.
    dest.AddField("NAME", FieldType::String, 10).ReadOnly = true;
    dest.AddField("QTY", FieldType::Integer);
    dest.CreateDataSet();
    int validated = 0;
    // Counts validations. The copy must not trigger any, so the counter stays 0 while the handler
    // itself is still attached at the end.
    dest.FieldByName("QTY").OnValidate = [&](Field&) { ++validated; };
    // The row is still being appended, so it is posted before the copy reads the records.
    m.Post();
    AppendAllRecords(m, dest);
    QCOMPARE(dest.RecordCount(), 1);
    QCOMPARE(dest.FieldByName("NAME").AsString(), QString("x"));
    QVERIFY(dest.FieldByName("QTY").IsNull());
    QVERIFY(dest.FieldByName("NAME").ReadOnly);
    QCOMPARE(validated, 0);
    QVERIFY(dest.FieldByName("QTY").OnValidate);
  }
};

QV_REGISTER_TEST(tst_SqlFuc)
#include "tst_SqlFuc.moc"
