// The sport-group process on a real database: the current standard-1 students in the order of
// their IDs dealt to the groups in turn, nobody else touched, and no group leaving everybody as
// they were.
#include <QSqlQuery>
#include <QTest>

#include "framework/kvMainDm.h"
#include "platform/db/Connection.h"
#include "records/kdGenGDm.h"
#include "tests/records/RecordsTestSupport.h"
#include "tests/support/SupervisorLogin.h"
#include "tests/support/TestRegistry.h"

namespace {
// Ten standard-1 students (inserted out of ID order), a 2A student and a former 1A student,
// every one in group Z.
void Seed(DbConnection& db, const QStringList& groups) {
  for (const char* t : {"Student", "SportGrp"}) db.ExecuteNonQuery(QStringLiteral("DELETE FROM ") + t);
  for (const QString& g : groups) db.ExecuteNonQuery(QStringLiteral("INSERT INTO SportGrp (Code, Description) VALUES (?, ?)"), {g, g});
  for (int i : {7, 2, 9, 0, 5, 3, 8, 1, 6, 4})
    db.ExecuteNonQuery(QStringLiteral("INSERT INTO Student (Code, Name, Class, GYear, SGroup) VALUES (?, 'A', ?, 0, 'Z')"),
                       {QStringLiteral("S%1").arg(i), i % 2 ? QStringLiteral("1B") : QStringLiteral("1A")});
  db.ExecuteNonQuery(QStringLiteral("INSERT INTO Student (Code, Name, Class, GYear, SGroup) VALUES ('R2', 'B', '2A', 0, 'Z')"));
  db.ExecuteNonQuery(QStringLiteral("INSERT INTO Student (Code, Name, Class, GYear, SGroup) VALUES ('E1', 'C', '1A', 2025, 'Z')"));
}

QString Groups(DbConnection& db) {
  QString out;
  QSqlQuery q = db.Execute(QStringLiteral("SELECT SGroup FROM Student ORDER BY Code"));
  while (q.next()) out += q.value(0).toString();
  return out;
}
}  // namespace

class tst_GenGDm : public QObject {
  Q_OBJECT
  recordstest::School school_;
  DbConnection& db() { return *school_.main->db; }

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY2(school_.Create(QStringLiteral("gengdm.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    school_.main->Session = qvtest::SupervisorSession();  // the process needs its right
  }
  void cleanupTestCase() { recordstest::CloseSchool(school_); }

  // Codes in order: E1, R2, S0 .. S9.
  void dealsInTurn_data() {
    QTest::addColumn<QStringList>("groups");
    QTest::addColumn<int>("dealt");
    QTest::addColumn<QString>("expected");
    QTest::newRow("four groups") << QStringList{"D", "B", "A", "C"} << 10 << "ZZABCDABCDAB";
    QTest::newRow("one group") << QStringList{"H"} << 10 << "ZZHHHHHHHHHH";
    QTest::newRow("no group") << QStringList{} << 0 << "ZZZZZZZZZZZZ";
  }
  void dealsInTurn() {
    QFETCH(QStringList, groups);
    QFETCH(int, dealt);
    QFETCH(QString, expected);
    Seed(db(), groups);
    TdmGenGrp dm(*school_.main);
    QCOMPARE(dm.GenerateSportGroups(), dealt);
    QCOMPARE(Groups(db()), expected);
    QVERIFY(!db().InTransaction());
  }
};

QV_REGISTER_TEST(tst_GenGDm)
#include "tst_GenGDm.moc"
