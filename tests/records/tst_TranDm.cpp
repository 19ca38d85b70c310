// The class transfer on a real database: the copy left in the old class and the student on the
// next seat of the new one; a second transfer of the year replacing the student's own copy; copy
// codes another row holds never overwritten; a move that fails leaving no copy; refused transfers
// changing nothing.
#include <QSqlQuery>
#include <QTest>

#include "framework/kvMainDm.h"
#include "platform/core/Errors.h"
#include "platform/db/Connection.h"
#include "records/kdTranDm.h"
#include "tests/records/RecordsTestSupport.h"
#include "tests/support/SupervisorLogin.h"
#include "tests/support/TestRegistry.h"

namespace {
const QDate kJune15(2026, 6, 15);

void AddStudent(DbConnection& db, const QString& code, const QString& cls, int seat, int gyear = 0,
                const QString& oldCode = {}) {
  db.ExecuteNonQuery(QStringLiteral("INSERT INTO Student (Code, Name, CName, Class, SeqNo, Sex, GYear, OldCode, UPSRNo, "
                                    "Remark, UserPswd) VALUES (?, ?, 'Li', ?, ?, 'M', ?, ?, 'U1', 'Likes maths', 'secret')"),
                     {code, QStringLiteral("Student ") + code, cls, seat, gyear, oldCode});
}

// 3A with 20020022 on seat 12; 3B with seats 1-30; 4A empty; two students of 10-character IDs
// sharing their first 9 characters.
void SeedTran(DbConnection& db) {
  for (const char* t : {"Student", "Class"}) db.ExecuteNonQuery(QStringLiteral("DELETE FROM ") + t);
  for (const char* c : {"3A", "3B", "4A"})
    db.ExecuteNonQuery(QStringLiteral("INSERT INTO Class (Code, CDesc, ClassStd) VALUES (?, ?, ?)"),
                       {QLatin1String(c), QStringLiteral("Class ") + QLatin1String(c), QString(QLatin1Char(c[0]))});
  AddStudent(db, QStringLiteral("20020022"), QStringLiteral("3A"), 12);
  for (int s = 1; s <= 30; ++s) AddStudent(db, QStringLiteral("B%1").arg(s), QStringLiteral("3B"), s);
  AddStudent(db, QStringLiteral("2013000123"), QStringLiteral("4A"), 1);
  AddStudent(db, QStringLiteral("2013000124"), QStringLiteral("4A"), 2);
}

// "class|seat|qdate|quitto|oldcode|gyear|tdate|tffrom" of a row, empty when there is none.
QString Row(DbConnection& db, const QString& code) {
  QSqlQuery q = db.Execute(QStringLiteral("SELECT Class, SeqNo, QDate, QuitTo, OldCode, GYear, TDate, TfFrom FROM Student "
                                          "WHERE Code=?"),
                           {code});
  if (!q.next()) return {};
  QStringList out;
  for (int i = 0; i < 8; ++i) {
    const QVariant v = q.value(i);
    out << (v.typeId() == QMetaType::QDate ? v.toDate().toString(QStringLiteral("dd/MM/yyyy")) : v.toString());
  }
  return out.join(u'|');
}

int Count(DbConnection& db, const QString& where, const QVariantList& params = {}) {
  return db.Scalar(QStringLiteral("SELECT COUNT(*) FROM Student WHERE ") + where, params).toInt();
}
}  // namespace

