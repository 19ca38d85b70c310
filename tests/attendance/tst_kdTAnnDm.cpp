// Staff notes of a day on real school databases: a new note addressed to everybody, a second one
// refused, choosing a session, a note for one teacher, the addressees fixed on a stored note, and
// the day shown.
#include <QSqlQuery>
#include <QTest>

#include "attendance/kdTAnnDm.h"
#include "framework/kvMainDm.h"
#include "platform/core/Errors.h"
#include "platform/data/SqlDataset.h"
#include "tests/attendance/AbsTestSupport.h"
#include "tests/attendance/StaffTestSupport.h"
#include "tests/support/School.h"
#include "tests/support/TestRegistry.h"

using namespace stafftest;

namespace {
QStringList Stored(TdmMain& main) {
  QStringList out;
  QSqlQuery q = main.db->Execute(QStringLiteral("SELECT AnDate, TchID, Session, Remark FROM Annouce ORDER BY AnDate, TchID, Session"));
  while (q.next())
    out << QStringLiteral("%1 %2 %3 %4")
               .arg(q.value(0).toDate().toString(QStringLiteral("dd/MM")), q.value(1).toString().trimmed(),
                    q.value(2).toString().trimmed(), q.value(3).toString());
  return out;
}
}  // namespace

class TestTchAnnDm : public QObject {
  Q_OBJECT
 private slots:
  void addressees_data() {
    QTest::addColumn<QString>("tch");
    QTest::addColumn<QString>("session");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("stored");
    QTest::newRow("everybody, a second time") << "ALL" << "ALL" << "Record Already Exist !" << "";
    QTest::newRow("a session sets the teacher to ALL") << "T01" << "PTG" << "" << "07/03 ALL PTG Masuk";
    QTest::newRow("one teacher") << "T02" << "ALL" << "" << "07/03 T02 ALL Masuk";
    QTest::newRow("an unknown teacher") << "X1" << "ALL" << "Code X1 Not Found !" << "";
    QTest::newRow("a teacher who quit") << "T09" << "ALL" << "Code T09 Not Found !" << "";
    QTest::newRow("no teacher") << "" << "ALL" << "Teacher ID Cannot Be Blank !" << "";
  }
  // A note for everybody is stored on Monday first; a new note starts addressed to everybody on
  // the day shown, then gets the row's teacher and session.
  void addressees() {
    QFETCH(QString, tch);
    QFETCH(QString, session);
    QFETCH(QString, refusal);
    QFETCH(QString, stored);
    qvtest::School school;
    QVERIFY2(school.Create(), qPrintable(qvtest::FbTestDb::SkipReason()));
    AddStaff(*school.main);
    Exec(*school.main, "INSERT INTO Annouce (AnDate, TchID, Session, Remark) VALUES (?, 'ALL', 'ALL', 'Perhimpunan')",
         {Monday});
    TdmTchAnn dm(*school.main);
    dm.SetDate(Monday);
    Dataset& t = *dm.tblTchAnn;
    QCOMPARE(t.RecordCount(), 1);
    t.Append();
    QCOMPARE(t.FieldByName(QStringLiteral("ANDATE")).AsDate(), Monday);
    QCOMPARE(t.FieldByName(QStringLiteral("TCHID")).AsString(), QStringLiteral("ALL"));
    QCOMPARE(t.FieldByName(QStringLiteral("SESSION")).AsString(), QStringLiteral("ALL"));
    t.FieldByName(QStringLiteral("TCHID")).SetValue(tch);
    t.FieldByName(QStringLiteral("SESSION")).SetValue(session);
    t.FieldByName(QStringLiteral("REMARK")).SetValue(QStringLiteral("Masuk"));
    QCOMPARE(abstest::Refusal([&] { t.Post(); }), refusal);
    QStringList expected{"07/03 ALL ALL Perhimpunan"};
    if (!stored.isEmpty()) expected << stored;
    expected.sort();
    QStringList got = Stored(*school.main);
    got.sort();
    QCOMPARE(got, expected);
  }

  // A new note without its day is refused, in words: nothing is stored.
  void noteWithoutItsDay() {
    qvtest::School school;
    QVERIFY2(school.Create(), qPrintable(qvtest::FbTestDb::SkipReason()));
    AddStaff(*school.main);
    TdmTchAnn dm(*school.main);
    dm.SetDate(Monday);
    Dataset& t = *dm.tblTchAnn;
    t.Append();
    t.FieldByName(QStringLiteral("ANDATE")).Clear();
    t.FieldByName(QStringLiteral("REMARK")).SetValue(QStringLiteral("Masuk"));
    QCOMPARE(abstest::Refusal([&] { t.Post(); }), QStringLiteral("Announcement Date must have a value !"));
    QCOMPARE(Stored(*school.main), QStringList{});
  }

  // A stored note keeps its addressees (its texts change); the teacher's names show; another day
  // shows only its own notes.
  void storedNotesAndDays() {
    qvtest::School school;
    QVERIFY2(school.Create(), qPrintable(qvtest::FbTestDb::SkipReason()));
    AddStaff(*school.main);
    Exec(*school.main, "INSERT INTO Annouce (AnDate, TchID, Session, Remark) VALUES (?, 'T03', 'ALL', 'Kunci pagar')",
         {Monday});
    Exec(*school.main, "INSERT INTO Annouce (AnDate, TchID, Session, Remark) VALUES (?, 'ALL', 'ALL', 'Cuti')",
         {Tuesday});
    TdmTchAnn dm(*school.main);
    dm.SetDate(Monday);
    Dataset& t = *dm.tblTchAnn;
    QCOMPARE(t.RecordCount(), 1);
    QCOMPARE(t.FieldByName(QStringLiteral("TchName")).AsString(), QStringLiteral("Chong"));
    QCOMPARE(t.FieldByName(QStringLiteral("Sex")).DisplayText(), QStringLiteral("L"));
    t.Edit();
    QVERIFY(t.FieldByName(QStringLiteral("TCHID")).ReadOnly);
    QVERIFY(t.FieldByName(QStringLiteral("SESSION")).ReadOnly);
    t.FieldByName(QStringLiteral("REMOUT")).SetValue(QStringLiteral("Tutup lampu"));
    t.Post();
    QCOMPARE(school.main->db->Scalar(QStringLiteral("SELECT RemOut FROM Annouce WHERE TchID='T03'")).toString(),
             QStringLiteral("Tutup lampu"));
    dm.SetDate(Tuesday);
    QCOMPARE(t.RecordCount(), 1);
    QCOMPARE(t.FieldByName(QStringLiteral("REMARK")).AsString(), QStringLiteral("Cuti"));
    QCOMPARE(t.FieldByName(QStringLiteral("TchName")).AsString(), QString());
    QCOMPARE(Count(*school.main, "SELECT COUNT(*) FROM Annouce"), 2);
  }
};

QV_REGISTER_TEST(TestTchAnnDm)
#include "tst_kdTAnnDm.moc"
