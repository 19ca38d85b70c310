// The teacher sign-in log of a day on real school databases: a new row's checks (the exact
// moment for duplicates, serving teachers, each teacher's holiday calendar), a
// stored entry's time changed with its audit entry, a change refused by the database keeping the
// stored entry, a deletion's audit entry, the day remark, and the teacher fixed on stored rows.
#include <QSqlQuery>
#include <QTest>

#include "attendance/kdTLogDm.h"
#include "framework/TrxLog.h"
#include "framework/kvMainDm.h"
#include "platform/core/Errors.h"
#include "platform/data/SqlDataset.h"
#include "tests/attendance/AbsTestSupport.h"
#include "tests/attendance/StaffTestSupport.h"
#include "tests/support/School.h"
#include "tests/support/TestRegistry.h"

using namespace stafftest;

namespace {
std::unique_ptr<TdmTchLog> OpenDay(TdmMain& main, const QDate& day) {
  auto dm = std::make_unique<TdmTchLog>(main);
  dm->SetDate(day);
  dm->LoadDay();
  return dm;
}
void NewRow(TdmTchLog& dm, const QString& tch, const QTime& time, const QString& type = QStringLiteral("I")) {
  dm.tblTchLogT->Append();
  dm.tblTchLogT->FieldByName(QStringLiteral("TCHID")).SetValue(tch);
  dm.tblTchLogT->FieldByName(QStringLiteral("LOGDATE")).SetValue(QDateTime(dm.LogDate(), time));
  dm.tblTchLogT->FieldByName(QStringLiteral("LOGTYPE")).SetValue(type);
}
bool Find(TdmTchLog& dm, const QString& tch, const QTime& time) {
  return dm.tblTchLogT->Locate(QStringLiteral("TCHID;LOGDATE"), QVariantList{tch, QDateTime(dm.LogDate(), time)});
}
}  // namespace

class TestTchLogDm : public QObject {
  Q_OBJECT
 private slots:
  // A new row starts at 00:00:00 of the day shown as "I" with the teacher's names once he is
  // typed; posted unchanged it is stored, and a second one for the same teacher is refused.
  void newRowDefaults() {
    qvtest::School school;
    QVERIFY2(school.Create(), qPrintable(qvtest::FbTestDb::SkipReason()));
    AddStaff(*school.main);
    auto dm = OpenDay(*school.main, Monday);
    dm->tblTchLogT->Append();
    QCOMPARE(dm->tblTchLogT->FieldByName(QStringLiteral("LOGDATE")).AsDateTime(), QDateTime(Monday, QTime(0, 0)));
    QCOMPARE(dm->tblTchLogT->FieldByName(QStringLiteral("LOGTYPE")).AsString(), QStringLiteral("I"));
    dm->tblTchLogT->FieldByName(QStringLiteral("TCHID")).SetValue(QStringLiteral("T03"));
    QCOMPARE(dm->tblTchLogT->FieldByName(QStringLiteral("NAME")).AsString(), QStringLiteral("Chong"));
    QCOMPARE(dm->tblTchLogT->FieldByName(QStringLiteral("SEX")).DisplayText(), QStringLiteral("L"));
    dm->tblTchLogT->Post();
    QCOMPARE(LogRows(*school.main, "T03"), QStringList({"07/03 00:00:00 I"}));
    dm->tblTchLogT->Append();
    dm->tblTchLogT->FieldByName(QStringLiteral("TCHID")).SetValue(QStringLiteral("T03"));
    QCOMPARE(abstest::Refusal([&] { dm->tblTchLogT->Post(); }), QStringLiteral("Record Already Exist !"));
    QCOMPARE(dm->tblTchLogT->State(), DataSetState::Insert);
    QVERIFY(Audit(*school.main).isEmpty());  // insertions are not audited
  }

