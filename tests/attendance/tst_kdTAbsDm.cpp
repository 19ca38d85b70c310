// Staff absences of a day on real school databases: a range stored per working day of the
// teacher's calendar, a change rewriting the range, a deletion touching its own day only, a
// failed save keeping what was stored, the checks of a new absence, the reason's remark, the
// session filter, and the generation from missing sign-ins.
#include <QSqlQuery>
#include <QTest>

#include "attendance/kdTAbsDm.h"
#include "framework/kvMainDm.h"
#include "platform/core/Errors.h"
#include "platform/data/SqlDataset.h"
#include "tests/attendance/AbsTestSupport.h"
#include "tests/attendance/StaffTestSupport.h"
#include "tests/support/School.h"
#include "tests/support/TestRegistry.h"

using namespace stafftest;

namespace {
std::unique_ptr<TdmTchAbs> OpenDay(TdmMain& main, const QDate& day, const QString& session = QStringLiteral("ALL")) {
  auto dm = std::make_unique<TdmTchAbs>(main);
  dm->SetSession(session);
  dm->SetDate(day);
  dm->LoadDay();
  return dm;
}
// The stored absences "dd/MM TchID ToDate Reason Remark", by day and teacher.
QStringList Stored(TdmMain& main) {
  QStringList out;
  QSqlQuery q = main.db->Execute(
      QStringLiteral("SELECT AbDate, TchID, ToDate, AType, Reason, Remark FROM TchAbs ORDER BY AbDate, TchID"));
  while (q.next())
    out << QStringLiteral("%1 %2 %3 %4 %5 %6")
               .arg(q.value(0).toDate().toString(QStringLiteral("dd/MM")), q.value(1).toString().trimmed(),
                    q.value(2).toDate().toString(QStringLiteral("dd/MM")), q.value(3).toString(), q.value(4).toString(),
                    q.value(5).toString());
  return out;
}
void NewAbsence(TdmTchAbs& dm, const QString& tch, const QDate& to, const QString& reason = {}) {
  dm.tblTchAbs->Append();
  dm.tblTchAbs->FieldByName(QStringLiteral("TCHID")).SetValue(tch);
  dm.tblTchAbs->FieldByName(QStringLiteral("TODATE")).SetValue(to.startOfDay());
  if (!reason.isEmpty()) dm.tblTchAbs->FieldByName(QStringLiteral("REASON")).SetValue(reason);
}
}  // namespace

class TestTchAbsDm : public QObject {
  Q_OBJECT
 private slots:
  // Friday to Tuesday for a teacher, the weekend being holidays of the teachers' calendar:
  // three rows, each up to Tuesday. Changing the reason on Friday rewrites all three; deleting
  // Friday leaves Monday and Tuesday.
  void rangeStoredPerWorkingDay() {
    qvtest::School school;
    QVERIFY2(school.Create(), qPrintable(qvtest::FbTestDb::SkipReason()));
    AddStaff(*school.main);
    auto dm = OpenDay(*school.main, Friday);
    NewAbsence(*dm, "T01", Tuesday);
    QCOMPARE(dm->tblTchAbs->FieldByName(QStringLiteral("REASON")).AsString(), QStringLiteral("LL"));
    QCOMPARE(dm->tblTchAbs->FieldByName(QStringLiteral("REMARK")).AsString(), QStringLiteral("REM"));
    dm->tblTchAbs->Post();
    QCOMPARE(Stored(*school.main),
             QStringList({"04/03 T01 08/03 0 LL REM", "07/03 T01 08/03 0 LL REM", "08/03 T01 08/03 0 LL REM"}));
    dm->tblTchAbs->Edit();
    QVERIFY(dm->tblTchAbs->FieldByName(QStringLiteral("TCHID")).ReadOnly);
    dm->tblTchAbs->FieldByName(QStringLiteral("REASON")).SetValue(QStringLiteral("CS"));
    QCOMPARE(dm->tblTchAbs->FieldByName(QStringLiteral("REMARK")).AsString(), QStringLiteral("Cuti Sakit"));
    dm->tblTchAbs->Post();
    QCOMPARE(Stored(*school.main), QStringList({"04/03 T01 08/03 0 CS Cuti Sakit", "07/03 T01 08/03 0 CS Cuti Sakit",
                                                "08/03 T01 08/03 0 CS Cuti Sakit"}));
    dm->tblTchAbs->Delete();
    QCOMPARE(Stored(*school.main), QStringList({"07/03 T01 08/03 0 CS Cuti Sakit", "08/03 T01 08/03 0 CS Cuti Sakit"}));
  }

