// The visitor log of a day on real school databases: only parents' visits shown, the departure
// time, a remark change with its one "E" entry keeping the visit's key, a deletion's "D" entry,
// a refused write keeping the stored visit, and the rules of a new visit.
#include <QSqlQuery>
#include <QTest>

#include "attendance/kdVLogDm.h"
#include "framework/kvMainDm.h"
#include "platform/core/Errors.h"
#include "platform/data/SqlDataset.h"
#include "tests/attendance/AbsTestSupport.h"
#include "tests/attendance/StaffTestSupport.h"
#include "tests/support/School.h"
#include "tests/support/TestRegistry.h"

using namespace stafftest;

namespace {
const char* kVisit = "INSERT INTO VstLog (LogDate, VIcNo, Name, LogRem, StuID, Class, LogOut) VALUES (?, ?, ?, ?, ?, ?, ?)";
const QVariant kNoTime{QMetaType(QMetaType::QDateTime)};

void AddVisits(TdmMain& main) {
  Exec(main, kVisit, {At(2016, 3, 7, 8, 15), "800101-01-1111", "Ali", "REM", "A01", "4A", At(2016, 3, 7, 9, 0, 30)});
  Exec(main, kVisit, {At(2016, 3, 7, 10, 0), "810202-02-2222", "Siti", "MJ", "A02", "4A", kNoTime});
  Exec(main, kVisit, {At(2016, 3, 7, 11, 0), "900303-03-3333", "Kumar", "REM", "B01", "4B", kNoTime});
  Exec(main, kVisit, {At(2016, 3, 8, 8, 0), "800101-01-1111", "Ali", "REM", "A01", "4A", kNoTime});
}
std::unique_ptr<TdmVstLog> OpenVLogDay(TdmMain& main, const QDate& day) {
  auto dm = std::make_unique<TdmVstLog>(main);
  dm->SetLogDate(day);
  dm->LoadDayVisits();
  return dm;
}
QStringList StoredVLog(TdmMain& main) {
  QStringList out;
  QSqlQuery q = main.db->Execute(QStringLiteral("SELECT LogDate, VIcNo, LogRem, LogOut FROM VstLog ORDER BY LogDate"));
  while (q.next())
    out << QStringLiteral("%1 %2 %3 %4")
               .arg(q.value(0).toDateTime().toString(QStringLiteral("dd/MM hh:mm")), q.value(1).toString().trimmed(),
                    q.value(2).toString().trimmed(),
                    q.value(3).isNull() ? QStringLiteral("-") : q.value(3).toDateTime().toString(QStringLiteral("hh:mm:ss")));
  return out;
}
}  // namespace

class TestVstLogDm : public QObject {
  Q_OBJECT
 private slots:
  // The day shows the parents' visits only, by IC number; the departure shows as a time, empty
  // while the visitor is in. A day without visits is empty.
  void dayShowsParentsVisits() {
    qvtest::School school;
    QVERIFY2(school.Create(), qPrintable(qvtest::FbTestDb::SkipReason()));
    AddVisitors(*school.main);
    AddVisits(*school.main);
    auto dm = OpenVLogDay(*school.main, Monday);
    Dataset& t = *dm->tblVstLogT;
    QCOMPARE(t.RecordCount(), 2);
    QCOMPARE(t.FieldByName(QStringLiteral("VICNO")).AsString(), QStringLiteral("800101-01-1111"));
    QCOMPARE(t.FieldByName(QStringLiteral("LOGOUTS")).AsString(), QStringLiteral("09:00:30 AM"));
    t.Next();
    QCOMPARE(t.FieldByName(QStringLiteral("LOGOUTS")).AsString(), QString());
    QVERIFY(t.FieldByName(QStringLiteral("LOGOUT")).IsNull());
    dm->SetLogDate(QDate(2016, 3, 9));
    dm->LoadDayVisits();
    QCOMPARE(t.RecordCount(), 0);
  }

