// The structure engine against real databases: comparing definitions, restructuring with the
// rows kept, failures and interruptions that leave the data intact, index rebuilding, compacting.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

#include <sys/file.h>

#include "framework/DBStructureEngine.h"
#include "framework/ReIndexOps.h"
#include "framework/SysFuc.h"
#include "framework/kvSchema.h"
#include "framework/kvOpenDb.h"
#include "platform/db/Connection.h"
#include "tests/support/FbTestDb.h"
#include "tests/support/TestRegistry.h"
#include "tst_SchemaSupport.h"
#include "tests/framework/restructure_helper/KillSchema.h"

namespace {

using enum FieldType;

// The table the cases reshape: Pupil (Code key, Name, Age, Fee, BDate, Note).
TDBStructure PupilV1() {
  // Builds the baseline in a fixed field order, because later cases change fields by position:
  // FieldDefs[0] is Code, [1] Name, [3] Fee and [5] Note. Moving a field here would silently make
  // those cases change another one.
  TDBStructure d(QStringLiteral("Pupil"));
  d.AddField(QStringLiteral("Code"), String, 10, true);
  d.AddField(QStringLiteral("Name"), String, 20);
  d.AddField(QStringLiteral("Age"), Smallint);
  d.AddField(QStringLiteral("Fee"), Currency);
  d.AddField(QStringLiteral("BDate"), Date);
  d.AddField(QStringLiteral("Note"), Memo);
  // The key is added first and without a name of its own. missingIndexesAreMade relies on that
  // place when it erases the first index definition to get a table with no key.
  d.AddIndex(QString(), QStringLiteral("Code"), ixPrimary);
  d.AddIndex(QStringLiteral("ByName"), QStringLiteral("Name;Code"));
  return d;
}

// The values are picked for the conversions below: "Siti binti Ahmad" has 16 characters, so it
// fits 20 but not 5; "Chong" fits 5 exactly; 12.5 cannot become an integer, while 0.0 can.
void CreatePupils(DbConnection& c) {
  CreateTableFromStructure(PupilV1(), c);
  const QString sql = QStringLiteral("INSERT INTO Pupil (Code, Name, Age, Fee, BDate, Note) VALUES (?, ?, ?, ?, ?, ?)");
  c.ExecuteNonQuery(sql, {QStringLiteral("P1"), QStringLiteral("Ali"), 7, 12.5, QDate(2017, 1, 2), QStringLiteral("first note")});
  c.ExecuteNonQuery(sql, {QStringLiteral("P2"), QStringLiteral("Siti binti Ahmad"), 8, 0.0, QDate(2016, 5, 6),
                          QStringLiteral("second")});
  // P3 gives no Age, Fee, BDate or Note. The cases below expect the missing numbers to read back
  // as 0 and the missing note as <null>.
  c.ExecuteNonQuery(QStringLiteral("INSERT INTO Pupil (Code, Name) VALUES (?, ?)"), {QStringLiteral("P3"), QStringLiteral("Chong")});
}

// The rows as text, ordered by code, of the named columns.
QStringList Rows(DbConnection& c, const QString& table, const QStringList& cols) {
  // Table and column names go into the statement as they stand, so a caller may pass a condition
  // with the table, as compactComparesValues does. The table must have a Code column for the
  // ordering. One row comes out as "P1|Ali|7".
  QStringList out;
  QSqlQuery q = c.Execute(QStringLiteral("SELECT ") + cols.join(u',') + QStringLiteral(" FROM ") + table + QStringLiteral(" ORDER BY Code"));
  while (q.next()) {
    QStringList v;
    // A null gets a marker of its own, as toString would make it look the same as an empty string
    // and a lost value could pass for an empty one.
    for (int i = 0; i < cols.size(); ++i) v << (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
    out << v.join(u'|');
  }
  return out;
}

// The rows of the restructure log, as text, of the named columns.
QStringList LogRows(DbConnection& c, const QStringList& cols) {
  QStringList out;
  // The order by table, row key and column gives the log lines a fixed sequence, so that a whole
  // expected list can be compared.
  QSqlQuery q = c.Execute(QStringLiteral("SELECT ") + cols.join(u',') +
                          QStringLiteral(" FROM RestructureLog ORDER BY TableName, RowKey, ColumnName"));
  while (q.next()) {
    QStringList v;
    for (int i = 0; i < cols.size(); ++i) v << (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
    out << v.join(u'|');
  }
  return out;
}

// Reads the structure from the database again on each call, so the caller sees what is really
// there. The found structure belongs to the local list, hence the copy of its name, fields and
// indexes. An unknown table gives a nameless structure without fields; callers that index
// FieldDefs need the table to exist.
TDBStructure Loaded(DbConnection& c, const QString& table) {
  TDBTableList l;
  l.LoadFromDatabase(c);
  const TDBStructure* d = l.Find(table);
  if (!d) return TDBStructure(QString());
  TDBStructure copy(d->TableName);
  copy.FieldDefs = d->FieldDefs;
  copy.IndexDefs = d->IndexDefs;
  return copy;
}

// Columns are selected by name in this order, so a row gives the same text before and after a
// restructure that moves columns.
const QStringList kAll = {"Code", "Name", "Age", "Fee", "BDate", "Note"};

// Crosses each case with both database modes: two cases give four rows, named like
// "embedded/declined". The tests read their case from "kind".
void AddModeRows(const QStringList& cases) {
  QTest::addColumn<QString>("mode");
  QTest::addColumn<QString>("kind");
  for (const char* mode : {"embedded", "server"})
    for (const QString& k : cases) QTest::newRow(qPrintable(QString::fromLatin1(mode) + u'/' + k)) << QString::fromLatin1(mode) << k;
}

}  // namespace

// Qt Test runs each private slot, and one with a _data partner once per data row. The class has no
// fields, so no state passes from one test to the next through it; each test that needs tables
// creates them itself.
class tst_DBStructure : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void structureDiffers_data();
  void structureDiffers();
  void loadReadsBackWhatWasCreated_data() { qvtest::AddDbModes(); }
  void loadReadsBackWhatWasCreated();
  void restructureKeepsRows_data();
  void restructureKeepsRows();
  void failingRestructureLeavesTableAsItWas_data();
  void failingRestructureLeavesTableAsItWas();
  void interruptedRestructureIsRecovered_data();
  void interruptedRestructureIsRecovered();
  void killedRestructureIsRecovered_data();
  void killedRestructureIsRecovered();
  void refusalTouchesNothing_data();
  void refusalTouchesNothing();
  void missingIndexesAreMade_data();
  void missingIndexesAreMade();
  void failedUpgradeKeepsOlderProgramsOut_data() { qvtest::AddDbModes(); }
  void failedUpgradeKeepsOlderProgramsOut();
  void rebuildIndexes_data() { qvtest::AddDbModes(); }
  void rebuildIndexes();
  void compactComparesValues_data() { qvtest::AddDbModes(); }
  void compactComparesValues();
  void upgradeThenCompactKeepsEveryValue_data() { AddModeRows({"bulk", "rows"}); }
  void upgradeThenCompactKeepsEveryValue();
  void failedBackupStopsTheUpgrade_data() { qvtest::AddDbModes(); }
  void failedBackupStopsTheUpgrade();
  void rebuildEverySchoolTable_data() { qvtest::AddDbModes(); }
  void rebuildEverySchoolTable();
};

// The rows with false pair types that must count as equal, so that such a difference alone does
// not cause a restructure. String length, field position, and a missing or additional field do
// count.
void tst_DBStructure::structureDiffers_data() {
  QTest::addColumn<QString>("change");
  QTest::addColumn<bool>("differs");
  QTest::newRow("same") << "same" << false;
  QTest::newRow("longer string") << "longer" << true;
  QTest::newRow("integer to autoinc") << "autoinc" << false;
  QTest::newRow("currency to float") << "float" << false;
  QTest::newRow("time to datetime") << "datetime" << false;
  QTest::newRow("boolean to smallint") << "smallint" << false;
  QTest::newRow("name in other case") << "case" << false;
  QTest::newRow("field inserted in the middle") << "middle" << true;
  QTest::newRow("same fields, other order") << "order" << true;
  QTest::newRow("memo to string") << "memo" << true;
  QTest::newRow("string to integer") << "type" << true;
  QTest::newRow("field dropped") << "dropped" << true;
}

void tst_DBStructure::structureDiffers() {
  QFETCH(QString, change);
  QFETCH(bool, differs);
  // Builds either side of the comparison: with false the baseline Code, Name, Qty, Price, At,
  // Flag, with true the same list with the one named change. "same" matches no branch, so both
  // sides are then equal.
  auto make = [](bool changed, const QString& how) {
    TDBStructure d(QStringLiteral("T"));
    d.AddField(QStringLiteral("Code"), String, 10, true);
    if (changed && how == u"middle") d.AddField(QStringLiteral("Extra"), Integer);
    if (changed && how == u"order") {
      d.AddField(QStringLiteral("Qty"), changed && how == u"autoinc" ? AutoInc : Integer);
      d.AddField(QStringLiteral("Name"), String, 20);
    } else {
      // The size stays 20 when Name becomes Memo or Integer, so in those two rows the type is the
      // thing that changed.
      d.AddField(changed && how == u"case" ? QStringLiteral("name") : QStringLiteral("Name"),
                 changed && how == u"memo" ? Memo : changed && how == u"type" ? Integer : String,
                 changed && how == u"longer" ? 30 : 20);
      d.AddField(QStringLiteral("Qty"), changed && how == u"autoinc" ? AutoInc : Integer);
    }
    d.AddField(QStringLiteral("Price"), changed && how == u"float" ? Float : Currency);
    d.AddField(QStringLiteral("At"), changed && how == u"datetime" ? DateTime : Time);
    if (!(changed && how == u"dropped")) d.AddField(QStringLiteral("Flag"), changed && how == u"smallint" ? Smallint : Boolean);
    return d;
  };
  QCOMPARE(StructureDiffers(make(true, change), make(false, change)), differs);
}

void tst_DBStructure::loadReadsBackWhatWasCreated() {
  QV_TEST_DB(db);
  auto c = db->Connect();
  TDBStructure d = PupilV1();
  // Two flags are joined on one index to check that both come back from the database together.
  d.AddIndex(QStringLiteral("ByAge"), QStringLiteral("Age;Code"), ixUnique | ixDescending);
  CreateTableFromStructure(d, *c);
  // The table was created as "Pupil"; looking for "pupil" here and "PUPIL" below checks that
  // letter case does not matter.
  QVERIFY(TableExists(*c, QStringLiteral("pupil")));
  QVERIFY(!TableExists(*c, QStringLiteral("nosuch")));
  CreateTableFromStructure(d, *c);  // exists: nothing is done
  const TDBStructure got = Loaded(*c, QStringLiteral("PUPIL"));
  QVERIFY(!StructureDiffers(d, got));
  QCOMPARE(got.FieldDefs[0].Required, true);
  QCOMPARE(got.FieldDefs[1].Size, 20);
  // The key counts as an index too: the key, ByName and ByAge make three, and the key is expected
  // first.
  QCOMPARE(got.IndexDefs.size(), std::size_t(3));
  QCOMPARE(got.IndexDefs[0].Options, int(ixPrimary));
  QCOMPARE(got.IndexDefs[0].PhysicalName, QStringLiteral("PK_PUPIL"));
  // The physical name is the table name followed by the index name, in upper case: Pupil and
  // ByName give PUPILBYNAME. The field list also comes back in upper case, which is why later
  // cases compare with "NAME;CODE".
  QCOMPARE(got.IndexDefs[1].PhysicalName, QStringLiteral("PUPILBYNAME"));
  QCOMPARE(got.IndexDefs[1].Fields, QStringLiteral("NAME;CODE"));
  QCOMPARE(got.IndexDefs[2].Options, int(ixUnique | ixDescending));
}

void tst_DBStructure::restructureKeepsRows_data() {
  // The name of a case also picks the way of copying: an ending of "rows" asks for row by row, any
  // other text leaves that option off. Shrink and memo run both ways because each way must treat
  // the values alike.
  AddModeRows({"longer", "middle", "order", "memo bulk", "memo rows", "shrink rows", "shrink bulk", "fee to integer"});
}

void tst_DBStructure::restructureKeepsRows() {
  QV_TEST_DB(db);
  QFETCH(QString, kind);
  auto c = db->Connect();
  CreatePupils(*c);
  const QStringList before = Rows(*c, QStringLiteral("Pupil"), kAll);

  TDBStructure v2(QStringLiteral("Pupil"));
  TRestructureOptions opt;
  TRestructureReport report;
  // The options keep a pointer to the report, so the report must live until the last restructure
  // that uses them, which is the second one at the end of this test.
  opt.Report = &report;
  v2.AddField(QStringLiteral("Code"), String, 10, true);
  if (kind == u"middle") v2.AddField(QStringLiteral("Class"), String, 2);
  if (kind == u"order") {
    v2.AddField(QStringLiteral("Age"), Smallint);
    v2.AddField(QStringLiteral("Name"), String, 20);
  } else {
    // Name becomes 40 for "longer", 5 for the shrink cases and stays 20 otherwise. At 5 the name
    // "Chong" must survive in full.
    v2.AddField(QStringLiteral("Name"), String, kind == u"longer" ? 40 : kind.startsWith(u"shrink") ? 5 : 20);
    v2.AddField(QStringLiteral("Age"), Smallint);
  }
  v2.AddField(QStringLiteral("Fee"), kind == u"fee to integer" ? Integer : Currency);
  v2.AddField(QStringLiteral("BDate"), Date);
  // As a string of 50 the column still holds each note, the longest being "first note" with 10
  // characters, so the memo cases must report nothing.
  v2.AddField(QStringLiteral("Note"), kind.startsWith(u"memo") ? String : Memo, 50);
  v2.AddIndex(QString(), QStringLiteral("Code"), ixPrimary);
  v2.AddIndex(QStringLiteral("ByName"), QStringLiteral("Name;Code"));
  opt.RowByRow = kind.endsWith(u"rows");

  // The old structure is read from the database and not taken from PupilV1, so the engine works
  // from the indexes and physical names that are really there.
  const TDBStructure old = Loaded(*c, QStringLiteral("Pupil"));
  // Without a difference the restructure would have nothing to prove, and the checks after it
  // could pass on an untouched table.
  QVERIFY(StructureDiffers(v2, old));
  RestructureTable(v2, *c, old, opt);

  QVERIFY(!StructureDiffers(v2, Loaded(*c, QStringLiteral("Pupil"))));
  QCOMPARE(CountRows(*c, QStringLiteral("Pupil")), 3);
  const QStringList after = Rows(*c, QStringLiteral("Pupil"), kAll);
  if (kind.startsWith(u"shrink")) {
    // The one name too long for the new column is left empty and reported; the row stays.
    QCOMPARE(Rows(*c, QStringLiteral("Pupil"), {"Code", "Name", "Age"}),
             QStringList({"P1|Ali|7", "P2|<null>|8", "P3|Chong|0"}));
    QCOMPARE(report.Count, 1);
    QCOMPARE(report.Lines.size(), 1);
    QVERIFY2(report.Lines[0].contains(QStringLiteral("Siti binti")) && report.Lines[0].contains(QStringLiteral("P2")),
             qPrintable(report.Lines[0]));
    // The log keeps the row key and the full old value, so the name dropped from P2 can still be
    // looked up after the column was emptied.
    QCOMPARE(LogRows(*c, {"TableName", "ColumnName", "RowKey", "OldValue"}),
             QStringList({"Pupil|NAME|P2|Siti binti Ahmad"}));
  } else if (kind == u"fee to integer") {
    // 12.5 cannot be an integer: the new column holds it rounded, and the report says so.
    QCOMPARE(Rows(*c, QStringLiteral("Pupil"), {"Code", "Fee"}), QStringList({"P1|13", "P2|0", "P3|0"}));
    // One entry and not three: the fees of P2 and P3 are 0, which an integer holds exactly, so
    // they are no loss.
    QCOMPARE(report.Count, 1);
    QCOMPARE(LogRows(*c, {"RowKey", "OldValue", "Problem"}),
             QStringList({"P1|12.5|rounded to 13"}));
  } else {
    QCOMPARE(after, before);
    QVERIFY2(report.Lines.isEmpty(), qPrintable(report.Lines.join(u'\n')));
  }
  // A column the old table did not have stays null in the three old rows.
  if (kind == u"middle") QCOMPARE(Rows(*c, QStringLiteral("Pupil"), {"Class"}), QStringList({"<null>", "<null>", "<null>"}));
  // The key came back with the table, and the copy stays, marked complete.
  QVERIFY_THROWS_EXCEPTION(EDatabaseError, c->ExecuteNonQuery(QStringLiteral("INSERT INTO Pupil (Code) VALUES ('P1')")));
  // Complete means that the copy is finished and no longer needed for recovery;
  // interruptedRestructureIsRecovered shows the Pending state that makes the next start take the
  // work up again.
  QCOMPARE(BackupState(*c, QStringLiteral("Pupil")), TBackupState::Complete);
  QCOMPARE(CountRows(*c, QStringLiteral("bk_Pupil")), 3);

  // A second restructure replaces the complete copy of the first.
  TDBStructure v3 = Loaded(*c, QStringLiteral("Pupil"));
  v3.AddField(QStringLiteral("Extra"), Integer);
  // The second definition asks for no key and no index; the rows must come through all the same.
  v3.IndexDefs.clear();
  RestructureTable(v3, *c, Loaded(*c, QStringLiteral("Pupil")), opt);
  QCOMPARE(CountRows(*c, QStringLiteral("Pupil")), 3);
  // Three rows and not six show that the old copy was replaced and not added to.
  QCOMPARE(CountRows(*c, QStringLiteral("bk_Pupil")), 3);
}

// One case fails because of the data, the other because of an error raised between two steps. Both
// must end with the old table in place.
void tst_DBStructure::failingRestructureLeavesTableAsItWas_data() { AddModeRows({"value too long", "failure after create"}); }

void tst_DBStructure::failingRestructureLeavesTableAsItWas() {
  QV_TEST_DB(db);
  QFETCH(QString, kind);
  auto c = db->Connect();
  CreatePupils(*c);
  const QStringList before = Rows(*c, QStringLiteral("Pupil"), kAll);
  const TDBStructure old = Loaded(*c, QStringLiteral("Pupil"));

  TDBStructure v2 = PupilV1();
  TRestructureOptions opt;
  if (kind == u"value too long") {
    v2.FieldDefs[0].Size = 1;  // the key "P1" does not fit, and a key may not be left empty
  } else {
    v2.FieldDefs[1].Size = 30;
    // The new table bears the same name as the old one, so at "created" the old one is already
    // gone. The engine has to bring it back, not merely stop.
    opt.StepHook = [](const QString& step) {
      if (step == u"created") throw EDatabaseError(QStringLiteral("disk full"));
    };
  }
  try {
    RestructureTable(v2, *c, old, opt);
    QFAIL("the restructure should fail");
  } catch (const EDatabaseError& e) {
    // The message must name the table first; the part checked next tells the user that the data is
    // unchanged.
    QVERIFY2(e.Message().startsWith(QStringLiteral("Unable to Restructure Table : Pupil\n\n")), qPrintable(e.Message()));
    QVERIFY2(e.Message().contains(QStringLiteral("left as it was")), qPrintable(e.Message()));
  }
  // The old structure, every row, the key and the index; no copy left behind.
  const TDBStructure now = Loaded(*c, QStringLiteral("Pupil"));
  QVERIFY(!StructureDiffers(old, now));
  // StructureDiffers looks at the fields only, so a lost index would go unnoticed without this
  // count.
  QCOMPARE(now.IndexDefs.size(), old.IndexDefs.size());
  QCOMPARE(Rows(*c, QStringLiteral("Pupil"), kAll), before);
  QVERIFY_THROWS_EXCEPTION(EDatabaseError, c->ExecuteNonQuery(QStringLiteral("INSERT INTO Pupil (Code) VALUES ('P1')")));
  QVERIFY(!TableExists(*c, QStringLiteral("bk_Pupil")));
}

void tst_DBStructure::interruptedRestructureIsRecovered_data() {
  // Each name is a step that the engine reports to the step hook. Renaming a step in the engine
  // without changing it here makes the hook never fire, and the check on "crashed" then fails.
  AddModeRows({"backup", "dropped", "table", "created", "copied"});
}

void tst_DBStructure::interruptedRestructureIsRecovered() {
  QV_TEST_DB(db);
  QFETCH(QString, kind);
  auto c = db->Connect();
  qvtest::DbUiRecorder ui(true);
  CreatePupils(*c);
  const QStringList before = Rows(*c, QStringLiteral("Pupil"), kAll);

  // Makes a fresh list for each run, as two separate program starts would. The longer Name, 40
  // instead of 20, is what makes the restructure necessary.
  auto schemaV2 = [] {
    TDBTableList l;
    TDBStructure& d = l.Add(QStringLiteral("Pupil"));
    d = PupilV1();
    d.FieldDefs[1].Size = 40;
    return l;
  };
  // The program dies in the middle of the restructure.
  struct Crash {};
  TDBTableList first = schemaV2();
  TUpgradeOptions opt;
  opt.StepHook = [&kind](const QString& table, const QString& step) {
    // Crash is not an EDatabaseError, so it does not take the path that puts the old table back,
    // which the previous test covers. The database stays half changed.
    if (table == u"Pupil" && step == kind) throw Crash{};
  };
  bool crashed = false;
  try {
    UpdateDatabaseStructure(*c, first, false, opt);
  } catch (const Crash&) {
    crashed = true;
  }
  QVERIFY(crashed);
  // Pending is the mark by which the next start knows that a restructure was not finished.
  QCOMPARE(BackupState(*c, QStringLiteral("Pupil")), TBackupState::Pending);
  // At this step the rows exist only in the backup copy, which must therefore not be thrown away
  // or made anew from a missing table.
  if (kind == u"dropped") QVERIFY(!TableExists(*c, QStringLiteral("Pupil")));

  // The next start finishes the job: every row is back, in the new structure.
  c->Disconnect();
  // The second run gets a new connection, so it has to work from what the first one left in the
  // database and not from anything kept in the session.
  c->Connect();
  TDBTableList second = schemaV2();
  UpdateDatabaseStructure(*c, second, false);
  QCOMPARE(Rows(*c, QStringLiteral("Pupil"), kAll), before);
  QCOMPARE(Loaded(*c, QStringLiteral("Pupil")).FieldDefs[1].Size, 40);
  QVERIFY(!StructureDiffers(*second.Find(QStringLiteral("Pupil")), Loaded(*c, QStringLiteral("Pupil"))));
  QCOMPARE(BackupState(*c, QStringLiteral("Pupil")), TBackupState::Complete);
  QVERIFY(MissingIndexes(*second.Find(QStringLiteral("Pupil")), Loaded(*c, QStringLiteral("Pupil"))).empty());
  QVERIFY2(ui.errors.isEmpty(), qPrintable(ui.All()));
}

void tst_DBStructure::killedRestructureIsRecovered_data() {
  // The second word gives the way of copying: "copying rows" stops during a row by row copy. The
  // "dbbackup" step belongs to the backup of the whole database, before any table is touched.
  AddModeRows({"dbbackup", "backup", "dropped", "table", "created", "copying bulk", "copying rows", "copied"});
}

// A second program upgrades the database and is killed (SIGKILL) at one step of the restructure;
// this process then opens the database as the next start would and finds every row and index.
void tst_DBStructure::killedRestructureIsRecovered() {
#ifndef QV_RESTRUCTURE_HELPER
  // The build defines the macro when the helper program is there; without it the test is reported
  // as skipped, not as passed.
  QSKIP("the restructure helper program is not built");
#else
  QV_TEST_DB(db);
  QFETCH(QString, kind);
  // "copying rows" gives the step "copying" and the copy "rows"; a case of one word such as
  // "dropped" gives that word and "bulk".
  const QString step = kind.section(u' ', 0, 0);
  const QString copy = kind.endsWith(u"rows") ? QStringLiteral("rows") : QStringLiteral("bulk");
  QStringList before;
  {
    // The connection lives only in this block, so it is closed before the second program opens the
    // database. The expected rows are declared outside because they are needed after it.
    auto c = db->Connect();
    CreateTableFromStructure(killtest::PupilBefore(), *c);
    // One transaction holds the 300 inserts, and they must be committed before the block ends for
    // the other program to see them.
    TransactionGuard guard(*c);
    // Codes are padded to three digits, P001 to P300, so that ordering them as text follows the
    // numbers. Every third note is null: for i = 3 the remainder is 0 and no note is stored. The
    // fees are quarters, 0.25 up to 75.
    for (int i = 1; i <= 300; ++i)
      c->ExecuteNonQuery(QStringLiteral("INSERT INTO Pupil (Code, Name, Age, Fee, BDate, Note) VALUES (?, ?, ?, ?, ?, ?)"),
                         {QStringLiteral("P%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("Pupil number %1").arg(i), i % 12,
                          i * 0.25, QDate(2015, 1, 1).addDays(i), i % 3 ? QVariant(QStringLiteral("note %1").arg(i)) : QVariant()});
    guard.Commit();
    before = Rows(*c, QStringLiteral("Pupil"), kAll);
    StampDatabaseStructure(*c, QStringLiteral("2.1.0"));
  }
  QProcess child;
  child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  // The helper is expected in the folder of the test program. It receives the database to open,
  // the step to die at and the way of copying.
  child.start(QCoreApplication::applicationDirPath() + QStringLiteral("/" QV_RESTRUCTURE_HELPER), {db->ConnectionString(), step, copy});
  // Waits at most 300000 ms, which is five minutes, so a hanging helper fails the test and does
  // not block the run for good.
  QVERIFY(child.waitForFinished(300000));
  QCOMPARE(child.exitStatus(), QProcess::CrashExit);  // it died at the step

  auto c = db->Connect();
  qvtest::DbUiRecorder ui(true);
  // The backup of the whole database comes before the stamp is changed, as
  // failedBackupStopsTheUpgrade shows, so a kill during it need not leave the upgrading mark.
  if (step != u"dbbackup") {
    // Half upgraded: the program it was upgraded from keeps out.
    QVERIFY(ReadStructureStamp(*c).Upgrading);
    QVERIFY_THROWS_EXCEPTION(EStructureNewer, CheckStructureNotNewer(*c, QStringLiteral("2.1.0")));
  }
  TDBTableList schema = killtest::SchemaAfter();
  UpdateDatabaseStructure(*c, schema, false);
  // This is a reference into the schema list, which must outlive the checks below.
  const TDBStructure& want = *schema.Find(QStringLiteral("Pupil"));
  const TDBStructure got = Loaded(*c, QStringLiteral("Pupil"));
  QVERIFY(!StructureDiffers(want, got));
  QVERIFY(MissingIndexes(want, got).empty());
  QCOMPARE(got.IndexDefs.size(), std::size_t(3));
  QCOMPARE(Rows(*c, QStringLiteral("Pupil"), kAll), before);
  QVERIFY_THROWS_EXCEPTION(EDatabaseError, c->ExecuteNonQuery(QStringLiteral("INSERT INTO Pupil (Code) VALUES ('P001')")));
  QCOMPARE(BackupState(*c, QStringLiteral("Pupil")), TBackupState::Complete);
  // The copy too must hold the 300 original rows, whatever step the first program died at; a copy
  // made from a half filled table would show here.
  QCOMPARE(Rows(*c, QStringLiteral("bk_Pupil"), kAll), before);
  // The mark goes away and the program version is stamped only when the upgrade has run to its
  // end.
  QVERIFY(!ReadStructureStamp(*c).Upgrading);
  QCOMPARE(DatabaseStructureVersion(*c), ProgramFileVersion());
  QVERIFY2(ui.errors.isEmpty(), qPrintable(ui.All()));
#endif
}

void tst_DBStructure::refusalTouchesNothing_data() { AddModeRows({"declined", "user logged in"}); }

void tst_DBStructure::refusalTouchesNothing() {
  QV_TEST_DB(db);
  QFETCH(QString, kind);
  auto c = db->Connect();
  CreatePupils(*c);
  TDBStructure other(QStringLiteral("Other"));
  other.AddField(QStringLiteral("Code"), String, 5);
  CreateTableFromStructure(other, *c);
  c->ExecuteNonQuery(QStringLiteral("INSERT INTO Other (Code) VALUES ('abcde')"));
  const QStringList before = Rows(*c, QStringLiteral("Pupil"), kAll);

  QTemporaryDir lockFolder;
  // In the "user logged in" case the question is answered with yes, so the refusal can come only
  // from the held lock. In the "declined" case it comes from the answer.
  qvtest::DbUiRecorder ui(kind == u"user logged in");
  // A logged-in user holds the lock of his file; a crashed program's leftover file is not held.
  QFile joe(lockFolder.filePath(QStringLiteral("JOE.$$$")));
  QVERIFY(joe.open(QIODevice::WriteOnly));
  // The lock belongs to the opened file and not to the process, so another open of the file within
  // this same process also finds it taken. It is held until joe is closed at the end of the test.
  if (kind == u"user logged in") QCOMPARE(::flock(joe.handle(), LOCK_EX | LOCK_NB), 0);
  // Both tables change; the second one comes first in the list, so nothing may happen to either.
  TDBTableList schema;
  TDBStructure& o = schema.Add(QStringLiteral("Other"));
  o.AddField(QStringLiteral("Code"), String, 9);
  TDBStructure& p = schema.Add(QStringLiteral("Pupil"));
  p = PupilV1();
  p.FieldDefs[1].Size = 40;
  TUpgradeOptions opt;
  opt.LockFolder = lockFolder.path();
  QVERIFY_THROWS_EXCEPTION(EUpgradeRefused, UpdateDatabaseStructure(*c, schema, false, opt));
  // One question is expected in both cases, so the user is asked even when somebody else is logged
  // in.
  QCOMPARE(ui.confirms.size(), 1);
  if (kind == u"user logged in") {
    QCOMPARE(ui.infos.size(), 1);
    QVERIFY(ui.infos[0].startsWith(QStringLiteral("More than one users is connected to the database !")));
  }
  // The sizes are still 5 and 20, not the 9 and 40 asked for.
  QCOMPARE(Loaded(*c, QStringLiteral("Other")).FieldDefs[0].Size, 5);
  QCOMPARE(Loaded(*c, QStringLiteral("Pupil")).FieldDefs[1].Size, 20);
  QCOMPARE(Rows(*c, QStringLiteral("Pupil"), kAll), before);
  QVERIFY(!TableExists(*c, QStringLiteral("Company")));  // not even the missing tables were made
  QVERIFY(!TableExists(*c, QStringLiteral("bk_Other")) && !TableExists(*c, QStringLiteral("bk_Pupil")));
}

void tst_DBStructure::missingIndexesAreMade_data() { AddModeRows({"index dropped", "index changed", "key missing"}); }

// Covers three faults the engine must repair without rebuilding the table: an index that is gone,
// one with the right name on the wrong column, and a missing key.
void tst_DBStructure::missingIndexesAreMade() {
  QV_TEST_DB(db);
  QFETCH(QString, kind);
  auto c = db->Connect();
  qvtest::DbUiRecorder ui(true);
  TDBStructure pupil = PupilV1();
  // The first definition is the key, because PupilV1 adds it first.
  if (kind == u"key missing") pupil.IndexDefs.erase(pupil.IndexDefs.begin());
  CreatePupils(*c);
  if (kind == u"key missing") {
    c->ExecuteNonQuery(QStringLiteral("DROP TABLE Pupil"));
    CreateTableFromStructure(pupil, *c);
    // This row is needed at the end, where a second P1 must be refused by the new key.
    c->ExecuteNonQuery(QStringLiteral("INSERT INTO Pupil (Code, Name) VALUES ('P1', 'Ali')"));
  } else if (kind == u"index dropped") {
    c->ExecuteNonQuery(QStringLiteral("DROP INDEX PupilBYNAME"));
  } else {
    c->ExecuteNonQuery(QStringLiteral("DROP INDEX PupilBYNAME"));
    // The name is right but the column is Age, so a check by name alone would miss it.
    c->ExecuteNonQuery(QStringLiteral("CREATE INDEX PupilBYNAME ON Pupil (Age)"));
  }
  const TDBStructure before = Loaded(*c, QStringLiteral("Pupil"));
  QVERIFY(!StructureDiffers(PupilV1(), before));  // the fields alone do not tell
  QCOMPARE(MissingIndexes(PupilV1(), before).size(), std::size_t(1));

  TDBTableList schema;
  schema.Add(QStringLiteral("Pupil")) = PupilV1();
  UpdateDatabaseStructure(*c, schema, false);
  const TDBStructure after = Loaded(*c, QStringLiteral("Pupil"));
  QVERIFY(MissingIndexes(PupilV1(), after).empty());
  // Two and not three: the wrong index is replaced, not left beside the right one.
  QCOMPARE(after.IndexDefs.size(), std::size_t(2));
  QCOMPARE(after.PrimaryKey()->Fields, QStringLiteral("CODE"));
  for (const TIndexDef& ix : after.IndexDefs)
    if (!ix.IsPrimary()) QCOMPARE(ix.Fields, QStringLiteral("NAME;CODE"));
  QVERIFY(!TableExists(*c, QStringLiteral("bk_Pupil")));  // no restructure was needed
  QVERIFY_THROWS_EXCEPTION(EDatabaseError, c->ExecuteNonQuery(QStringLiteral("INSERT INTO Pupil (Code) VALUES ('P1')")));
  // Making an index moves no rows, so the user is expected to see neither a question nor an error.
  QVERIFY2(ui.confirms.isEmpty() && ui.errors.isEmpty(), qPrintable(ui.All()));
}

void tst_DBStructure::failedUpgradeKeepsOlderProgramsOut() {
  QV_TEST_DB(db);
  auto c = db->Connect();
  qvtest::DbUiRecorder ui(true);
  CreatePupils(*c);
  TDBStructure other(QStringLiteral("Other"));
  other.AddField(QStringLiteral("Code"), String, 5);
  CreateTableFromStructure(other, *c);
  StampDatabaseStructure(*c, QStringLiteral("2.1.0"));
  // The order in the list matters: Pupil must be finished before Other fails, or there would be no
  // half upgraded database to look at.
  auto schema = [] {
    TDBTableList l;
    TDBStructure& p = l.Add(QStringLiteral("Pupil"));
    p = PupilV1();
    p.FieldDefs[1].Size = 40;
    l.Add(QStringLiteral("Other")).AddField(QStringLiteral("Code"), String, 9);
    return l;
  };
  // Pupil is restructured, then Other fails: the run stops half way.
  TDBTableList first = schema();
  TUpgradeOptions opt;
  opt.StepHook = [](const QString& table, const QString& step) {
    if (table == u"Other" && step == u"created") throw EDatabaseError(QStringLiteral("disk full"));
  };
  QVERIFY_THROWS_EXCEPTION(EDatabaseError, UpdateDatabaseStructure(*c, first, false, opt));
  // A table that was finished before the failure keeps its new structure; the failure does not
  // undo it.
  QCOMPARE(Loaded(*c, QStringLiteral("Pupil")).FieldDefs[1].Size, 40);
  // The database no longer says it holds the old structure: the program it was upgraded from,
  // and any older one, refuse it; this version may take the upgrade up again.
  QVERIFY(DatabaseStructureVersion(*c) != QStringLiteral("2.1.0"));
  // During an upgrade the stamp holds both ends: Version is the version being upgraded to and From
  // the one it started with.
  const TStructureStamp stamp = ReadStructureStamp(*c);
  QVERIFY(stamp.Upgrading);
  QCOMPARE(stamp.Version, ProgramFileVersion());
  QCOMPARE(stamp.From, QStringLiteral("2.1.0"));
  QVERIFY_THROWS_EXCEPTION(EStructureNewer, CheckStructureNotNewer(*c, QStringLiteral("2.1.0")));
  // Nothing may be thrown here. If this version were refused as well, no program could finish the
  // upgrade.
  CheckStructureNotNewer(*c, ProgramFileVersion());

  // The next run finishes, and only then the new version is stamped.
  TDBTableList second = schema();
  UpdateDatabaseStructure(*c, second, false);
  QCOMPARE(Loaded(*c, QStringLiteral("Other")).FieldDefs[0].Size, 9);
  QVERIFY(!ReadStructureStamp(*c).Upgrading);
  QCOMPARE(DatabaseStructureVersion(*c), ProgramFileVersion());
  QVERIFY_THROWS_EXCEPTION(EStructureNewer, CheckStructureNotNewer(*c, QStringLiteral("2.1.0")));
}

void tst_DBStructure::rebuildIndexes() {
  QV_TEST_DB(db);
  auto c = db->Connect();
  qvtest::DbUiRecorder ui;
  CreatePupils(*c);
  // The two indexes must be rebuilt without a message, and the key must still refuse a second P1
  // afterwards.
  QVERIFY(RebuildTableIndexes(PupilV1(), *c));
  QVERIFY2(ui.infos.isEmpty(), qPrintable(ui.All()));
  QCOMPARE(Loaded(*c, QStringLiteral("Pupil")).IndexDefs.size(), std::size_t(2));
  QVERIFY_THROWS_EXCEPTION(EDatabaseError, c->ExecuteNonQuery(QStringLiteral("INSERT INTO Pupil (Code) VALUES ('P1')")));

  // An index the table cannot have: its drop is reported, its re-creation fails, the rest is rebuilt.
  TDBStructure bad = PupilV1();
  bad.AddIndex(QStringLiteral("ByNothing"), QStringLiteral("NoSuchField"));
  QVERIFY(!RebuildTableIndexes(bad, *c));
  // The additional index was never created, so its drop is the one statement reported. The call
  // returns false, yet the two good indexes must be there at the end.
  QCOMPARE(ui.infos.size(), 1);
  QVERIFY(ui.infos[0].startsWith(QStringLiteral("Error statement! \nDROP INDEX PupilBYNOTHING")));
  QCOMPARE(Loaded(*c, QStringLiteral("Pupil")).IndexDefs.size(), std::size_t(2));
}

void tst_DBStructure::compactComparesValues() {
  QV_TEST_DB(db);
  auto c = db->Connect();
  // The user answers no at first; the answer is turned to yes near the end, so both outcomes are
  // seen with the same copy.
  qvtest::DbUiRecorder ui(false);
  CreatePupils(*c);
  TDBStructure v2 = PupilV1();
  v2.FieldDefs[1].Size = 40;
  RestructureTable(v2, *c, Loaded(*c, QStringLiteral("Pupil")));
  const QStringList before = Rows(*c, QStringLiteral("Pupil"), kAll);
  c->ExecuteNonQuery(QStringLiteral("DELETE FROM Pupil WHERE Code = 'P3'"));

  // The live table lost a row the copy still has: kept, and said so, without asking.
  QCOMPARE(CompactDatabase(*c, {QStringLiteral("Pupil"), QStringLiteral("Other")}), QStringList());
  QCOMPARE(ui.confirms.size(), 0);
  QCOMPARE(ui.infos.size(), 1);
  QVERIFY(TableExists(*c, QStringLiteral("bk_Pupil")));

  // As many rows again, but not the same values: still kept.
  c->ExecuteNonQuery(QStringLiteral("INSERT INTO Pupil (Code) VALUES ('P9')"));
  // P9 has taken the place of P3, so both tables have three rows. A comparison by count would call
  // the copy droppable.
  QCOMPARE(ListBackupTables(*c, {QStringLiteral("Pupil")}).front().Droppable, false);
  // A value changed in one column of one row is enough.
  c->ExecuteNonQuery(QStringLiteral("INSERT INTO Pupil (Code, Name) VALUES ('P3', 'Chong')"));
  c->ExecuteNonQuery(QStringLiteral("UPDATE Pupil SET Note = 'changed' WHERE Code = 'P2'"));
  QCOMPARE(ListBackupTables(*c, {QStringLiteral("Pupil")}).front().Droppable, false);
  c->ExecuteNonQuery(QStringLiteral("UPDATE Pupil SET Note = 'second' WHERE Code = 'P2'"));
  // P9 is left out of the comparison because it was not there before. It also stays in the table,
  // which shows that additional live rows do not stop the copy from being dropped.
  QCOMPARE(Rows(*c, QStringLiteral("Pupil WHERE Code <> 'P9'"), kAll), before);

  // Every value of the copy is in the table again: it may go, but only once the user agrees.
  QCOMPARE(ListBackupTables(*c, {QStringLiteral("Pupil")}).front().Droppable, true);
  QCOMPARE(CompactDatabase(*c, {QStringLiteral("Pupil")}), QStringList());
  // The question was asked once and answered no, so the copy is still there.
  QCOMPARE(ui.confirms.size(), 1);
  QVERIFY(TableExists(*c, QStringLiteral("bk_Pupil")));
  ui.answer = true;
  QCOMPARE(CompactDatabase(*c, {QStringLiteral("Pupil")}), QStringList({"bk_Pupil"}));
  QVERIFY(!TableExists(*c, QStringLiteral("bk_Pupil")));
}

void tst_DBStructure::upgradeThenCompactKeepsEveryValue() {
  QV_TEST_DB(db);
  QFETCH(QString, kind);
  auto c = db->Connect();
  qvtest::DbUiRecorder ui(true);
  CreatePupils(*c);
  // 60 characters are more than the 50 the note column will have, so this note cannot be carried
  // over.
  const QString longNote = QString(60, u'x');
  c->ExecuteNonQuery(QStringLiteral("INSERT INTO Pupil (Code, Name, Fee, Note) VALUES ('P4', 'Devi', 0.75, ?)"), {longNote});
  const QStringList before = Rows(*c, QStringLiteral("Pupil"), kAll);
  StampDatabaseStructure(*c, QStringLiteral("2.1.0"));

  // The new program: a shorter name, the fee in whole ringgit, the note as text.
  TDBTableList schema;
  TDBStructure& p = schema.Add(QStringLiteral("Pupil"));
  p = PupilV1();
  // Three changes that each lose something: Name of 5 loses the 16 characters of P2, an integer
  // Fee changes 12.5 and 0.75, and a note of 50 loses the 60 characters of P4.
  p.FieldDefs[1].Size = 5;
  p.FieldDefs[3].DataType = Integer;
  p.FieldDefs[5] = TFieldDef{QStringLiteral("NOTE"), String, 50, false};
  TUpgradeOptions opt;
  opt.RowByRow = kind == u"rows";
  UpdateDatabaseStructure(*c, schema, false, opt);

  // What fits is carried over, memo text included.
  QCOMPARE(Rows(*c, QStringLiteral("Pupil"), {"Code", "Name", "Note"}),
           QStringList({"P1|Ali|first note", "P2|<null>|second", "P3|Chong|<null>", "P4|Devi|<null>"}));
  // What does not is listed, once, in one message, and kept in a table beside the copy.
  QCOMPARE(ui.infos.size(), 1);
  QVERIFY2(ui.infos[0].contains(QStringLiteral("RestructureLog")), qPrintable(ui.All()));
  // The four expected losses are looked up one by one, so the order of the log does not matter
  // here.
  const QStringList logged = LogRows(*c, {"RowKey", "ColumnName"});
  QVERIFY2(logged.contains(QStringLiteral("P2|NAME")) && logged.contains(QStringLiteral("P4|NOTE")) &&
               logged.contains(QStringLiteral("P1|FEE")) && logged.contains(QStringLiteral("P4|FEE")),
           qPrintable(logged.join(u' ')));
  // The copy holds the values as they were before the conversion, including those the new columns
  // could not take.
  QCOMPARE(Rows(*c, QStringLiteral("bk_Pupil"), kAll), before);
  // The whole database was backed up beside itself first, under a name that says why.
  const QStringList backups =
      QDir(db->Folder()).entryList({QStringLiteral("*.before-upgrade-to-") + ProgramFileVersion() + QStringLiteral(".*.fbk")});
  // Exactly one file: the backup is made once for the upgrade and not once for each table.
  QCOMPARE(backups.size(), 1);

  // Compact keeps the copy: its values are not all in the table.
  QCOMPARE(CompactDatabase(*c, {QStringLiteral("Pupil")}), QStringList());
  QVERIFY(TableExists(*c, QStringLiteral("bk_Pupil")));
  QCOMPARE(Rows(*c, QStringLiteral("bk_Pupil"), kAll), before);
  QVERIFY(ui.confirms.size() == 1);  // the upgrade's warning only
}

void tst_DBStructure::failedBackupStopsTheUpgrade() {
  QV_TEST_DB(db);
  auto c = db->Connect();
  qvtest::DbUiRecorder ui(true);
  CreatePupils(*c);
  StampDatabaseStructure(*c, QStringLiteral("2.1.0"));
  const QStringList before = Rows(*c, QStringLiteral("Pupil"), kAll);
  TDBTableList schema;
  TDBStructure& p = schema.Add(QStringLiteral("Pupil"));
  p = PupilV1();
  p.FieldDefs[1].Size = 40;
  TUpgradeOptions opt;
  // The folder does not exist, so the backup cannot be written and the upgrade has to stop there.
  opt.BackupFolder = db->Folder() + QStringLiteral("/no/such/folder");
  try {
    UpdateDatabaseStructure(*c, schema, false, opt);
    QFAIL("the upgrade should stop");
  } catch (const EQuorvelError& e) {
    QVERIFY2(e.Message().contains(QStringLiteral("could not be backed up")), qPrintable(e.Message()));
  }
  // The backup has to come before every change: the table, its rows, the missing tables and the
  // stamp are all as before, and no upgrading mark is left that would keep the old program out.
  QCOMPARE(Loaded(*c, QStringLiteral("Pupil")).FieldDefs[1].Size, 20);
  QCOMPARE(Rows(*c, QStringLiteral("Pupil"), kAll), before);
  QVERIFY(!TableExists(*c, QStringLiteral("bk_Pupil")));
  QVERIFY(!TableExists(*c, QStringLiteral("Company")));
  QCOMPARE(ReadStructureStamp(*c).Version, QStringLiteral("2.1.0"));
  QVERIFY(!ReadStructureStamp(*c).Upgrading);
}

void tst_DBStructure::rebuildEverySchoolTable() {
  QV_TEST_DB(db);
  auto c = db->Connect();
  qvtest::DbUiRecorder ui(true);
  TDBTableList schema;
  DefineProgramTables(schema);
  // Starts from an empty database, so this call creates the program's tables.
  UpdateDatabaseStructure(*c, schema, true);
  c->ExecuteNonQuery(QStringLiteral("INSERT INTO Subject (Code, Description) VALUES ('BM', 'Bahasa Melayu')"));
  // A backup table left by an upgrade, and one whose table has lost rows since.
  TDBStructure subject = *schema.Find(QStringLiteral("Subject"));
  TDBStructure wider = subject;
  wider.FieldDefs[1].Size = 40;
  // Widening the second field to 40 is done just to leave a bk_Subject copy whose values are all
  // still in the table.
  RestructureTable(wider, *c, Loaded(*c, QStringLiteral("Subject")));
  TDBStructure race = *schema.Find(QStringLiteral("Race"));
  c->ExecuteNonQuery(QStringLiteral("INSERT INTO Race (Code) VALUES ('M')"));
  TDBStructure raceWider = race;
  raceWider.FieldDefs[1].Size = 40;
  RestructureTable(raceWider, *c, Loaded(*c, QStringLiteral("Race")));
  // The copy still has the row 'M' that the table has now lost, so bk_Race must survive the
  // cleaning up.
  c->ExecuteNonQuery(QStringLiteral("DELETE FROM Race"));

  // The empty list means every table, and the last argument asks for the droppable backup copies
  // to be removed as well.
  const TReIndexResult all = RebuildIndexes(*c, schema, {}, true);
  // This is the number of tables the program defines; adding or removing one in
  // DefineProgramTables means changing it here.
  QCOMPARE(all.Rebuilt.size(), 160);
  QVERIFY(all.AllRebuilt());
  QCOMPARE(all.DroppedBackups, QStringList({"bk_Subject"}));
  QVERIFY(TableExists(*c, QStringLiteral("bk_Race")));
  QVERIFY(ui.infos.contains(QStringLiteral("Rebuild Index Completed.")));
  QVERIFY2(ui.errors.isEmpty(), qPrintable(ui.All()));
  TDBTableList after;
  after.LoadFromDatabase(*c);
  // Compares the number of indexes table by table, so one that was dropped and not made again is
  // found wherever it is.
  for (int i = 0; i < schema.Count(); ++i)
    QCOMPARE(after.Find(schema.Items(i).TableName)->IndexDefs.size(), schema.Items(i).IndexDefs.size());

  // One table chosen, one that cannot be rebuilt.
  ui.infos.clear();
  TDBTableList two;
  // The list takes ownership of what is added, so it gets a copy and the schema keeps its own
  // Student.
  two.Add(std::make_unique<TDBStructure>(*schema.Find(QStringLiteral("Student"))));
  TDBStructure& broken = two.Add(QStringLiteral("Teacher"));
  broken = *schema.Find(QStringLiteral("Teacher"));
  broken.AddIndex(QStringLiteral("Bad"), QStringLiteral("NoSuchField"));
  // "teacher" must match Teacher whatever the case. Student is in the list but was not chosen, so
  // it must not show up among the rebuilt tables.
  const TReIndexResult some = RebuildIndexes(*c, two, {QStringLiteral("teacher")}, false);
  QCOMPARE(some.Rebuilt, QStringList());
  // One index that cannot be made is enough to count the whole table as failed, even if its other
  // indexes were rebuilt.
  QCOMPARE(some.Failed, QStringList({"Teacher"}));
  QVERIFY(ui.errors.contains(QStringLiteral("Unable To Rebuild Teacher Index File !")));
  QCOMPARE(ui.infos.last(), QStringLiteral("Some Of The Index Not Build !"));
}

// Makes the class known to the common test runner. The moc file is included after it because the
// Q_OBJECT class is declared in this source file and not in a header.
QV_REGISTER_TEST(tst_DBStructure)
#include "tst_DBStructure.moc"