class tst_TranDm : public QObject {
  Q_OBJECT
  recordstest::School school_;
  DbConnection& db() { return *school_.main->db; }

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY2(school_.Create(QStringLiteral("trandm.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    school_.main->Session = qvtest::SupervisorSession();  // the process needs its right
  }
  void init() { SeedTran(db()); }
  void cleanupTestCase() { recordstest::CloseSchool(school_); }

  // 20020022 from 3A seat 12 to 3B on 15 June: the copy in 3A on seat 12 quit towards 3B, the
  // student in 3B on seat 31 from 3A. The copy carries his particulars, not his password.
  void transferLeavesACopy() {
    TdmTransf dm(*school_.main);
    const TdmTransf::TTransfer t = dm.TransferStudent(QStringLiteral("20020022"), QStringLiteral("3B"), kJune15);
    QCOMPARE(t.CopyCode, QStringLiteral("20020022T"));
    QCOMPARE(t.Seat, 31);
    QCOMPARE(Row(db(), QStringLiteral("20020022T")), QStringLiteral("3A|12|15/06/2026|3B|20020022|0||"));
    QCOMPARE(Row(db(), QStringLiteral("20020022")), QStringLiteral("3B|31||||0|15/06/2026|3A"));
    QSqlQuery q = db().Execute(QStringLiteral("SELECT Name, CName, UPSRNo, Remark, UserPswd FROM Student WHERE Code='20020022T'"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("Student 20020022"));
    QCOMPARE(q.value(1).toString(), QStringLiteral("Li"));
    QCOMPARE(q.value(2).toString(), QStringLiteral("U1"));
    QCOMPARE(q.value(3).toString(), QStringLiteral("Likes maths"));
    QVERIFY(q.value(4).toString().isEmpty());
    QVERIFY(!db().InTransaction());
  }

  // A second transfer in the year overwrites the student's own copy (now of the middle class).
  void secondTransferReplacesOwnCopy() {
    TdmTransf dm(*school_.main);
    dm.TransferStudent(QStringLiteral("20020022"), QStringLiteral("3B"), kJune15);
    dm.TransferStudent(QStringLiteral("20020022"), QStringLiteral("4A"), QDate(2026, 8, 1));
    QCOMPARE(Count(db(), QStringLiteral("OldCode=?"), {QStringLiteral("20020022")}), 1);
    QCOMPARE(Row(db(), QStringLiteral("20020022T")), QStringLiteral("3B|31|01/08/2026|4A|20020022|0|15/06/2026|3A"));
    QCOMPARE(Row(db(), QStringLiteral("20020022")), QStringLiteral("4A|3||||0|01/08/2026|3B"));
  }

  // Two 10-character IDs share their first 9 characters: the second copy takes the first free
  // code with another character before "T", and each student's later transfer overwrites only
  // his own copy.
  void sharedPrefixGetsItsOwnCode() {
    TdmTransf dm(*school_.main);
    QCOMPARE(dm.TransferStudent(QStringLiteral("2013000123"), QStringLiteral("3A"), kJune15).CopyCode,
             QStringLiteral("201300012T"));
    QCOMPARE(dm.TransferStudent(QStringLiteral("2013000124"), QStringLiteral("3A"), kJune15).CopyCode,
             QStringLiteral("201300010T"));
    QCOMPARE(dm.TransferStudent(QStringLiteral("2013000124"), QStringLiteral("3B"), kJune15).CopyCode,
             QStringLiteral("201300010T"));
    QCOMPARE(dm.TransferStudent(QStringLiteral("2013000123"), QStringLiteral("3B"), kJune15).CopyCode,
             QStringLiteral("201300012T"));
    QCOMPARE(Row(db(), QStringLiteral("201300012T")).section(u'|', 4, 4), QStringLiteral("2013000123"));
    QCOMPARE(Row(db(), QStringLiteral("201300010T")).section(u'|', 4, 4), QStringLiteral("2013000124"));
    QCOMPARE(Count(db(), QStringLiteral("Code STARTING WITH '20130001' AND Code LIKE '%T'")), 2);
  }

  // A copy code held by a row that is not this student's copy of the year stays untouched.
  void foreignHolderKept_data() {
    QTest::addColumn<int>("gyear");
    QTest::addColumn<QString>("oldCode");
    QTest::newRow("last year's copy of the same student") << 2025 << "20020022";
    QTest::newRow("a student whose ID ends in T") << 0 << "";
    QTest::newRow("another student's copy") << 0 << "20020029";
  }
  void foreignHolderKept() {
    QFETCH(int, gyear);
    QFETCH(QString, oldCode);
    AddStudent(db(), QStringLiteral("20020022T"), QStringLiteral("3A"), 40, gyear, oldCode);
    AddStudent(db(), QStringLiteral("20020020T"), QStringLiteral("3A"), 41, 0, QStringLiteral("20020020"));
    const QString before = Row(db(), QStringLiteral("20020022T"));
    TdmTransf dm(*school_.main);
    QCOMPARE(dm.TransferStudent(QStringLiteral("20020022"), QStringLiteral("3B"), kJune15).CopyCode,
             QStringLiteral("20020021T"));
    QCOMPARE(Row(db(), QStringLiteral("20020022T")), before);
    QCOMPARE(Row(db(), QStringLiteral("20020021T")).section(u'|', 4, 4), QStringLiteral("20020022"));
  }

  // A move that fails leaves no copy and the student where he was.
  void failingMoveLeavesNoCopy() {
    db().ExecuteNonQuery(QStringLiteral("CREATE EXCEPTION E_TRANTEST 'refused by the test'"));
    db().ExecuteNonQuery(QStringLiteral("CREATE TRIGGER T_TRANTEST FOR Student BEFORE UPDATE AS BEGIN "
                                        "IF (NEW.TfFrom = '3A') THEN EXCEPTION E_TRANTEST; END"));
    TdmTransf dm(*school_.main);
    bool failed = false;
    try {
      dm.TransferStudent(QStringLiteral("20020022"), QStringLiteral("3B"), kJune15);
    } catch (const EQuorvelError&) {
      failed = true;
    }
    db().ExecuteNonQuery(QStringLiteral("DROP TRIGGER T_TRANTEST"));
    db().ExecuteNonQuery(QStringLiteral("DROP EXCEPTION E_TRANTEST"));
    QVERIFY(failed);
    QVERIFY(!db().InTransaction());
    QCOMPARE(Row(db(), QStringLiteral("20020022T")), QString());
    QCOMPARE(Row(db(), QStringLiteral("20020022")), QStringLiteral("3A|12||||0||"));
  }

  void refused_data() {
    QTest::addColumn<QString>("student");
    QTest::addColumn<QString>("cls");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown class") << "20020022" << "ZZ" << "Code ZZ Not Found !";
    QTest::newRow("his own class") << "20020022" << "3a" << "Student 20020022 is already in class 3A !";
    QTest::newRow("unknown student") << "99999999" << "3B" << "Student 99999999 Not Found !";
    QTest::newRow("student who quit") << "B1" << "3A" << "Student B1 Not Found !";
  }
  void refused() {
    QFETCH(QString, student);
    QFETCH(QString, cls);
    QFETCH(QString, message);
    db().ExecuteNonQuery(QStringLiteral("UPDATE Student SET QDate=? WHERE Code='B1'"), {QDate(2026, 5, 1)});
    const int rows = Count(db(), QStringLiteral("1=1"));
    TdmTransf dm(*school_.main);
    QString shown;
    try {
      dm.TransferStudent(student, cls, kJune15);
    } catch (const EQuorvelError& e) {
      shown = e.Message();
    }
    QCOMPARE(shown, message);
    QCOMPARE(Count(db(), QStringLiteral("1=1")), rows);
    QCOMPARE(Row(db(), QStringLiteral("20020022")), QStringLiteral("3A|12||||0||"));
  }

  void copyCodeOf_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("copy");
    QTest::newRow("8 characters") << "20020022" << "20020022T";
    QTest::newRow("9 characters") << "200200221" << "200200221T";
    QTest::newRow("10 characters") << "2013000123" << "201300012T";
    QTest::newRow("blanks around") << " 20020022 " << "20020022T";
  }
  void copyCodeOf() {
    QFETCH(QString, id);
    QFETCH(QString, copy);
    QCOMPARE(TdmTransf::CopyCodeOf(id), copy);
  }
};

QV_REGISTER_TEST(tst_TranDm)
#include "tst_TranDm.moc"
