// The height and weight sheet on real school databases: the new sheet's semester from the date,
// the semester preset from the standard's open tests, the rows of the class with zero figures,
// save, load and delete; the "HEALTH" right on entry, save and delete (a delete without it is
// refused).
#include <QTest>

#include "cocurricular/kdGrowDm.h"
#include "tests/cocurricular/CcTestSupport.h"
#include "tests/support/TestRegistry.h"

using namespace cctest;

namespace {
const QString kWhere = QStringLiteral("Class=? AND SmesYear=? AND SmesNo=?");
const QStringList kFigures{QStringLiteral("Height"), QStringLiteral("Weight")};

void NewSheet(TdmGrow& dm, const QString& cls, int smesNo = 1) {
  dm.tblM->Insert();
  dm.tblM->FieldByName(QStringLiteral("Class")).SetValue(cls);
  dm.tblM->FieldByName(QStringLiteral("SmesNo")).SetValue(smesNo);
  dm.RequireKey();
  dm.RequireHealthRights();
  dm.GenerateDetail();
}

void Tests(TdmMain& main, const QList<std::pair<int, int>>& testClosed) {
  Exec(main, QStringLiteral("DELETE FROM TestFile"));
  for (const auto& [no, closed] : testClosed)
    Exec(main, QStringLiteral("INSERT INTO TestFile (Standard, TestNo, Closed) VALUES ('3', ?, ?)"), {no, closed});
}
}  // namespace