  // The checks of a new row. T01 has an entry at 00:00:00 and at 07:20:00 on Monday: only the
  // exact moment is a duplicate.
  void newRowChecks_data() {
    QTest::addColumn<QDate>("day");
    QTest::addColumn<QString>("tch");
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("the same moment") << Monday << "T01" << QTime(7, 20) << "I" << "Record Already Exist !";
    QTest::newRow("another moment of a day with an entry at 00:00") << Monday << "T01" << QTime(8, 0) << "O" << "";
    QTest::newRow("another teacher at that moment") << Monday << "T02" << QTime(7, 20) << "I" << "";
    QTest::newRow("an unknown teacher") << Monday << "X99" << QTime(7, 0) << "I" << "Code X99 Not Found !";
    QTest::newRow("a teacher who quit") << Monday << "T09" << QTime(7, 0) << "I" << "Code T09 Not Found !";
    QTest::newRow("a teacher on a teachers' holiday") << Saturday << "T01" << QTime(7, 0) << "I"
                                                      << "Holiday's Date entered !";
    QTest::newRow("a guard on a teachers' holiday") << Saturday << "T03" << QTime(7, 0) << "I" << "";
    QTest::newRow("a guard on the staff's holiday") << StaffHoliday << "T03" << QTime(7, 0) << "I"
                                                    << "Holiday's Date entered !";
    QTest::newRow("a teacher on the staff's holiday") << StaffHoliday << "T01" << QTime(7, 0) << "I" << "";
  }
  void newRowChecks() {
    QFETCH(QDate, day);
    QFETCH(QString, tch);
    QFETCH(QTime, time);
    QFETCH(QString, type);
    QFETCH(QString, refusal);
    qvtest::School school;
    QVERIFY2(school.Create(), qPrintable(qvtest::FbTestDb::SkipReason()));
    AddStaff(*school.main);
    Exec(*school.main, "INSERT INTO TchLog (LogDate, TchID, LogType) VALUES (?, 'T01', 'I')", {At(2016, 3, 7, 0, 0)});
    Exec(*school.main, "INSERT INTO TchLog (LogDate, TchID, LogType) VALUES (?, 'T01', 'I')", {At(2016, 3, 7, 7, 20)});
    auto dm = OpenDay(*school.main, day);
    NewRow(*dm, tch, time, type);
    const int before = Count(*school.main, "SELECT COUNT(*) FROM TchLog");
    QCOMPARE(abstest::Refusal([&] { dm->tblTchLogT->Post(); }), refusal);
    QCOMPARE(Count(*school.main, "SELECT COUNT(*) FROM TchLog"), before + (refusal.isEmpty() ? 1 : 0));
    QCOMPARE(dm->tblTchLogT->State(), refusal.isEmpty() ? DataSetState::Browse : DataSetState::Insert);
  }

  // Changing the time of a stored entry moves it, and writes one "E" entry with the old and the
  // new row under "STL", the day as reference and the teacher as card.
  void changeTimeOfStoredEntry() {
    qvtest::School school;
    QVERIFY2(school.Create(), qPrintable(qvtest::FbTestDb::SkipReason()));
    AddStaff(*school.main);
    school.main->Session.UserCode = QStringLiteral("ADMIN");
    Exec(*school.main, "INSERT INTO TchLog (LogDate, TchID, LogType, Remark) VALUES (?, 'T01', 'L', 'Lewat')",
         {At(2016, 3, 7, 7, 40)});
    auto dm = OpenDay(*school.main, Monday);
    QCOMPARE(dm->tblTchLogT->RecordCount(), 1);
    QCOMPARE(dm->tblTchLogT->FieldByName(QStringLiteral("LOGDATE")).DisplayText(), QStringLiteral("07:40:00 AM"));
    dm->tblTchLogT->Edit();
    QVERIFY(dm->tblTchLogT->FieldByName(QStringLiteral("TCHID")).ReadOnly);
    dm->tblTchLogT->FieldByName(QStringLiteral("LOGDATE")).SetValue(At(2016, 3, 7, 7, 25));
    dm->tblTchLogT->FieldByName(QStringLiteral("LOGTYPE")).SetValue(QStringLiteral("I"));
    dm->tblTchLogT->Post();
    QCOMPARE(LogRows(*school.main, "T01"), QStringList({"07/03 07:25:00 I Lewat"}));
    QCOMPARE(Audit(*school.main), QStringList({"E STL 07/03/2016 T01"}));
    const QString history = school.main->db->Scalar(QStringLiteral("SELECT History FROM TrxLog")).toString();
    QVERIFY2(history.contains(QStringLiteral("TCHLOG          Old")) && history.contains(QStringLiteral("TCHLOG          New")),
             qPrintable(history));
    QCOMPARE(school.main->db->Scalar(QStringLiteral("SELECT UserID FROM TrxLog")).toString(), QStringLiteral("ADMIN"));
    // A second change of the same row replaces the entry at its new moment.
    dm->tblTchLogT->Edit();
    dm->tblTchLogT->FieldByName(QStringLiteral("REMARK")).SetValue(QStringLiteral("Kad hilang"));
    dm->tblTchLogT->Post();
    QCOMPARE(LogRows(*school.main, "T01"), QStringList({"07/03 07:25:00 I Kad hilang"}));
    QCOMPARE(Count(*school.main, "SELECT COUNT(*) FROM TrxLog"), 2);
  }

