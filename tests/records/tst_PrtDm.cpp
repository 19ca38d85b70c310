// The parent data module on a real database: the IC rules of an insert, the name check, the
// where-used check before a delete, and the IC change and merge (one transaction, the new number
// checked like an insert). Refusals are thrown to the caller; no message box is shown.
#include <QSqlQuery>
#include <QTest>
#include <functional>
#include <optional>

#include "framework/kvMainDm.h"
#include "framework/kvSchema.h"
#include "records/kdPrtDm.h"
#include "tests/records/RecordsTestSupport.h"
#include "tests/support/FbTestDb.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/TestRegistry.h"

namespace {
QStringList Refs(DbConnection& db, const QString& code) {
  QSqlQuery q = db.Execute("SELECT FIcNo, MIcNo, GIcNo FROM Student WHERE Code = ?", {code});
  if (!q.next()) return {};
  return {q.value(0).toString(), q.value(1).toString(), q.value(2).toString()};
}

// The parents and students of the cases.
void SeedPrt(DbConnection& db) {
  db.ExecuteNonQuery("DELETE FROM Student");
  db.ExecuteNonQuery("DELETE FROM Parent");
  db.ExecuteNonQuery("INSERT INTO Parent (IcNo, Name, Relation) VALUES ('700101015555', 'Abu bin Bakar', 'F')");
  db.ExecuteNonQuery("INSERT INTO Parent (IcNo, Name, Relation) VALUES ('A1234567', 'Siti binti Ali', 'M')");
  db.ExecuteNonQuery("INSERT INTO Parent (IcNo, Name, Relation) VALUES ('800202025555', 'Siti Aminah', 'M')");
  db.ExecuteNonQuery("INSERT INTO Parent (IcNo, Name, Relation) VALUES ('LONE1', 'Nobody', 'O')");
  db.ExecuteNonQuery("INSERT INTO Student (Code, Name, Class, SeqNo, GYear, FIcNo, MIcNo, GIcNo) "
                     "VALUES ('S1', 'Ahmad', '1A', 1, 0, '700101015555', 'A1234567', '700101015555')");
  db.ExecuteNonQuery("INSERT INTO Student (Code, Name, Class, SeqNo, GYear, FIcNo, MIcNo, GIcNo) "
                     "VALUES ('S2', 'Aisyah', '2A', 1, 2025, '', 'A1234567', 'A1234567')");
  db.ExecuteNonQuery("INSERT INTO Student (Code, Name, Class, SeqNo, GYear, FIcNo, MIcNo, GIcNo) "
                     "VALUES ('S3', 'Amin', '3A', 1, 2024, '', '800202025555', '')");
}

// The message an action throws; empty when it went through.
QString Refusal(const std::function<void()>& action) {
  try {
    action();
  } catch (const EQuorvelError& e) {
    return e.Message();
  }
  return {};
}
}  // namespace

class tst_PrtDm : public QObject {
  Q_OBJECT
  recordstest::School school_;
  std::optional<qvtest::MessageRecorder> msgs_;