class tst_kdGrowDm : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void newSemester_data() {
    QTest::addColumn<QDate>("today");
    QTest::addColumn<int>("semester");  // 0: none
    QTest::newRow("before the year") << QDate(2025, 1, 5) << 0;
    QTest::newRow("first day") << QDate(2025, 1, 6) << 1;
    QTest::newRow("in semester 1") << QDate(2025, 5, 30) << 1;
    QTest::newRow("first day of 2") << QDate(2025, 6, 9) << 2;
    QTest::newRow("year end") << QDate(2025, 12, 31) << 2;
  }
  void newSemester() {
    QFETCH(QDate, today);
    QFETCH(int, semester);
    QCOMPARE(GrowNewSemester(today, QDate(2025, 1, 6), QDate(2025, 6, 9)).value_or(0), semester);
    // Start dates not set: no semester.
    QVERIFY(!GrowNewSemester(today, QDate(), QDate()).has_value());
  }

  void semesterPreset() {
    CC_SCHOOL(school, "growpreset.fdb");
    const QList<std::pair<QList<std::pair<int, int>>, int>> cases{
        {{{1, 0}, {7, 1}, {8, 0}}, 2},   // test 8 open, test 7 closed
        {{{8, 0}, {7, 0}}, 1},           // both open: the first in test order
        {{{7, 1}, {8, 1}, {9, 0}}, 3},   // test 9 gives semester 3, kept as it is
        {{{1, 0}, {7, 1}, {8, 1}}, 0},   // none open from 7 on
    };
    for (const auto& [tests, semester] : cases) {
      Tests(main, tests);
      QCOMPARE(GrowSemesterPreset(*main.db, QStringLiteral("3")).value_or(0), semester);
    }
    // Choosing the class sets the semester; without an open test the semester stays.
    Tests(main, {{7, 1}, {8, 0}});
    TdmGrow dm(main);
    dm.tblM->Insert();
    dm.tblM->FieldByName(QStringLiteral("SmesNo")).SetValue(1);
    dm.tblM->FieldByName(QStringLiteral("Class")).SetValue(QStringLiteral("3A"));
    QCOMPARE(dm.tblM->FieldValue(QStringLiteral("SmesNo")).toInt(), 2);
    QCOMPARE(dm.tblM->FieldValue(QStringLiteral("ClassDesc")).toString(), QStringLiteral("Tiga Amanah"));
    QCOMPARE(dm.tblM->FieldValue(QStringLiteral("SmesYear")).toInt(), 2025);  // the year of STDATE1
    Tests(main, {});
    dm.tblM->FieldByName(QStringLiteral("Class")).SetValue(QStringLiteral("3B"));
    QCOMPARE(dm.tblM->FieldValue(QStringLiteral("SmesNo")).toInt(), 2);
    dm.tblM->Cancel();
  }

  void oneSheet() {
    CC_SCHOOL(school, "growsheet.fdb");
    Exec(main, QStringLiteral("DELETE FROM TestFile"));
    TdmGrow dm(main);
    NewSheet(dm, QStringLiteral("3A"), 2);
    QCOMPARE(Rows(*dm.tblD, kFigures), (QStringList{"1:S01:0:0", "2:S02:0:0", "3:S03:0:0"}));
    SetRow(dm, QStringLiteral("S01"), QStringLiteral("Height"), 150.5);
    SetRow(dm, QStringLiteral("S01"), QStringLiteral("Weight"), 45);
    dm.tblM->Post();
    QCOMPARE(Stored(main, "StuGrowD", kWhere, {"3A", 2025, 2}, kFigures),
             (QStringList{"1:S01:150.5:45", "2:S02:0:0", "3:S03:0:0"}));
    QVERIFY(Open(dm, {"3A", 2025, 2}));
    QCOMPARE(dm.tblD->FieldByName(QStringLiteral("StuName")).AsString(), QStringLiteral("Aminah"));
    dm.tblM->Delete();
    QCOMPARE(Count(main, QStringLiteral("SELECT COUNT(*) FROM StuGrow")), 0);
    QCOMPARE(Count(main, QStringLiteral("SELECT COUNT(*) FROM StuGrowD")), 0);
    // Before the first semester's start a new sheet has no semester, and its key is incomplete.
    Exec(main, QStringLiteral("UPDATE SysConfig SET StDate1 = ?"), {QDate::currentDate().addDays(1)});
    dm.tblM->Insert();
    QVERIFY(dm.tblM->FieldByName(QStringLiteral("SmesNo")).IsNull());
    dm.tblM->FieldByName(QStringLiteral("Class")).SetValue(QStringLiteral("3A"));
    QCOMPARE(Refusal([&] { dm.RequireKey(); }), QStringLiteral("Class, Year, Smester# must have value ! "));
    dm.tblM->Cancel();
  }

  // Under the class-level switch the health teacher enters, saves and deletes; another teacher
  // may start an edit but neither enter, save nor delete the sheet.
  void healthRights() {
    CC_SCHOOL(school, "growrights.fdb");
    Exec(main, QStringLiteral("DELETE FROM TestFile"));
    {
      TdmGrow dm(main);
      NewSheet(dm, QStringLiteral("3A"));
      dm.tblM->Post();
      NewSheet(dm, QStringLiteral("3B"));
      dm.tblM->Post();
    }
    Exec(main, QStringLiteral("UPDATE SysConfig SET SecuChk = 1"));
    const QString denied = QStringLiteral("You have no right to add/edit/delete.");
    Login(main, QStringLiteral("T03"), false);  // form teacher of 3B only
    TdmGrow dm(main);
    QCOMPARE(dm.sqlLookup->RecordCount(), 1);
    dm.SetListSQL(QString::fromLatin1(TdmGrow::kListSQL));
    QVERIFY(Open(dm, {"3A", 2025, 1}));
    dm.tblM->Edit();  // no right is asked to start an edit
    QCOMPARE(Refusal([&] { dm.RequireHealthRights(); }), denied);
    QCOMPARE(Refusal([&] { dm.tblM->Post(); }), denied);
    dm.tblM->Cancel();
    QCOMPARE(Refusal([&] { dm.tblM->Delete(); }), denied);
    QCOMPARE(Count(main, QStringLiteral("SELECT COUNT(*) FROM StuGrowD WHERE Class='3A'")), 3);
    Login(main, QStringLiteral("T02"), false);  // health teacher of 3A
    TdmGrow h(main);
    QCOMPARE(h.sqlLookup->RecordCount(), 1);
    h.tblM->Delete();
    QCOMPARE(Count(main, QStringLiteral("SELECT COUNT(*) FROM StuGrowD WHERE Class='3A'")), 0);
  }
};

QV_REGISTER_TEST(tst_kdGrowDm)
#include "tst_kdGrowDm.moc"
