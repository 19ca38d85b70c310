// The data of the student fast edits on a real database: Post writes only the rows changed since
// Generate, refuses and names a row someone else changed in the meantime while writing the
// others, writes all or nothing, and needs the window's edit right.
#include <QSqlQuery>
#include <QTest>

#include "framework/kvMainDm.h"
#include "platform/core/Errors.h"
#include "platform/db/Connection.h"
#include "records/StuFieldEditDm.h"
#include "tests/records/RecordsTestSupport.h"
#include "tests/support/TestRegistry.h"

namespace {
// The tests put TdmStuFieldEdit through its full round: three students are seeded, Generate fills
// tblEdit from this query, SetRow changes rows there, Post writes them, and Plan reads the table
// back with plain SQL. Direct updates through db() between Generate and Post play the part of the
// other user. Each test builds its own module, but the database and session in school_ are shared,
// so init seeds and signs in again before every run.
const QString kSql = QStringLiteral("SELECT Code, Name, Class, NewClass, UnifTal FROM Student WHERE GYear=0 ORDER BY Code");

// Only NEWCLASS and UNIFTAL carry a fourth value, the name of a Student column. The tests edit
// NEWCLASS alone, yet a foreign change to UnifTal also makes Post refuse the row, so both take
// part in the comparison.
QList<TStuEditColumn> Columns() {
  return {{QStringLiteral("CODE"), FieldType::String, 10},
          {QStringLiteral("NAME"), FieldType::String, 70},
          {QStringLiteral("CLASS"), FieldType::String, 2},
          {QStringLiteral("NEWCLASS"), FieldType::String, 2, QStringLiteral("NewClass")},
          {QStringLiteral("UNIFTAL"), FieldType::Smallint, 0, QStringLiteral("UnifTal")}};
}

// UserRights is emptied too, because needsTheEditRight inserts a CLERK row that would otherwise be
// found by its later case without a rights row.
void SeedFieldEdit(DbConnection& db) {
  for (const char* t : {"Student", "UserRights"}) db.ExecuteNonQuery(QStringLiteral("DELETE FROM ") + t);
  // GYear must be 0, or kSql would not pick the rows up. All three start alike, planned for 5A, so
  // a single differing word in Plan shows which row was touched.
  for (const char* c : {"S1", "S2", "S3"})
    db.ExecuteNonQuery(QStringLiteral("INSERT INTO Student (Code, Name, Class, NewClass, GYear) VALUES (?, ?, '4A', '5A', 0)"),
                       {QLatin1String(c), QStringLiteral("Name ") + QLatin1String(c)});
}

// Gives one word per student in code order: the planned class, followed by UnifTal unless that is
// 0 or NULL. S2 with UnifTal 1 gives "5A 5A1 5A". An emptied class leaves an empty word between
// two spaces, so the positions of the others hold.
QString Plan(DbConnection& db) {
  QStringList out;
  QSqlQuery q = db.Execute(QStringLiteral("SELECT NewClass, UnifTal FROM Student ORDER BY Code"));
  while (q.next()) out << q.value(0).toString() + (q.value(1).toInt() == 0 ? QString() : q.value(1).toString());
  return out.join(u' ');
}

// Changes one row in tblEdit only. The Post called here ends the row's edit in that table; nothing
// reaches the database before the module's own Post.
void SetRow(TdmStuFieldEdit& dm, const QString& code, const QString& field, const QVariant& value) {
  QVERIFY(dm.tblEdit->Locate(QStringLiteral("CODE"), code));
  dm.tblEdit->Edit();
  dm.tblEdit->FieldByName(field).SetValue(value);
  dm.tblEdit->Post();
}
}  // namespace

class tst_StuFieldEditDm : public QObject {
  Q_OBJECT
  recordstest::School school_;
  DbConnection& db() { return *school_.main->db; }