  // Changing a remark rewrites the visit with its key and departure unchanged (an empty
  // departure stays empty) and writes one "E" entry; deleting writes one "D" entry.
  void remarkChangeAndDelete() {
    qvtest::School school;
    QVERIFY2(school.Create(), qPrintable(qvtest::FbTestDb::SkipReason()));
    AddVisitors(*school.main);
    AddVisits(*school.main);
    auto dm = OpenVLogDay(*school.main, Monday);
    Dataset& t = *dm->tblVstLogT;
    for (const char* ic : {"800101-01-1111", "810202-02-2222"}) {
      QVERIFY(t.Locate(QStringLiteral("VICNO"), QString::fromLatin1(ic)));
      t.Edit();
      t.FieldByName(QStringLiteral("LOGREM")).SetValue(QStringLiteral("MJ"));
      t.Post();
    }
    QCOMPARE(StoredVLog(*school.main), QStringList({"07/03 08:15 800101-01-1111 MJ 09:00:30", "07/03 10:00 810202-02-2222 MJ -",
                                                "07/03 11:00 900303-03-3333 REM -", "08/03 08:00 800101-01-1111 REM -"}));
    QCOMPARE(Audit(*school.main), QStringList({"E SVL 07/03/2016 800101-01-1111", "E SVL 07/03/2016 810202-02-2222"}));
    QVERIFY(t.Locate(QStringLiteral("VICNO"), QStringLiteral("810202-02-2222")));
    t.Delete();
    QCOMPARE(Count(*school.main, "SELECT COUNT(*) FROM VstLog WHERE VIcNo='810202-02-2222'"), 0);
    QCOMPARE(Audit(*school.main).last(), QStringLiteral("D SVL 07/03/2016 810202-02-2222"));
    QCOMPARE(Count(*school.main, "SELECT COUNT(*) FROM TrxLog"), 3);
  }

  // A blank remark is refused before anything is written; a write the database refuses keeps the
  // stored visit and writes no audit entry.
  void refusedChangesKeepTheVisit() {
    qvtest::School school;
    QVERIFY2(school.Create(), qPrintable(qvtest::FbTestDb::SkipReason()));
    AddVisitors(*school.main);
    AddVisits(*school.main);
    auto dm = OpenVLogDay(*school.main, Monday);
    Dataset& t = *dm->tblVstLogT;
    t.Edit();
    QVERIFY_THROWS_EXCEPTION(EQuorvelError, t.FieldByName(QStringLiteral("LOGREM")).SetValue(QString()));
    // Another workstation stored a visit at the moment this row will take.
    Exec(*school.main, kVisit, {At(2016, 3, 7, 12, 0), "800101-01-1111", "Ali", "REM", "A01", "4A", kNoTime});
    t.FieldByName(QStringLiteral("LOGDATE")).SetValue(At(2016, 3, 7, 12, 0));
    QVERIFY_THROWS_EXCEPTION(std::exception, t.Post());
    QCOMPARE(t.State(), DataSetState::Edit);
    QCOMPARE(Count(*school.main, "SELECT COUNT(*) FROM VstLog WHERE LogDate=?", {At(2016, 3, 7, 8, 15)}), 1);
    QVERIFY(Audit(*school.main).isEmpty());
  }

  void newVisitRules_data() {
    QTest::addColumn<QString>("ic");
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("a parent") << "810202-02-2222" << QTime(15, 0) << "";
    QTest::newRow("not a parent") << "900303-03-3333" << QTime(15, 0) << "Code 900303-03-3333 Not Found !";
    QTest::newRow("the same moment") << "800101-01-1111" << QTime(8, 15) << "Record Already Exist !";
  }
  void newVisitRules() {
    QFETCH(QString, ic);
    QFETCH(QTime, time);
    QFETCH(QString, refusal);
    qvtest::School school;
    QVERIFY2(school.Create(), qPrintable(qvtest::FbTestDb::SkipReason()));
    AddVisitors(*school.main);
    AddVisits(*school.main);
    auto dm = OpenVLogDay(*school.main, Monday);
    Dataset& t = *dm->tblVstLogT;
    t.Append();
    QCOMPARE(t.FieldByName(QStringLiteral("LOGREM")).AsString(), QStringLiteral("REM"));
    t.FieldByName(QStringLiteral("VICNO")).SetValue(ic);
    t.FieldByName(QStringLiteral("LOGDATE")).SetValue(QDateTime(Monday, time));
    QCOMPARE(abstest::Refusal([&] { t.Post(); }), refusal);
    QCOMPARE(Count(*school.main, "SELECT COUNT(*) FROM VstLog"), refusal.isEmpty() ? 5 : 4);
  }
};

QV_REGISTER_TEST(TestVstLogDm)
#include "tst_kdVLogDm.moc"