  // A guard follows the staff's calendar: the teachers' weekend is a working day for him, the
  // staff's holiday is not. A range ending before its first day writes the first day only.
  void rangeFollowsTheTeachersCalendar_data() {
    QTest::addColumn<QString>("tch");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QString>("days");
    QTest::newRow("guard over the teachers' weekend") << "T03" << Friday << Monday << "04/03 05/03 06/03 07/03";
    QTest::newRow("guard over the staff's holiday") << "T03" << Tuesday << QDate(2016, 3, 11) << "08/03 09/03 11/03";
    QTest::newRow("teacher over the staff's holiday") << "T04" << Tuesday << QDate(2016, 3, 11)
                                                      << "08/03 09/03 10/03 11/03";
    QTest::newRow("a range ending before it starts") << "T01" << Tuesday << Monday << "08/03";
  }
  void rangeFollowsTheTeachersCalendar() {
    QFETCH(QString, tch);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QString, days);
    qvtest::School school;
    QVERIFY2(school.Create(), qPrintable(qvtest::FbTestDb::SkipReason()));
    AddStaff(*school.main);
    auto dm = OpenDay(*school.main, from);
    NewAbsence(*dm, tch, to);
    dm->tblTchAbs->Post();
    QStringList got;
    QSqlQuery q = school.main->db->Execute(QStringLiteral("SELECT AbDate FROM TchAbs ORDER BY AbDate"));
    while (q.next()) got << q.value(0).toDate().toString(QStringLiteral("dd/MM"));
    QCOMPARE(got.join(u' '), days);
  }

  // A save the database refuses half way keeps every stored row: T01's stored Friday absence
  // stays as it was when the range's Monday row cannot be written.
  void failedSaveKeepsTheStoredRows() {
    qvtest::School school;
    QVERIFY2(school.Create(), qPrintable(qvtest::FbTestDb::SkipReason()));
    AddStaff(*school.main);
    Exec(*school.main,
         "INSERT INTO TchAbs (AbDate, TchID, ToDate, AType, Reason, Remark) VALUES (?, 'T01', ?, '0', 'CS', 'Demam')",
         {Friday, Friday});
    auto dm = OpenDay(*school.main, Friday);
    dm->tblTchAbs->Edit();
    dm->tblTchAbs->FieldByName(QStringLiteral("TODATE")).SetValue(Tuesday.startOfDay());
    dm->tblTchAbs->FieldByName(QStringLiteral("REMARK")).SetValue(QStringLiteral("Demam panas"));
    // The database refuses the range's Monday row.
    Exec(*school.main, "ALTER TABLE TchAbs ADD CONSTRAINT ChkNoMonday CHECK (AbDate <> '2016-03-07')");
    QVERIFY_THROWS_EXCEPTION(std::exception, dm->tblTchAbs->Post());
    QCOMPARE(dm->tblTchAbs->State(), DataSetState::Edit);
    QCOMPARE(Stored(*school.main), QStringList({"04/03 T01 04/03 0 CS Demam"}));
  }

  void newAbsenceChecks_data() {
    QTest::addColumn<QDate>("day");
    QTest::addColumn<QString>("tch");
    QTest::addColumn<bool>("clearTo");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("accepted") << Monday << "T02" << false << "";
    QTest::newRow("already absent that day") << Monday << "T01" << false << "Record Already Exist !";
    QTest::newRow("unknown teacher") << Monday << "X1" << false << "Code X1 Not Found !";
    QTest::newRow("teacher who quit") << Monday << "T09" << false << "Code T09 Not Found !";
    QTest::newRow("teachers' holiday") << Saturday << "T02" << false << "Holiday's Date entered !";
    QTest::newRow("no end") << Monday << "T02" << true << "To Date must have a value !";
  }
  void newAbsenceChecks() {
    QFETCH(QDate, day);
    QFETCH(QString, tch);
    QFETCH(bool, clearTo);
    QFETCH(QString, refusal);
    qvtest::School school;
    QVERIFY2(school.Create(), qPrintable(qvtest::FbTestDb::SkipReason()));
    AddStaff(*school.main);
    Exec(*school.main, "INSERT INTO TchAbs (AbDate, TchID, ToDate, AType, Reason) VALUES (?, 'T01', ?, '0', 'LL')",
         {Monday, Monday});
    auto dm = OpenDay(*school.main, day);
    NewAbsence(*dm, tch, day);
    if (clearTo) dm->tblTchAbs->FieldByName(QStringLiteral("TODATE")).Clear();
    QCOMPARE(abstest::Refusal([&] { dm->tblTchAbs->Post(); }), refusal);
    QCOMPARE(Count(*school.main, "SELECT COUNT(*) FROM TchAbs"), refusal.isEmpty() ? 2 : 1);
  }

  // The session shown filters the day's rows by the teachers' session.
  void sessionFilter() {
    qvtest::School school;
    QVERIFY2(school.Create(), qPrintable(qvtest::FbTestDb::SkipReason()));
    AddStaff(*school.main);
    for (const char* t : {"T01", "T03", "T04"})
      Exec(*school.main, "INSERT INTO TchAbs (AbDate, TchID, ToDate, AType, Reason) VALUES (?, ?, ?, '0', 'LL')",
           {Monday, t, Monday});
    const auto ids = [](TdmTchAbs& dm) {
      QStringList out;
      for (dm.tblTchAbs->First(); !dm.tblTchAbs->Eof(); dm.tblTchAbs->Next())
        out << dm.tblTchAbs->FieldByName(QStringLiteral("TCHID")).AsString();
      return out.join(u' ');
    };
    auto dm = OpenDay(*school.main, Monday);
    QCOMPARE(ids(*dm), QStringLiteral("T01 T03 T04"));
    dm->SetSession(QStringLiteral("PTG"));
    dm->LoadDay();
    QCOMPARE(ids(*dm), QStringLiteral("T03 T04"));
    dm->tblTchAbs->First();
    QCOMPARE(dm->tblTchAbs->FieldByName(QStringLiteral("NAME")).AsString(), QStringLiteral("Chong"));
  }

  // Generating for a session marks its serving teachers without a sign-in that day (any entry
  // counts) and not listed yet; other sessions and teachers who quit are left alone.
  void generateFromMissingSignIns() {
    qvtest::School school;
    QVERIFY2(school.Create(), qPrintable(qvtest::FbTestDb::SkipReason()));
    AddStaff(*school.main);
    Exec(*school.main, "INSERT INTO Teacher (Code, Name, TchType, Session) VALUES ('T05', 'Farid', 'T', 'PAGI')");
    Exec(*school.main, "INSERT INTO Teacher (Code, Name, TchType, Session) VALUES ('T06', 'Gita', 'T', 'PAGI')");
    Exec(*school.main, "INSERT INTO TchLog (LogDate, TchID, LogType) VALUES (?, 'T01', 'O')", {At(2016, 3, 7, 17, 0)});
    Exec(*school.main, "INSERT INTO TchAbs (AbDate, TchID, ToDate, AType, Reason, Remark) VALUES (?, 'T05', ?, '0', 'CS', 'Demam')",
         {Monday, Monday});
    auto dm = OpenDay(*school.main, Monday, QStringLiteral("PAGI"));
    QCOMPARE(dm->Generate(), 2);
    QCOMPARE(Stored(*school.main), QStringList({"07/03 T02 07/03 0 LL REM", "07/03 T05 07/03 0 CS Demam",
                                                "07/03 T06 07/03 0 LL REM"}));
    QCOMPARE(dm->Generate(), 0);
    // On the teachers' holiday the first teacher's row is refused and stays open.
    dm->SetDate(Saturday);
    dm->LoadDay();
    QCOMPARE(abstest::Refusal([&] { dm->Generate(); }), QStringLiteral("Holiday's Date entered !"));
    QCOMPARE(dm->tblTchAbs->State(), DataSetState::Insert);
    QCOMPARE(dm->tblTchAbs->FieldByName(QStringLiteral("TCHID")).AsString(), QStringLiteral("T01"));
  }

  // In a school whose reason table has no "LL", a new absence takes no reason rather than one
  // the school lacks: generated rows are stored without reason or remark; a clerk's own row still
  // needs a reason, and one she picks gives its description as the remark.
  void noReasonTheSchoolLacks() {
    qvtest::School school;
    QVERIFY2(school.Create(), qPrintable(qvtest::FbTestDb::SkipReason()));
    AddStaff(*school.main);
    Exec(*school.main, "DELETE FROM TchAbr WHERE Code = 'LL'");
    auto dm = OpenDay(*school.main, Monday, QStringLiteral("PAGI"));
    QCOMPARE(dm->Generate(), 2);
    QVERIFY(dm->GeneratedWithoutReason());
    QCOMPARE(Stored(*school.main), QStringList({"07/03 T01 07/03 0  ", "07/03 T02 07/03 0  "}));
    dm->SetSession(QStringLiteral("ALL"));
    dm->LoadDay();
    NewAbsence(*dm, "T03", Monday);
    QCOMPARE(dm->tblTchAbs->FieldByName(QStringLiteral("REASON")).AsString(), QString());
    QCOMPARE(dm->tblTchAbs->FieldByName(QStringLiteral("REMARK")).AsString(), QString());
    QCOMPARE(abstest::Refusal([&] { dm->tblTchAbs->Post(); }), QStringLiteral("Reason Cannot Be Blank !"));
    dm->tblTchAbs->FieldByName(QStringLiteral("REASON")).SetValue(QStringLiteral("CS"));
    dm->tblTchAbs->Post();
    QVERIFY(Stored(*school.main).contains(QStringLiteral("07/03 T03 07/03 0 CS Cuti Sakit")));
  }
};

QV_REGISTER_TEST(TestTchAbsDm)
#include "tst_kdTAbsDm.moc"
