// The school database schema: the definitions as data, the statements they give, and a database
// created from them holding every table, field, key and index.
#include <QSet>
#include <QSqlQuery>
#include <QTest>

#include "framework/DBStructureEngine.h"
#include "framework/kvOpenDb.h"
#include "framework/kvSchema.h"
#include "platform/db/Connection.h"
#include "tests/support/FbTestDb.h"
#include "tests/support/TestRegistry.h"
#include "tst_SchemaSupport.h"

// Checks the school schema in three stages: as plain definitions, as the SQL text built from them,
// and as a real database created from them and read back. The first two stages need no connection;
// the last two tests take a database from QV_TEST_DB in each mode that AddDbModes lists and build
// it with UpdateDatabaseStructure. The expected counts, positions and statements are written out
// here by hand, so a deliberate change to the schema has to be made here as well. Each test builds
// its own table lists, and nothing passes from one test to the next.
class tst_Schema : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void definitionsAreWhole();
  void tablePositions_data();
  void tablePositions();
  void systemTablesFillTheList();
  void createStatements_data();
  void createStatements();
  void indexStatements_data();
  void indexStatements();
  void typeMap_data();
  void typeMap();
  void createdDatabaseHoldsEverything_data() { qvtest::AddDbModes(); }
  void createdDatabaseHoldsEverything();
  void keysAndDefaultsInTheDatabase_data() { qvtest::AddDbModes(); }
  void keysAndDefaultsInTheDatabase();
};

// Walks every definition through MakeTableDef and looks for mistakes that would otherwise show up
// only when a database is created: repeated names, fields without a column type, text without a
// length, and keys or indexes on fields the table lacks.
void tst_Schema::definitionsAreWhole() {
  const auto tables = SchemaTables();
  QCOMPARE(tables.size(), std::size_t(160));
  QSet<QString> names;
  for (const TSchemaTable& t : tables) {
    const QString name = QString::fromLatin1(t.Name);
    // Names are compared in upper case because Firebird folds unquoted names, so two tables
    // differing only in case would collide.
    QVERIFY2(!names.contains(name.toUpper()), qPrintable(name));
    names.insert(name.toUpper());
    auto def = MakeTableDef(t);
    QVERIFY2(!def->FieldDefs.empty(), qPrintable(name));
    QSet<QString> fields;
    for (const TFieldDef& f : def->FieldDefs) {
      QVERIFY2(!fields.contains(f.Name), qPrintable(name + u'.' + f.Name));
      fields.insert(f.Name);
      // An empty SQL type would leave a column without a type in CREATE TABLE.
      QVERIFY2(!TDBStructure::SQLType(f.DataType).isEmpty(), qPrintable(name + u'.' + f.Name));
      // The size goes into VarChar(n) or Char(n), where 0 is not a valid length.
      if (IsTextType(f.DataType)) QVERIFY2(f.Size > 0, qPrintable(name + u'.' + f.Name));
    }
    // Every key and index field is a field of the table.
    for (const TIndexDef& ix : def->IndexDefs)
      for (const QString& f : QString(ix.Fields).replace(u';', u',').split(u',', Qt::SkipEmptyParts))
        QVERIFY2(fields.contains(f.trimmed().toUpper()), qPrintable(name + u' ' + ix.Name + u' ' + f));
    // Index names stay unique once cut to 20 characters.
    QSet<QString> indexNames;
    for (const TIndexDef& ix : def->IndexDefs) {
      // The primary key is named by its constraint and the other indexes by table and index name.
      // Both kinds go into one set, because the key's index is also found under the constraint
      // name when the database is read back.
      const QString n = ix.IsPrimary() ? def->ConstraintName() : def->IndexName(ix);
      QVERIFY2(!indexNames.contains(n), qPrintable(n));
      indexNames.insert(n);
    }
  }
  // tablePositions_data expects the same two counts from the raw definitions, so together they
  // show that MakeTableDef neither loses nor adds a field in these wide tables.
  QCOMPARE(MakeTableDef(*FindSchemaTable(QStringLiteral("HeadCDef")))->FieldDefs.size(), std::size_t(153));
  QCOMPARE(MakeTableDef(*FindSchemaTable(QStringLiteral("Student")))->FieldDefs.size(), std::size_t(118));
  // The three case-insensitive indexes.
  int ci = 0;
  // Options is a set of bits, so an index that is also unique or descending is still counted.
  for (const TSchemaTable& t : tables)
    for (const TSchemaIndex& ix : t.Indexes)
      if (ix.Options & ixCaseInsensitive) ++ci;
  QCOMPARE(ci, 3);
}