  TdmMain& main() { return *school_.main; }
  DbConnection& db() { return *school_.main->db; }

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY2(school_.Create(QStringLiteral("prt.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    main().Session.UserCode = QStringLiteral("ADMIN");
    main().Session.Supervisor = true;
  }

  void init() {
    msgs_.emplace();
    SeedPrt(db());
  }

  void cleanup() {
    // No rule of the module talks to the user: every refusal is thrown.
    QVERIFY2(msgs_->Texts.isEmpty(), qPrintable(msgs_->Texts.join('|')));
    msgs_.reset();
  }

  // Insert: an IC with a blank, a blank IC and a stored IC are refused, a blank name too; a
  // good row posts. In edit the IC is read-only and the blank-space check never runs.
  void insertRules_data() {
    QTest::addColumn<QString>("ic");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::newRow("blank inside") << "7001 01" << "X" << "Invalid string ! Make sure there is no Blank Space within.";
    QTest::newRow("blank") << "" << "X" << "Parent I/C Cannot Be Blank !";
    QTest::newRow("stored") << "LONE1" << "X" << "Parent I/C LONE1 Already Exist !";
    QTest::newRow("no name") << "NEW1" << "" << "Name Cannot Be Blank !";
    QTest::newRow("good") << "NEW1" << "New Parent" << "";
  }
  void insertRules() {
    QFETCH(QString, ic);
    QFETCH(QString, name);
    QFETCH(QString, message);
    TdmPrt dm(main());
    QCOMPARE(dm.tblParent->RecordCount(), 4);
    dm.tblParent->Append();
    // A refused value is refused when it is typed, and the row is not posted.
    QStringList refusals;
    refusals << Refusal([&] { dm.tblParent->FieldByName("ICNO").SetValue(ic); });
    refusals << Refusal([&] { dm.tblParent->FieldByName("NAME").SetValue(name); });
    refusals << Refusal([&] { dm.tblParent->Post(); });
    refusals.removeAll(QString());
    if (message.isEmpty()) {
      QVERIFY2(refusals.isEmpty(), qPrintable(refusals.join('|')));
      QCOMPARE(dm.ParentCount(), 5);
    } else {
      QVERIFY2(refusals.contains(message), qPrintable(refusals.join('|')));
      QCOMPARE(dm.tblParent->State(), DataSetState::Insert);
      QCOMPARE(dm.ParentCount(), 4);
    }
  }

  void editKeepsKeyReadOnly() {
    TdmPrt dm(main());
    QVERIFY(dm.tblParent->Locate("ICNO", "LONE1"));
    dm.tblParent->Edit();
    QVERIFY(dm.tblParent->FieldByName("ICNO").ReadOnly);
    dm.tblParent->FieldByName("NAME").SetValue("Somebody");
    dm.tblParent->Post();
    QVERIFY(!dm.tblParent->FieldByName("ICNO").ReadOnly);
    QCOMPARE(dm.tblParent->FieldByName("RELATION").DisplayText(), QStringLiteral("Lain-lain"));
    QVERIFY(dm.tblParent->Locate("ICNO", "700101015555"));
    QCOMPARE(dm.tblParent->FieldByName("RELATION").DisplayText(), QStringLiteral("Bapa"));
    QCOMPARE(dm.sqlStu->RecordCount(), 1);  // S1 as father and guardian: once
  }

  // The module's shared lookups come from the main data module it is given.
  void lookupsFromMainModule() {
    db().ExecuteNonQuery("INSERT INTO State (Code, Description) VALUES ('01', 'Johor')");
    db().ExecuteNonQuery("UPDATE Parent SET State = '01', EpState = '01' WHERE IcNo = 'LONE1'");
    TdmPrt dm(main());
    QVERIFY(main().tblState->Active());
    QVERIFY(main().sqlParent->Active());
    QVERIFY(dm.tblParent->Locate("ICNO", "LONE1"));
    QCOMPARE(dm.tblParent->FieldByName("StateDesc").AsString(), QStringLiteral("Johor"));
    QCOMPARE(dm.tblParent->FieldByName("EPStateDesc").AsString(), QStringLiteral("Johor"));
    // A save refreshes the main module's parent list.
    dm.tblParent->Append();
    dm.tblParent->FieldByName("ICNO").SetValue("NEW2");
    dm.tblParent->FieldByName("NAME").SetValue("Another");
    dm.tblParent->Post();
    QVERIFY(main().sqlParent->Locate("ICNO", "NEW2"));
    db().ExecuteNonQuery("DELETE FROM State");
  }

  // A parent named by a student (current or former) is not deleted; the findings are listed and
  // the scan reports its progress.
  void deleteWhereUsed_data() {
    QTest::addColumn<QString>("ic");
    QTest::addColumn<QString>("message");
    QTest::newRow("father and guardian") << "700101015555"
                                         << "Cannot Delete 700101015555\nFound In Guardian\nFound In Father";
    QTest::newRow("mother of a former student") << "800202025555" << "Cannot Delete 800202025555\nFound In Mother";
    QTest::newRow("nobody's") << "LONE1" << "";
  }
  void deleteWhereUsed() {
    QFETCH(QString, ic);
    QFETCH(QString, message);
    TdmPrt dm(main());
    int reports = 0;
    dm.OnProgress = [&](int, const QString&) { ++reports; };
    QVERIFY(dm.tblParent->Locate("ICNO", ic));
    QCOMPARE(Refusal([&] { dm.tblParent->Delete(); }), message);
    QVERIFY(reports > 0);
    QCOMPARE(db().Scalar("SELECT COUNT(*) FROM Parent WHERE IcNo = ?", {ic}).toInt(), message.isEmpty() ? 0 : 1);
  }

  // Renaming: a 12-character IC leaves OLDIC alone, an 8-character one is kept in OLDIC; every
  // reference of the children follows.
  void changeIc_data() {
    QTest::addColumn<QString>("oldIc");
    QTest::addColumn<QString>("newIc");
    QTest::addColumn<QString>("oldIcColumn");
    QTest::newRow("12 characters") << "700101015555" << "700101-01-5555" << "";
    QTest::newRow("8 characters") << "A1234567" << "650505055555" << "A1234567";
  }
  void changeIc() {
    QFETCH(QString, oldIc);
    QFETCH(QString, newIc);
    QFETCH(QString, oldIcColumn);
    TdmPrt dm(main());
    QVERIFY(dm.tblParent->Locate("ICNO", oldIc));
    QCOMPARE(dm.ChangeParentIC(newIc), TdmPrt::TIcChange::Renamed);
    QCOMPARE(db().Scalar("SELECT COUNT(*) FROM Parent WHERE IcNo = ?", {oldIc}).toInt(), 0);
    QCOMPARE(db().Scalar("SELECT OldIC FROM Parent WHERE IcNo = ?", {newIc}).toString(), oldIcColumn);
    QCOMPARE(dm.tblParent->FieldByName("ICNO").AsString(), newIc);
    QCOMPARE(db().Scalar("SELECT COUNT(*) FROM Student WHERE FIcNo = ? OR MIcNo = ? OR GIcNo = ?",
                         {oldIc, oldIc, oldIc}).toInt(), 0);
    if (oldIc == "A1234567") {
      QCOMPARE(Refs(db(), "S1"), QStringList({"700101015555", newIc, "700101015555"}));
      QCOMPARE(Refs(db(), "S2"), QStringList({"", newIc, newIc}));
    } else {
      QCOMPARE(Refs(db(), "S1"), QStringList({newIc, "A1234567", newIc}));
    }
  }

  // Merging into a stored IC: the old row goes, the stored one stays, the children follow.
  void mergeIc() {
    TdmPrt dm(main());
    QVERIFY(dm.tblParent->Locate("ICNO", "A1234567"));
    QCOMPARE(dm.ChangeParentIC("800202025555"), TdmPrt::TIcChange::Merged);
    QCOMPARE(db().Scalar("SELECT COUNT(*) FROM Parent").toInt(), 3);
    QCOMPARE(db().Scalar("SELECT Name FROM Parent WHERE IcNo = '800202025555'").toString(), QStringLiteral("Siti Aminah"));
    QCOMPARE(Refs(db(), "S1"), QStringList({"700101015555", "800202025555", "700101015555"}));
    QCOMPARE(Refs(db(), "S2"), QStringList({"", "800202025555", "800202025555"}));
    QCOMPARE(dm.sqlStu->RecordCount(), 3);
  }

  // The merge on the embedded engine and on a database server: one transaction either way.
  void mergeIcBothModes_data() { qvtest::AddDbModes(); }
  void mergeIcBothModes() {
    QV_TEST_DB(other);
    TdmMain main;
    other->Configure(*main.db);
    main.db->Connect();
    for (const char* t : {"Parent", "Student", "SysConfig", "Race", "Religion", "Nation", "Relation", "PStatus",
                          "Class", "Occup", "State", "Country"})
      main.db->ExecuteNonQuery(MakeTableDef(*FindSchemaTable(t))->CreateTableSQL());
    SeedPrt(*main.db);
    {
      TdmPrt dm(main);
      QVERIFY(dm.tblParent->Locate("ICNO", "A1234567"));
      QCOMPARE(dm.ChangeParentIC("800202025555"), TdmPrt::TIcChange::Merged);
      QVERIFY(!main.db->InTransaction());
    }
    QCOMPARE(Refs(*main.db, "S2"), QStringList({"", "800202025555", "800202025555"}));
    QCOMPARE(main.db->Scalar("SELECT COUNT(*) FROM Parent").toInt(), 3);
  }

  // Refused new numbers change nothing: empty or equal silently, a blank inside or a number
  // longer than the column with a message.
  void changeIcRefused_data() {
    QTest::addColumn<QString>("newIc");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty") << "" << "";
    QTest::newRow("same") << "LONE1" << "";
    QTest::newRow("blank inside") << "LONE 2" << "Invalid string ! Make sure there is no Blank Space within.";
    QTest::newRow("only blanks") << "   " << "Parent I/C Cannot Be Blank !";
    QTest::newRow("too long") << QString(26, 'X') << "Parent I/C No. XXXXXXXXXXXXXXXXXXXXXXXXXX is longer than 25 characters !";
  }
  void changeIcRefused() {
    QFETCH(QString, newIc);
    QFETCH(QString, message);
    TdmPrt dm(main());
    QVERIFY(dm.tblParent->Locate("ICNO", "LONE1"));
    std::optional<TdmPrt::TIcChange> result;
    QCOMPARE(Refusal([&] { result = dm.ChangeParentIC(newIc); }), message);
    if (message.isEmpty()) QCOMPARE(result, TdmPrt::TIcChange::Unchanged);
    QCOMPARE(db().Scalar("SELECT COUNT(*) FROM Parent WHERE IcNo = 'LONE1'").toInt(), 1);
  }

  // A failure part-way rolls everything back: the parent row is not renamed when a student
  // reference cannot move.
  void changeIcAllOrNothing() {
    db().ExecuteNonQuery("ALTER TABLE Student ADD CONSTRAINT ChkMother CHECK (MIcNo <> 'BROKEN')");
    {
      TdmPrt dm(main());
      QVERIFY(dm.tblParent->Locate("ICNO", "A1234567"));
      QVERIFY_THROWS_EXCEPTION(EQuorvelError, dm.ChangeParentIC("BROKEN"));
    }
    const int parents = db().Scalar("SELECT COUNT(*) FROM Parent WHERE IcNo = 'A1234567'").toInt();
    const int broken = db().Scalar("SELECT COUNT(*) FROM Parent WHERE IcNo = 'BROKEN'").toInt();
    const QStringList refs = Refs(db(), "S2");
    const bool inTransaction = db().InTransaction();
    db().ExecuteNonQuery("ALTER TABLE Student DROP CONSTRAINT ChkMother");
    QCOMPARE(parents, 1);
    QCOMPARE(broken, 0);
    QCOMPARE(refs, QStringList({"", "A1234567", "A1234567"}));
    QVERIFY(!inTransaction);
  }
};

QV_REGISTER_TEST(tst_PrtDm)
#include "tst_PrtDm.moc"
