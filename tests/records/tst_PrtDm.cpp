// The parent data module on a real database: the IC rules of an insert, the name check, the
// where-used check before a delete, and the IC change and merge (one transaction, the new number
// checked like an insert).
#include <QSqlQuery>
#include <QTest>
#include <optional>

#include "framework/SysMems.h"
#include "framework/kvMainDm.h"
#include "framework/kvSchema.h"
#include "platform/settings/SettingsStore.h"
#include "records/kdPrtDm.h"
#include "tests/support/FbTestDb.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/TestRegistry.h"

namespace {
void CreateTables(DbConnection& db, const QStringList& tables) {
  for (const QString& t : tables) db.ExecuteNonQuery(MakeTableDef(*FindSchemaTable(t))->CreateTableSQL());
}
QStringList Refs(DbConnection& db, const QString& code) {
  QSqlQuery q = db.Execute("SELECT FIcNo, MIcNo, GIcNo FROM Student WHERE Code = ?", {code});
  if (!q.next()) return {};
  return {q.value(0).toString(), q.value(1).toString(), q.value(2).toString()};
}
}  // namespace

class tst_PrtDm : public QObject {
  Q_OBJECT
  std::unique_ptr<qvtest::FbTestDb> dbFile_;
  std::unique_ptr<TSysMem> mem_;
  std::unique_ptr<TdmMain> main_;
  std::optional<qvtest::MessageRecorder> msgs_;

  DbConnection& db() { return *main_->db; }

  // The main data module on the database, with the tables and rows of the cases.
  void Open(qvtest::FbTestDb& file) {
    main_.reset();
    main_ = std::make_unique<TdmMain>();
    file.Configure(*main_->db);
    main_->db->Connect();
    CreateTables(db(), {"Parent", "Student", "SysConfig", "Race", "Religion", "Nation", "Relation", "PStatus",
                        "Class", "Occup", "State", "Country"});
    db().ExecuteNonQuery("INSERT INTO Parent (IcNo, Name, Relation) VALUES ('700101015555', 'Abu bin Bakar', 'F')");
    db().ExecuteNonQuery("INSERT INTO Parent (IcNo, Name, Relation) VALUES ('A1234567', 'Siti binti Ali', 'M')");
    db().ExecuteNonQuery("INSERT INTO Parent (IcNo, Name, Relation) VALUES ('800202025555', 'Siti Aminah', 'M')");
    db().ExecuteNonQuery("INSERT INTO Parent (IcNo, Name, Relation) VALUES ('LONE1', 'Nobody', 'O')");
    db().ExecuteNonQuery("INSERT INTO Student (Code, Name, Class, SeqNo, GYear, FIcNo, MIcNo, GIcNo) "
                         "VALUES ('S1', 'Ahmad', '1A', 1, 0, '700101015555', 'A1234567', '700101015555')");
    db().ExecuteNonQuery("INSERT INTO Student (Code, Name, Class, SeqNo, GYear, FIcNo, MIcNo, GIcNo) "
                         "VALUES ('S2', 'Aisyah', '2A', 1, 2025, '', 'A1234567', 'A1234567')");
    db().ExecuteNonQuery("INSERT INTO Student (Code, Name, Class, SeqNo, GYear, FIcNo, MIcNo, GIcNo) "
                         "VALUES ('S3', 'Amin', '3A', 1, 2024, '', '800202025555', '')");
  }

 private Q_SLOTS:
  void init() {
    QFile::remove(qv::settings::IniFilePath());
    mem_ = std::make_unique<TSysMem>(nullptr, [](const QString&) { return QDir::tempPath(); });
    SysMem = mem_.get();
    SysMem->Supervisor = true;
    msgs_.emplace();
    dbFile_ = qvtest::FbTestDb::Create(qvtest::FbTestDb::Mode::Embedded);
    QVERIFY2(dbFile_, qPrintable(qvtest::FbTestDb::SkipReason()));
    Open(*dbFile_);
  }

  void cleanup() {
    msgs_.reset();
    main_.reset();
    dbFile_.reset();
    SysMem = nullptr;
    mem_.reset();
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
    TdmPrt dm(db());
    QCOMPARE(dm.tblParent->RecordCount(), 4);
    dm.tblParent->Append();
    // A refusal thrown is what the window's guard shows: kept with the error boxes.
    try {
      dm.tblParent->FieldByName("ICNO").SetValue(ic);
    } catch (const EAbort&) {
    } catch (const EQuorvelError& e) {
      msgs_->errors << e.Message();
    }
    try {
      dm.tblParent->FieldByName("NAME").SetValue(name);
    } catch (const EAbort&) {
    } catch (const EQuorvelError& e) {
      msgs_->errors << e.Message();
    }
    bool posted = true;
    try {
      dm.tblParent->Post();
    } catch (const EAbort&) {
      posted = false;
    } catch (const EQuorvelError& e) {
      msgs_->errors << e.Message();
      posted = false;
    }
    if (message.isEmpty()) {
      QVERIFY(posted);
      QVERIFY(msgs_->errors.isEmpty());
      QCOMPARE(dm.ParentCount(), 5);
    } else {
      QVERIFY(!posted);
      QVERIFY2(msgs_->errors.join('|').contains(message), qPrintable(msgs_->errors.join('|')));
      QCOMPARE(dm.tblParent->State(), DataSetState::Insert);
      QCOMPARE(dm.ParentCount(), 4);
    }
  }