// Positions count from 1. The rows on both sides of 152 and 153 mark where the program's own
// tables end and the added system tables begin, the same border that systemTablesFillTheList
// counts. An empty key means a table without a primary key.
void tst_Schema::tablePositions_data() {
  QTest::addColumn<int>("position");
  QTest::addColumn<QString>("name");
  QTest::addColumn<int>("fields");
  QTest::addColumn<QString>("key");
  QTest::newRow("first") << 1 << "Company" << 21 << "";
  QTest::newRow("users") << 2 << "Users" << 6 << "Code";
  QTest::newRow("sysconfig") << 6 << "SysConfig" << 49 << "";
  QTest::newRow("book") << 7 << "Book" << 28 << "Code";
  QTest::newRow("student") << 26 << "Student" << 118 << "Code";
  QTest::newRow("teacher") << 29 << "Teacher" << 46 << "Code";
  QTest::newRow("stdsubj") << 41 << "StdSubj" << 50 << "Standard;Subject";
  QTest::newRow("markshd") << 84 << "MarkShD" << 8 << "Class;Subject;TestYear;TestNo;ItemNo";
  QTest::newRow("headcdef") << 130 << "HeadCDef" << 153 << "Standard";
  QTest::newRow("last program") << 152 << "DocNoLck" << 3 << "DocNoName;DocNo";
  QTest::newRow("usrgrp") << 153 << "UsrGrp" << 2 << "Code";
  QTest::newRow("rb_folder") << 155 << "RB_Folder" << 4 << "Name;Parent_ID";
  QTest::newRow("rb_join") << 159 << "RB_Join" << 6 << "Table_Name1;Table_Name2";
  QTest::newRow("last") << 160 << "RB_Factory" << 2 << "Item_ID";
}

void tst_Schema::tablePositions() {
  QFETCH(int, position);
  QFETCH(QString, name);
  QFETCH(int, fields);
  QFETCH(QString, key);
  // The position is turned into an index from 0; a row with position 0 would wrap to a huge index,
  // so rows must stay within 1 to 160.
  const TSchemaTable& t = SchemaTables()[std::size_t(position - 1)];
  QCOMPARE(QString::fromLatin1(t.Name), name);
  QCOMPARE(int(t.Fields.size()), fields);
  QCOMPARE(QString::fromLatin1(t.Key), key);
}

void tst_Schema::systemTablesFillTheList() {
  TDBTableList list;
  DefineProgramTables(list);
  QCOMPARE(list.Count(), 152);
  // AddSystemTables knows 14 tables, but only 8 are new here. The other 6, such as Company and
  // DocNoLck, are already in the list and must not be added twice: 152 + 8 = 160.
  AddSystemTables(list);
  QCOMPARE(list.Count(), 160);
  QStringList expected;
  for (const TSchemaTable& t : SchemaTables()) expected << QString::fromLatin1(t.Name);
  // The order is compared too, so the filled list has to follow the schema's order and not that of
  // AddSystemTables.
  QCOMPARE(list.Names(), expected);
  // Alone, the framework's own tables come in their own order.
  TDBTableList sys;
  AddSystemTables(sys);
  QCOMPARE(sys.Names(), QStringList({"Company", "Users", "UserRights", "UsrGrp", "UsrGrpRights", "TrxLog", "RB_Folder",
                                     "RB_Item", "RB_Table", "RB_Field", "RB_Join", "RB_User", "DocNoLck", "RB_Factory"}));
  // The lookup ignores case and counts from 0: UserRights is the third table, so its index is 2. A
  // missing name gives -1.
  QCOMPARE(list.IndexOf(QStringLiteral("userrights")), 2);
  QCOMPARE(list.IndexOf(QStringLiteral("NoSuchTable")), -1);
}

