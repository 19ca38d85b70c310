// The new-class process on a real database: the plan written from the ranking and NEWCLASS for
// one standard or all, the previous plan of other standards kept, students who left taking no
// place, and a run that fails leaving the previous plan whole.
#include <QSqlQuery>
#include <QTest>

#include "framework/kvMainDm.h"
#include "platform/core/Errors.h"
#include "platform/db/Connection.h"
#include "records/kdPromDm.h"
#include "tests/records/RecordsTestSupport.h"
#include "tests/support/SupervisorLogin.h"
#include "tests/support/TestRegistry.h"

namespace {
void AddStudent(DbConnection& db, const QString& code, const QString& cls, const QString& sex, int rank,
                const QString& newClass = {}) {
  db.ExecuteNonQuery(QStringLiteral("INSERT INTO Student (Code, Name, Class, SeqNo, Sex, GYear, NewClass) "
                                    "VALUES (?, ?, ?, ?, ?, 0, ?)"),
                     {code, QStringLiteral("Student ") + code, cls, rank, sex, newClass});
  if (rank > 0)
    db.ExecuteNonQuery(QStringLiteral("INSERT INTO StuRank3 (StuID, Standard, Class, SeqNo, Mark, StdRank) "
                                      "VALUES (?, ?, ?, ?, ?, ?)"),
                       {code, cls.left(1), cls, rank, 100.0 - rank, rank});
}

void AddNewClass(DbConnection& db, const QString& code, int pos, const QString& status, int tot) {
  db.ExecuteNonQuery(QStringLiteral("INSERT INTO NewClass (Code, TotStu, Status, ClassStd, ClassPos) VALUES (?, ?, ?, ?, ?)"),
                     {code, tot, status, code.left(1), pos});
}

QString NewClassOf(DbConnection& db, const QString& code) {
  return db.Scalar(QStringLiteral("SELECT NewClass FROM Student WHERE Code=?"), {code}).toString();
}

// Standard 4: 42 students ranked 1..42 over 4A, 4B and 4C; next year 5A (premier, 30) and
// 5B-5D. Standard 3: 3B and 3A with an old plan; standard 6: 6A.
void Seed(DbConnection& db) {
  for (const char* t : {"Student", "StuRank3", "NewClass"}) db.ExecuteNonQuery(QStringLiteral("DELETE FROM ") + t);
  for (int r = 1; r <= 42; ++r)
    AddStudent(db, QStringLiteral("S4%1").arg(r, 2, 10, QChar(u'0')), QStringLiteral("4") + QChar(u'A' + r % 3),
               r % 2 ? QStringLiteral("F") : QStringLiteral("M"), r, QStringLiteral("XX"));
  AddNewClass(db, QStringLiteral("5A"), 1, QStringLiteral("P"), 30);
  for (int i = 0; i < 3; ++i) AddNewClass(db, QStringLiteral("5") + QChar(u'B' + i), i + 2, QString(), 0);
  AddStudent(db, QStringLiteral("S3B"), QStringLiteral("3B"), QStringLiteral("M"), 1, QStringLiteral("4Z"));
  AddStudent(db, QStringLiteral("S3A"), QStringLiteral("3A"), QStringLiteral("F"), 2, QStringLiteral("4Z"));
  AddStudent(db, QStringLiteral("S6A"), QStringLiteral("6A"), QStringLiteral("F"), 1, QStringLiteral("7A"));
}
}  // namespace