  // A change the database refuses (the teacher has an entry at the new moment) keeps the stored
  // entry and writes no audit entry; the row stays in edit, and cancelling leaves nothing behind.
  void refusedChangeKeepsTheStoredEntry() {
    qvtest::School school;
    QVERIFY2(school.Create(), qPrintable(qvtest::FbTestDb::SkipReason()));
    AddStaff(*school.main);
    Exec(*school.main, "INSERT INTO TchLog (LogDate, TchID, LogType) VALUES (?, 'T01', 'I')", {At(2016, 3, 7, 7, 20)});
    Exec(*school.main, "INSERT INTO TchLog (LogDate, TchID, LogType) VALUES (?, 'T01', 'O')", {At(2016, 3, 7, 13, 0)});
    auto dm = OpenDay(*school.main, Monday);
    QVERIFY(Find(*dm, "T01", QTime(13, 0)));
    dm->tblTchLogT->Edit();
    dm->tblTchLogT->FieldByName(QStringLiteral("LOGDATE")).SetValue(At(2016, 3, 7, 7, 20));
    QVERIFY_THROWS_EXCEPTION(std::exception, dm->tblTchLogT->Post());
    QCOMPARE(dm->tblTchLogT->State(), DataSetState::Edit);
    QCOMPARE(LogRows(*school.main, "T01"), QStringList({"07/03 07:20:00 I", "07/03 13:00:00 O"}));
    QVERIFY(Audit(*school.main).isEmpty());
    // Put right, the same edit goes through with one audit entry.
    dm->tblTchLogT->FieldByName(QStringLiteral("LOGDATE")).SetValue(At(2016, 3, 7, 13, 5));
    dm->tblTchLogT->Post();
    QCOMPARE(LogRows(*school.main, "T01"), QStringList({"07/03 07:20:00 I", "07/03 13:05:00 O"}));
    QCOMPARE(Audit(*school.main), QStringList({"E STL 07/03/2016 T01"}));
    QCOMPARE(school.main->db->Scalar(QStringLiteral("SELECT History FROM TrxLog")).toString().count(QStringLiteral("New")),
             1);
  }

  // Deleting removes the stored entry (that moment only) and writes one "D" entry.
  void deleteWritesItsEntry() {
    qvtest::School school;
    QVERIFY2(school.Create(), qPrintable(qvtest::FbTestDb::SkipReason()));
    AddStaff(*school.main);
    Exec(*school.main, "INSERT INTO TchLog (LogDate, TchID, LogType) VALUES (?, 'T02', 'I')", {At(2016, 3, 7, 7, 10)});
    Exec(*school.main, "INSERT INTO TchLog (LogDate, TchID, LogType) VALUES (?, 'T02', 'O')", {At(2016, 3, 7, 14, 0)});
    auto dm = OpenDay(*school.main, Monday);
    QVERIFY(Find(*dm, "T02", QTime(7, 10)));
    dm->tblTchLogT->Delete();
    QCOMPARE(LogRows(*school.main, "T02"), QStringList({"07/03 14:00:00 O"}));
    QCOMPARE(Audit(*school.main), QStringList({"D STL 07/03/2016 T02"}));
  }

  // The day remark: none on a day without entries; the first Update stores it, later ones replace
  // it; quotes are kept as typed; another day has its own.
  void dayRemark() {
    qvtest::School school;
    QVERIFY2(school.Create(), qPrintable(qvtest::FbTestDb::SkipReason()));
    AddStaff(*school.main);
    auto dm = OpenDay(*school.main, Monday);
    QVERIFY(!dm->SaveDayRemark(QStringLiteral("Mesyuarat")));
    QCOMPARE(Count(*school.main, "SELECT COUNT(*) FROM TchLogH"), 0);
    Exec(*school.main, "INSERT INTO TchLog (LogDate, TchID, LogType) VALUES (?, 'T02', 'I')", {At(2016, 3, 7, 7, 10)});
    dm->LoadDay();
    QVERIFY(dm->SaveDayRemark(QStringLiteral("Mesyuarat")));
    QVERIFY(dm->SaveDayRemark(QStringLiteral("Hari Guru's")));
    QCOMPARE(Count(*school.main, "SELECT COUNT(*) FROM TchLogH"), 1);
    auto again = OpenDay(*school.main, Monday);
    QCOMPARE(again->DayRemark(), QStringLiteral("Hari Guru's"));
    QCOMPARE(school.main->db->Scalar(QStringLiteral("SELECT LogDate FROM TchLogH")).toDateTime(), At(2016, 3, 7, 0, 0));
    again->SetDate(Tuesday);
    again->LoadDay();
    QCOMPARE(again->DayRemark(), QString());
    QCOMPARE(again->tblTchLogT->RecordCount(), 0);
  }
};

QV_REGISTER_TEST(TestTchLogDm)
#include "tst_kdTLogDm.moc"