// The whole statement is compared, spaces included. Column names come out in upper case while the
// key clause keeps the definition's spelling; unquoted, both name the same column. The semicolons
// of a key list become commas.
void tst_Schema::createStatements_data() {
  QTest::addColumn<QString>("table");
  QTest::addColumn<QString>("sql");
  QTest::newRow("UserRights example")
      << "UserRights"
      << "CREATE TABLE UserRights(CODE VarChar(10) NOT NULL,FORMNAME VarChar(20) NOT NULL,RIGHTS Integer DEFAULT 0,"
         "CONSTRAINT PK_UserRights PRIMARY KEY (Code,FormName))";
  QTest::newRow("no key, no trailing comma") << "NewDocNo" << "CREATE TABLE NewDocNo(RECNO VarChar(10))";
  QTest::newRow("time is timestamp, memo is text blob")
      << "TchLogH" << "CREATE TABLE TchLogH(LOGDATE TimeStamp NOT NULL,LOGREM BLOB SUB_TYPE 1,CONSTRAINT PK_TchLogH PRIMARY KEY (LogDate))";
  // In a numeric required field DEFAULT 0 stands before NOT NULL, the order Firebird's syntax asks
  // for. The plain blob has neither a sub type nor a default.
  QTest::newRow("blob, float, required")
      << "RB_Item"
      << "CREATE TABLE RB_Item(ITEM_ID Integer DEFAULT 0,FOLDER_ID Integer DEFAULT 0 NOT NULL,ITEM_TYPE Integer DEFAULT 0 NOT NULL,"
         "NAME VarChar(60) NOT NULL,MODIFIED Double Precision DEFAULT 0 NOT NULL,DELETED Double Precision DEFAULT 0,"
         "ITEM_SIZE Integer DEFAULT 0,TEMPLATE BLOB,HIDE Integer DEFAULT 0,ITEM_GROUP Integer DEFAULT 0,"
         "CONSTRAINT PK_RB_Item PRIMARY KEY (Folder_ID,Item_Type,Name,Modified))";
}

void tst_Schema::createStatements() {
  QFETCH(QString, table);
  QFETCH(QString, sql);
  QCOMPARE(MakeTableDef(*FindSchemaTable(table))->CreateTableSQL(), sql);
}

// An index is named by its table followed by its own name in upper case, cut to 20 characters in
// all. Semicolons between the fields become commas, while a list already written with commas is
// kept as it is, blank included.
void tst_Schema::indexStatements_data() {
  QTest::addColumn<QString>("table");
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("fields");
  QTest::addColumn<int>("options");
  QTest::addColumn<QString>("sql");
  QTest::newRow("plain") << "Student" << "ByName" << "Name;Code" << 0
                         << "CREATE INDEX StudentBYNAME ON Student(Name,Code)";
  QTest::newRow("unique descending") << "T" << "X" << "A;B" << int(ixUnique | ixDescending)
                                     << "CREATE UNIQUE DESCENDING INDEX TX ON T(A,B)";
  QTest::newRow("descending, comma list") << "T" << "X" << "A, B" << int(ixDescending)
                                          << "CREATE DESCENDING INDEX TX ON T(A, B)";
  QTest::newRow("name cut to 20") << "StuTsRnk1" << "BySeqNo" << "Class;SeqNo" << 0
                                  << "CREATE INDEX StuTsRnk1BYSEQNO ON StuTsRnk1(Class,SeqNo)";
  // The table name takes 19 of the 20 characters, so only the B of BYNAME is left.
  QTest::newRow("long table") << "ABCDEFGHIJKLMNOPQRS" << "ByName" << "A" << 0
                              << "CREATE INDEX ABCDEFGHIJKLMNOPQRSB ON ABCDEFGHIJKLMNOPQRS(A)";
}