class tst_PromDm : public QObject {
  Q_OBJECT
  recordstest::School school_;
  DbConnection& db() { return *school_.main->db; }

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY2(school_.Create(QStringLiteral("promdm.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    school_.main->Session = qvtest::SupervisorSession();  // the process needs its right
  }
  void init() { Seed(db()); }
  void cleanupTestCase() { recordstest::CloseSchool(school_); }

  // P+S for standard 4: ranks 1-30 to the premier 5A, then 5B, 5C, 5D, 5D, 5C, 5B ...; the other
  // standards keep their plan.
  void premierThenSerpentine() {
    TdmNewClass dm(*school_.main);
    QCOMPARE(dm.GenerateNewClass(QStringLiteral("S"), QStringLiteral("4")), 42);
    for (int r = 1; r <= 30; ++r) QCOMPARE(NewClassOf(db(), QStringLiteral("S4%1").arg(r, 2, 10, QChar(u'0'))), QStringLiteral("5A"));
    const QStringList rest{"5B", "5C", "5D", "5D", "5C", "5B", "5B", "5C", "5D", "5D", "5C", "5B"};
    for (int r = 31; r <= 42; ++r) QCOMPARE(NewClassOf(db(), QStringLiteral("S4%1").arg(r)), rest[r - 31]);
    QCOMPARE(NewClassOf(db(), QStringLiteral("S3B")), QStringLiteral("4Z"));
    QCOMPARE(NewClassOf(db(), QStringLiteral("S6A")), QStringLiteral("7A"));
  }

  // Direct for all standards: the class letter moves up; standard 6's old plan is cleared.
  void directForAll() {
    TdmNewClass dm(*school_.main);
    dm.GenerateNewClass(QStringLiteral("N"), QStringLiteral("0"));
    QCOMPARE(NewClassOf(db(), QStringLiteral("S3B")), QStringLiteral("4B"));
    QCOMPARE(NewClassOf(db(), QStringLiteral("S3A")), QStringLiteral("4A"));
    QCOMPARE(NewClassOf(db(), QStringLiteral("S401")), QStringLiteral("5B"));
    QCOMPARE(NewClassOf(db(), QStringLiteral("S6A")), QString());
  }

  // A ranked student who has left takes no place (his plan is cleared): the next one is first.
  void leaversTakeNoPlace() {
    db().ExecuteNonQuery(QStringLiteral("UPDATE Student SET QDate=? WHERE Code='S401'"), {QDate(2026, 3, 1)});
    db().ExecuteNonQuery(QStringLiteral("UPDATE NewClass SET TotStu=1"));
    TdmNewClass dm(*school_.main);
    QCOMPARE(dm.GenerateNewClass(QStringLiteral("S"), QStringLiteral("4")), 41);
    QCOMPARE(NewClassOf(db(), QStringLiteral("S402")), QStringLiteral("5A"));
    QCOMPARE(NewClassOf(db(), QStringLiteral("S403")), QStringLiteral("5B"));
    QCOMPARE(NewClassOf(db(), QStringLiteral("S401")), QString());
  }

  // A failing write rolls the whole run back: the cleared plan comes back too.
  void failingRunKeepsThePlan() {
    db().ExecuteNonQuery(QStringLiteral("CREATE EXCEPTION E_PROMTEST 'refused by the test'"));
    db().ExecuteNonQuery(QStringLiteral("CREATE TRIGGER T_PROMTEST FOR Student BEFORE UPDATE AS BEGIN "
                                        "IF (NEW.NewClass = '5D') THEN EXCEPTION E_PROMTEST; END"));
    TdmNewClass dm(*school_.main);
    bool failed = false;
    try {
      dm.GenerateNewClass(QStringLiteral("S"), QStringLiteral("4"));
    } catch (const EQuorvelError&) {
      failed = true;
    }
    db().ExecuteNonQuery(QStringLiteral("DROP TRIGGER T_PROMTEST"));
    db().ExecuteNonQuery(QStringLiteral("DROP EXCEPTION E_PROMTEST"));
    QVERIFY(failed);
    QVERIFY(!db().InTransaction());
    QCOMPARE(db().Scalar(QStringLiteral("SELECT COUNT(*) FROM Student WHERE NewClass='XX'")).toInt(), 42);
  }

  void refusesUnknownMethodOrStandard_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("standard");
    QTest::newRow("unknown method") << "X" << "4";
    QTest::newRow("standard 7") << "S" << "7";
    QTest::newRow("no standard") << "S" << "";
  }
  void refusesUnknownMethodOrStandard() {
    QFETCH(QString, type);
    QFETCH(QString, standard);
    TdmNewClass dm(*school_.main);
    QVERIFY_THROWS_EXCEPTION(EQuorvelError, dm.GenerateNewClass(type, standard));
    QCOMPARE(db().Scalar(QStringLiteral("SELECT COUNT(*) FROM Student WHERE NewClass='XX'")).toInt(), 42);
  }
};

QV_REGISTER_TEST(tst_PromDm)
#include "tst_PromDm.moc"