  void editKeepsKeyReadOnly() {
    TdmPrt dm(db());
    QVERIFY(dm.tblParent->Locate("ICNO", "LONE1"));
    dm.tblParent->Edit();
    QVERIFY(dm.tblParent->FieldByName("ICNO").ReadOnly);
    dm.tblParent->FieldByName("NAME").SetValue("Somebody");
    dm.tblParent->Post();
    QVERIFY(msgs_->errors.isEmpty());
    QVERIFY(!dm.tblParent->FieldByName("ICNO").ReadOnly);
    QCOMPARE(dm.tblParent->FieldByName("RELATION").DisplayText(), QStringLiteral("Lain-lain"));
    QVERIFY(dm.tblParent->Locate("ICNO", "700101015555"));
    QCOMPARE(dm.tblParent->FieldByName("RELATION").DisplayText(), QStringLiteral("Bapa"));
    QCOMPARE(dm.sqlStu->RecordCount(), 1);  // S1 as father and guardian: once
  }

  // A parent named by a student (current or former) is not deleted; the findings are listed.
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
    TdmPrt dm(db());
    QVERIFY(dm.tblParent->Locate("ICNO", ic));
    bool deleted = true;
    QString refusal;
    try {
      dm.tblParent->Delete();
    } catch (const EQuorvelError& e) {
      deleted = false;
      refusal = e.Message();
    }
    QCOMPARE(deleted, message.isEmpty());
    QCOMPARE(refusal, message);
    QVERIFY(msgs_->errors.isEmpty());
    QCOMPARE(db().Scalar("SELECT COUNT(*) FROM Parent WHERE IcNo = ?", {ic}).toInt(), deleted ? 0 : 1);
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
    TdmPrt dm(db());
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
    TdmPrt dm(db());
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
    Open(*other);
    {
      TdmPrt dm(db());
      QVERIFY(dm.tblParent->Locate("ICNO", "A1234567"));
      QCOMPARE(dm.ChangeParentIC("800202025555"), TdmPrt::TIcChange::Merged);
      QVERIFY(!db().InTransaction());
    }
    QCOMPARE(Refs(db(), "S2"), QStringList({"", "800202025555", "800202025555"}));
    QCOMPARE(db().Scalar("SELECT COUNT(*) FROM Parent").toInt(), 3);
    main_.reset();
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
    TdmPrt dm(db());
    QVERIFY(dm.tblParent->Locate("ICNO", "LONE1"));
    QString refusal;
    try {
      QCOMPARE(dm.ChangeParentIC(newIc), TdmPrt::TIcChange::Unchanged);
    } catch (const EQuorvelError& e) {
      refusal = e.Message();
    }
    QCOMPARE(refusal, message);
    QVERIFY(msgs_->errors.isEmpty());
    QCOMPARE(db().Scalar("SELECT COUNT(*) FROM Parent WHERE IcNo = 'LONE1'").toInt(), 1);
  }

  // A failure part-way rolls everything back: the parent row is not renamed when a student
  // reference cannot move.
  void changeIcAllOrNothing() {
    db().ExecuteNonQuery("ALTER TABLE Student ADD CONSTRAINT ChkMother CHECK (MIcNo <> 'BROKEN')");
    TdmPrt dm(db());
    QVERIFY(dm.tblParent->Locate("ICNO", "A1234567"));
    QVERIFY_THROWS_EXCEPTION(EQuorvelError, dm.ChangeParentIC("BROKEN"));
    QCOMPARE(db().Scalar("SELECT COUNT(*) FROM Parent WHERE IcNo = 'A1234567'").toInt(), 1);
    QCOMPARE(db().Scalar("SELECT COUNT(*) FROM Parent WHERE IcNo = 'BROKEN'").toInt(), 0);
    QCOMPARE(Refs(db(), "S2"), QStringList({"", "A1234567", "A1234567"}));
    QVERIFY(!db().InTransaction());
  }
};

QV_REGISTER_TEST(tst_PrtDm)
#include "tst_PrtDm.moc"