void tst_Schema::indexStatements() {
  QFETCH(QString, table);
  QFETCH(QString, name);
  QFETCH(QString, fields);
  QFETCH(int, options);
  QFETCH(QString, sql);
  TDBStructure def(table);
  // One field is enough for every row, even where the index names others: the statement is built
  // from the index definition alone and does not look the fields up.
  def.AddField(QStringLiteral("A"), FieldType::Integer);
  def.AddIndex(name, fields, options);
  QCOMPARE(def.CreateIndexSQL(def.IndexDefs.front()), sql);
  // The key constraint of a long name: "PK_" and the first 17 characters.
  TDBStructure longName(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUV"));
  QCOMPARE(longName.ConstraintName(), QStringLiteral("PK_ABCDEFGHIJKLMNOPQ"));
}

// Every type gets the same size of 7, which shows that only the character types print it. Numbers
// get DEFAULT 0, while dates, memos and blobs get no default. Several types share one column type,
// Boolean and SmallInt for example, so the exact type cannot be told from the database afterwards.
void tst_Schema::typeMap_data() {
  QTest::addColumn<int>("type");
  QTest::addColumn<QString>("column");
  const auto row = [](const char* name, FieldType t, const char* col) {
    QTest::newRow(name) << int(t) << QString::fromLatin1(col);
  };
  row("String", FieldType::String, "X VarChar(7)");
  row("FixedChar", FieldType::FixedChar, "X Char(7)");
  row("WideString", FieldType::WideString, "X VarChar(7)");
  row("SmallInt", FieldType::Smallint, "X SmallInt DEFAULT 0");
  row("Boolean", FieldType::Boolean, "X SmallInt DEFAULT 0");
  row("Integer", FieldType::Integer, "X Integer DEFAULT 0");
  row("AutoInc", FieldType::AutoInc, "X Integer DEFAULT 0");
  row("LargeInt", FieldType::Largeint, "X Integer DEFAULT 0");
  row("Float", FieldType::Float, "X Double Precision DEFAULT 0");
  row("Currency", FieldType::Currency, "X Double Precision DEFAULT 0");
  row("BCD", FieldType::BCD, "X Double Precision DEFAULT 0");
  row("Date", FieldType::Date, "X Date");
  row("Time", FieldType::Time, "X TimeStamp");
  row("DateTime", FieldType::DateTime, "X TimeStamp");
  row("Memo", FieldType::Memo, "X BLOB SUB_TYPE 1");
  row("FmtMemo", FieldType::FmtMemo, "X BLOB SUB_TYPE 1");
  row("Blob", FieldType::Blob, "X BLOB");
  row("Graphic", FieldType::Graphic, "X BLOB");
}

void tst_Schema::typeMap() {
  QFETCH(int, type);
  QFETCH(QString, column);
  TDBStructure def(QStringLiteral("T"));
  // The field is added as "x" and expected as "X", so each row also checks that names are put in
  // upper case.
  def.AddField(QStringLiteral("x"), FieldType(type), 7);
  // Without a key the statement ends right after the column, with no comma and no constraint.
  QCOMPARE(def.CreateTableSQL(), QStringLiteral("CREATE TABLE T(") + column + u')');
}

// Creates the database, loads its structure back into a second list and compares the two table by
// table. The expected side is made afresh from SchemaTables, so a change the engine makes to its
// own list cannot hide a difference.
void tst_Schema::createdDatabaseHoldsEverything() {
  QV_TEST_DB(db);
  auto conn = db->Connect();
  qvtest::DbUiRecorder ui;
  TDBTableList schema;
  DefineProgramTables(schema);
  UpdateDatabaseStructure(*conn, schema, true);
  // Only the 152 program tables were passed in. The engine adds the missing system tables to the
  // caller's list itself, which is why the count has grown to 160.
  QCOMPARE(schema.Count(), 160);
  // Building an empty database must not ask the user anything.
  QVERIFY2(ui.confirms.isEmpty(), qPrintable(ui.All()));

  TDBTableList found;
  found.LoadFromDatabase(*conn);
  QCOMPARE(found.Count(), 160);
  for (const TSchemaTable& t : SchemaTables()) {
    const auto want = MakeTableDef(t);
    const TDBStructure* got = found.Find(want->TableName);
    // The macro leaves the test on a null pointer, so the lines below may use the table found.
    QVERIFY2(got, qPrintable(want->TableName));
    QCOMPARE(got->FieldDefs.size(), want->FieldDefs.size());
    const QStringList keys = want->KeyFields();
    for (std::size_t i = 0; i < want->FieldDefs.size(); ++i) {
      const TFieldDef& w = want->FieldDefs[i];
      // Fields are compared by position, so the column order in the database has to match the
      // definition as well.
      const TFieldDef& g = got->FieldDefs[i];
      const QString where = want->TableName + u'.' + w.Name;
      QCOMPARE(g.Name, w.Name);
      // Types are compared by family, because types that share a column type, such as Float and
      // Currency, cannot be told apart when read back.
      QVERIFY2(TypeFamily(g.DataType) == TypeFamily(w.DataType), qPrintable(where));
      if (IsTextType(w.DataType)) QVERIFY2(g.Size == w.Size, qPrintable(where));
      // Key columns are NOT NULL in the database even if the definition does not mark them
      // required, so both cases count as expected.
      const bool notNull = w.Required || keys.contains(w.Name, Qt::CaseInsensitive);
      QVERIFY2(g.Required == notNull, qPrintable(where));
    }
    // The engine's own comparison has to agree with the checks above: a database it has just
    // created must not look changed to it.
    QVERIFY2(!StructureDiffers(*want, *got), qPrintable(want->TableName));
    // The key and every index, by name and fields.
    QCOMPARE(got->IndexDefs.size(), want->IndexDefs.size());
    for (const TIndexDef& wi : want->IndexDefs) {
      const QString name = wi.IsPrimary() ? want->ConstraintName() : want->IndexName(wi);
      // The index is searched for by its name in the database, ignoring case, because Firebird
      // stores unquoted names in upper case and the order of the indexes is not relied on.
      auto it = std::find_if(got->IndexDefs.begin(), got->IndexDefs.end(),
                             [&](const TIndexDef& gi) { return gi.PhysicalName.compare(name, Qt::CaseInsensitive) == 0; });
      QVERIFY2(it != got->IndexDefs.end(), qPrintable(name));
      QCOMPARE(it->IsPrimary(), wi.IsPrimary());
      // Definitions may separate fields by commas and blanks, while the loaded side uses
      // semicolons. Both are brought to one form, so "A, B" and "A;B" compare equal.
      QCOMPARE(it->Fields.toUpper(), QString(wi.Fields).remove(u' ').replace(u',', u';').toUpper());
    }
  }
  // The database carries this program's structure stamp.
  QCOMPARE(DatabaseStructureVersion(*conn), QStringLiteral(QUORVEL_VERSION));
}

// Tests the rules by their effect: rows are inserted and the database has to accept or refuse
// them. The inserts build on each other, so their order matters.
void tst_Schema::keysAndDefaultsInTheDatabase() {
  QV_TEST_DB(db);
  auto conn = db->Connect();
  qvtest::DbUiRecorder ui;
  TDBTableList schema;
  DefineProgramTables(schema);
  UpdateDatabaseStructure(*conn, schema, true);

  // A numeric field left out of an insert is 0: a current student.
  conn->ExecuteNonQuery(QStringLiteral("INSERT INTO Student (Code, Name, Class, SeqNo) VALUES (?, ?, ?, ?)"),
                        {QStringLiteral("S1"), QStringLiteral("Ali"), QStringLiteral("1A"), 3});
  conn->ExecuteNonQuery(QStringLiteral("INSERT INTO Student (Code, Name, Class, SeqNo) VALUES (?, ?, ?, ?)"),
                        {QStringLiteral("S2"), QStringLiteral("Siti"), QStringLiteral("1A"), 3});  // same seat: allowed
  QCOMPARE(conn->Scalar(QStringLiteral("SELECT GYear FROM Student WHERE Code = ?"), {QStringLiteral("S1")}).toInt(), 0);

  struct Insert {
    const char* sql;
    QVariantList values;
    bool accepted;
  };
  // Each row meets what the earlier ones left behind. The first folder "A" gets parent 0 by
  // default, which is what makes the next one a duplicate, and student S1 was inserted further up.
  const Insert inserts[] = {
      // A key field is NOT NULL even where the definition does not say required.
      {"INSERT INTO UserRights (Code, FormName, Rights) VALUES (?, NULL, ?)", {QStringLiteral("U"), 1}, false},
      {"INSERT INTO Users (Code) VALUES (NULL)", {}, false},
      // Parent_ID is a key field with DEFAULT 0 ...
      {"INSERT INTO RB_Folder (Name) VALUES (?)", {QStringLiteral("A")}, true},
      // ... so a second folder of the same name under the same parent is a duplicate key.
      {"INSERT INTO RB_Folder (Name, Parent_ID) VALUES (?, ?)", {QStringLiteral("A"), 0}, false},
      {"INSERT INTO RB_Folder (Name, Parent_ID) VALUES (?, ?)", {QStringLiteral("A"), 1}, true},
      {"INSERT INTO Student (Code) VALUES (?)", {QStringLiteral("S1")}, false},
  };
  for (const Insert& r : inserts) {
    bool accepted = true;
    try {
      conn->ExecuteNonQuery(QString::fromLatin1(r.sql), r.values);
    } catch (const EDatabaseError&) {
      // A refusal by the database is turned into a flag, so that expected and unexpected refusals
      // are judged in one place; any other exception still ends the test.
      accepted = false;
    }
    QVERIFY2(accepted == r.accepted, r.sql);
  }
  // Just ("A", 0) and ("A", 1) are there: the refused insert left no row.
  QCOMPARE(conn->Scalar(QStringLiteral("SELECT Count(*) FROM RB_Folder")).toInt(), 2);

  // Two clock entries of one teacher at the same moment are one too many.
  const QDateTime t(QDate(2024, 3, 4), QTime(7, 30));
  // Both inserts use the same time value and teacher, so the second repeats the whole key.
  conn->ExecuteNonQuery(QStringLiteral("INSERT INTO TchLog (LogDate, TchID) VALUES (?, ?)"), {t, QStringLiteral("T1")});
  QVERIFY_THROWS_EXCEPTION(EDatabaseError, conn->ExecuteNonQuery(QStringLiteral("INSERT INTO TchLog (LogDate, TchID) VALUES (?, ?)"),
                                                                 {t, QStringLiteral("T1")}));
  // Company and SysConfig have no key: two rows are accepted.
  conn->ExecuteNonQuery(QStringLiteral("INSERT INTO SysConfig (SecuChk) VALUES (1)"));
  conn->ExecuteNonQuery(QStringLiteral("INSERT INTO SysConfig (SecuChk) VALUES (1)"));
  QCOMPARE(conn->Scalar(QStringLiteral("SELECT Count(*) FROM SysConfig")).toInt(), 2);
}

// The class is declared in a .cpp file, so the moc output has to be included below it; without
// that the code behind Q_OBJECT would be missing when linking.
QV_REGISTER_TEST(tst_Schema)
#include "tst_Schema.moc"