 private Q_SLOTS:
  void initTestCase() {
    // When this check fails, Qt Test runs none of the test functions, so the tests below may rely
    // on an open database.
    QVERIFY2(school_.Create(QStringLiteral("fieldedit.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
  }
  void init() {
    SeedFieldEdit(db());
    // Set again each time because needsTheEditRight leaves the session signed in as CLERK without
    // supervisor rights.
    school_.main->Session.Supervisor = true;
    school_.main->Session.UserCode = QStringLiteral("SUP");
  }
  void cleanupTestCase() { recordstest::CloseSchool(school_); }

  // Only the changed row is written: another user's change to an untouched row survives; a row
  // changed and changed back is no change.
  void writesOnlyChangedRows() {
    TdmStuFieldEdit dm(*school_.main, QStringLiteral("frmEdtNyC"), QStringLiteral("CODE"), Columns());
    QCOMPARE(dm.Generate(kSql), 3);
    QVERIFY(!dm.Changed());
    SetRow(dm, QStringLiteral("S1"), QStringLiteral("NEWCLASS"), QStringLiteral("5B"));
    // S3 goes from 5A to 5C and back to 5A. Its value then equals the one Generate read, so only
    // S1 counts and Written is 1.
    SetRow(dm, QStringLiteral("S3"), QStringLiteral("NEWCLASS"), QStringLiteral("5C"));
    SetRow(dm, QStringLiteral("S3"), QStringLiteral("NEWCLASS"), QStringLiteral("5A"));
    QVERIFY(dm.Changed());
    // tblEdit still holds the old 5A for S2. Writing all rows would put that back over 5D.
    db().ExecuteNonQuery(QStringLiteral("UPDATE Student SET NewClass='5D' WHERE Code='S2'"));
    const TdmStuFieldEdit::TPostResult r = dm.Post();
    QCOMPARE(r.Written, 1);
    QVERIFY(r.Refused.isEmpty());
    QCOMPARE(Plan(db()), QStringLiteral("5B 5D 5A"));
    // A successful Post empties the edit table, so further edits need another Generate.
    QCOMPARE(dm.tblEdit->RecordCount(), 0);
  }

  // A row someone else changed since Generate is refused and named; the others are written.
  void refusesRowsChangedMeanwhile_data() {
    QTest::addColumn<QString>("other");
    QTest::newRow("another value") << "UPDATE Student SET NewClass='5D' WHERE Code='S2'";
    // The test edits only the class of S2, so this case shows that a change to the other writable
    // column is a conflict as well.
    QTest::newRow("another column written here") << "UPDATE Student SET UnifTal=1 WHERE Code='S2'";
    // In SQL a comparison with NULL is neither true nor false, so an emptied class needs its own
    // case to be seen as a change from 5A.
    QTest::newRow("emptied") << "UPDATE Student SET NewClass=NULL WHERE Code='S2'";
  }
  void refusesRowsChangedMeanwhile() {
    QFETCH(QString, other);
    TdmStuFieldEdit dm(*school_.main, QStringLiteral("frmEdtNyC"), QStringLiteral("CODE"), Columns());
    dm.Generate(kSql);
    SetRow(dm, QStringLiteral("S1"), QStringLiteral("NEWCLASS"), QStringLiteral("5B"));
    SetRow(dm, QStringLiteral("S2"), QStringLiteral("NEWCLASS"), QStringLiteral("5C"));
    db().ExecuteNonQuery(other);
    // Read before Post, since this is the value that must survive it: 5D, 5A1 or an empty word,
    // depending on the case.
    const QString theirs = Plan(db()).section(u' ', 1, 1);
    const TdmStuFieldEdit::TPostResult r = dm.Post();
    QCOMPARE(r.Written, 1);
    QCOMPARE(r.Refused, QStringList{QStringLiteral("S2 Name S2")});
    QVERIFY(TdmStuFieldEdit::RefusedMessage(r).contains(QStringLiteral("S2 Name S2")));
    QCOMPARE(Plan(db()), QStringLiteral("5B ") + theirs + QStringLiteral(" 5A"));
  }

  // A write that fails rolls every row back and keeps the edits for another try.
  void failingPostWritesNothing() {
    TdmStuFieldEdit dm(*school_.main, QStringLiteral("frmEdtNyC"), QStringLiteral("CODE"), Columns());
    dm.Generate(kSql);
    SetRow(dm, QStringLiteral("S1"), QStringLiteral("NEWCLASS"), QStringLiteral("5B"));
    // The trigger below lets S1 pass and stops S3. Finding 5A for S1 afterwards shows that the
    // good row was not kept without the bad one.
    SetRow(dm, QStringLiteral("S3"), QStringLiteral("NEWCLASS"), QStringLiteral("5X"));
    // The exception has to exist before the trigger that names it, and for the same reason the
    // trigger is dropped first.
    db().ExecuteNonQuery(QStringLiteral("CREATE EXCEPTION E_FETEST 'refused by the test'"));
    db().ExecuteNonQuery(QStringLiteral("CREATE TRIGGER T_FETEST FOR Student BEFORE UPDATE AS BEGIN "
                                        "IF (NEW.NewClass = '5X') THEN EXCEPTION E_FETEST; END"));
    // The result is kept in a flag so that both drops run before any check can leave the function.
    // A trigger left behind would stay in the database the other tests use.
    bool failed = false;
    try {
      dm.Post();
    } catch (const EQuorvelError&) {
      failed = true;
    }
    db().ExecuteNonQuery(QStringLiteral("DROP TRIGGER T_FETEST"));
    db().ExecuteNonQuery(QStringLiteral("DROP EXCEPTION E_FETEST"));
    QVERIFY(failed);
    QVERIFY(!db().InTransaction());
    QCOMPARE(Plan(db()), QStringLiteral("5A 5A 5A"));
    // Unlike after a successful Post, the three rows stay in the table and still count as changed.
    QCOMPARE(dm.tblEdit->RecordCount(), 3);
    QVERIFY(dm.Changed());
  }

  // The edit right (bit 1) of the window's rights row: without it neither a row nor Post.
  void needsTheEditRight_data() {
    QTest::addColumn<int>("rights");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("edit bit") << 2 << true;
    // The sum 13 sets the neighbouring bits and leaves out only the one worth 2, so no other right
    // can stand in for editing.
    QTest::newRow("add, delete, print") << 1 + 4 + 8 << false;
    QTest::newRow("no rights row") << -1 << false;
  }
  void needsTheEditRight() {
    QFETCH(int, rights);
    QFETCH(bool, allowed);
    // The value -1 means that no row is inserted. The row holds the form name in capitals while
    // the module is given frmEdtNyC, so the lookup must not depend on that difference in case.
    if (rights >= 0)
      db().ExecuteNonQuery(QStringLiteral("INSERT INTO UserRights (Code, FormName, Rights) VALUES ('CLERK', 'FRMEDTNYC', ?)"),
                           {rights});
    school_.main->Session.Supervisor = false;
    school_.main->Session.UserCode = QStringLiteral("CLERK");
    TdmStuFieldEdit dm(*school_.main, QStringLiteral("frmEdtNyC"), QStringLiteral("CODE"), Columns());
    // Reading needs no edit right: all three rows are loaded in every case.
    QCOMPARE(dm.Generate(kSql), 3);
    QCOMPARE(dm.MayEdit(), allowed);
    if (allowed) {
      SetRow(dm, QStringLiteral("S1"), QStringLiteral("NEWCLASS"), QStringLiteral("5B"));
      QCOMPARE(dm.Post().Written, 1);
      QCOMPARE(Plan(db()), QStringLiteral("5B 5A 5A"));
    } else {
      QVERIFY_THROWS_EXCEPTION(ERightsError, dm.tblEdit->Edit());
      // No row was changed here, so Post checks the right itself and does not rely on the table
      // having refused the edit.
      QVERIFY_THROWS_EXCEPTION(ERightsError, dm.Post());
      QCOMPARE(Plan(db()), QStringLiteral("5A 5A 5A"));
    }
  }
};

QV_REGISTER_TEST(tst_StuFieldEditDm)
#include "tst_StuFieldEditDm.moc"
