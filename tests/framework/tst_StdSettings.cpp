// The settings snapshot of a standard: the same values the settings module shows, for one
// standard and for all; the grade of a mark and a grade's position from its bands.
#include <QTest>
#include <memory>

#include "framework/StdSettings.h"
#include "framework/kdStdDm.h"
#include "framework/kvMainDm.h"
#include "framework/kvMarkFuc.h"
#include "tests/support/School.h"
#include "tests/support/TestRegistry.h"
#include "tests/support/TestSupport.h"

namespace {
// What the settings module shows of a standard, as a snapshot.
TStandardSettings FromModule(TdmStdSub& dm, const QString& standard) {
  // Everything below reads the module's tables as they stand for the selected standard, so this
  // has to come first. The result is the yardstick for the snapshots that TStandardSettings loads
  // itself.
  dm.SetStandard(standard);
  TStandardSettings s;
  s.Standard = standard;
  auto i = [](const Dataset& ds, const char* f) { return ds.FieldByName(QLatin1String(f)).AsInteger(); };
  const Dataset& r = *dm.tblResult;
  // A standard may have no result definition. The snapshot then keeps its default values and
  // HasResultDef is not set.
  if (!r.IsEmpty()) {
    s.HasResultDef = true;
    s.DefTest = i(r, "DEFTEST");
    s.AllTestP = i(r, "ALLTESTP");
    s.SubjTyAvr = i(r, "SUBJTYAVR");
    s.AllTest = i(r, "ALLTEST");
    s.AllTestS = i(r, "ALLTESTS");
    s.TopSubj = i(r, "TOPSUBJ");
    s.PrioSubj = i(r, "PRIOSUBJ");
    s.SubjHLM = i(r, "SUBJHLM");
    s.PassLev = i(r, "PASSLEV");
    s.PassGrd = r.FieldByName("PASSGRD").AsString();
    s.PassLevTP = i(r, "PASSLEVTP");
    s.MainOrder = i(r, "MAINORDER");
    s.ByGender = i(r, "BYGENDER");
    s.CcM110 = i(r, "CCM110");
    s.MaxDays_U = i(r, "MAXDAYS_U");
    s.MaxDays_C = i(r, "MAXDAYS_C");
    s.MaxDays_S = i(r, "MAXDAYS_S");
  }
  for (dm.tblStd->First(); !dm.tblStd->Eof(); dm.tblStd->Next()) {
    const Dataset& d = *dm.tblStd;
    // The values are listed in the member order of TStdSubject. The last one, the test flags,
    // starts empty and is filled by the loop below.
    TStdSubject subj{d.FieldByName("SUBJECT").AsString(), d.FieldByName("SUBTYPE").AsString(), i(d, "CALC"), i(d, "TOPSUBJ"),
                     i(d, "UPSRSUB"), i(d, "NOANLYS"), i(d, "PRIOORD"), {}};
    // Columns count from 1 and the array from 0, so TESTNO1 goes to index 0 and TESTNO6 to index
    // 5.
    for (int n = 0; n < 6; ++n) subj.TestNo[std::size_t(n)] = d.FieldByName(QStringLiteral("TESTNO%1").arg(n + 1)).AsInteger();
    s.Subjects << subj;
  }
  for (dm.tblTest->First(); !dm.tblTest->Eof(); dm.tblTest->Next())
    s.Tests << TTestSetting{i(*dm.tblTest, "TESTNO"), dm.tblTest->FieldByName("TDESC").AsString(), i(*dm.tblTest, "PERCENT"),
                            i(*dm.tblTest, "CLOSED") == 1};
  // Both grade tables have the same three columns, so one loop serves them, each paired with the
  // list it fills.
  for (const auto& [t, bands] : {std::pair{dm.tblGrade, &s.Grades}, std::pair{dm.tblTPGrade, &s.TPGrades}})
    for (t->First(); !t->Eof(); t->Next())
      *bands << TGradeBand{t->FieldByName("GRADE").AsString(), t->FieldByName("MARKFROM").AsFloat(),
                           t->FieldByName("MARKTO").AsFloat()};
  return s;
}
}  // namespace

class tst_StdSettings : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // Changes the data of a new school, then compares three views of it: the module, the snapshot of
  // one standard and the snapshots of all.
  void sameAsModule() {
    qvtest::School school;
    QVERIFY2(school.Create(), qPrintable(qvtest::FbTestDb::SkipReason()));
    DbConnection& db = *school.main->db;
    TdmStdSub dm(*school.main);
    db.ExecuteNonQuery("INSERT INTO Subject (Code, Description) VALUES ('BM', 'Bahasa Melayu')");
    db.ExecuteNonQuery("INSERT INTO Subject (Code, Description) VALUES ('AM', 'Agama')");
    // BM is inserted before AM, so finding AM first later on proves sorting by subject and not by
    // insertion.
    db.ExecuteNonQuery("INSERT INTO StdSubj (Standard, Subject, SubType, Calc, TestNo2, PrioOrd) VALUES ('4', 'BM', 'M', 1, 1, 2)");
    db.ExecuteNonQuery("INSERT INTO StdSubj (Standard, Subject, SubType, TestNo6) VALUES ('4', 'AM', 'G', 1)");
    db.ExecuteNonQuery("UPDATE ResultDef SET DefTest=262209, PassGrd='ABC', SubjTYAvr=1, MaxDays_C=7 WHERE Standard='4'");
    db.ExecuteNonQuery("UPDATE TestFile SET Percent=25, Closed=1, TDesc='UJIAN' WHERE Standard='4' AND TestNo=3");
    db.ExecuteNonQuery("UPDATE GradeTbl SET MarkFrom=80, MarkTo=100 WHERE Standard='4' AND Grade='A'");
    db.ExecuteNonQuery("UPDATE GradeTbl SET MarkFrom=60, MarkTo=79 WHERE Standard='4' AND Grade='B'");
    db.ExecuteNonQuery("UPDATE TPGradeTbl SET MarkFrom=5, MarkTo=6 WHERE Standard='2' AND Grade='A'");
    // Takes away the result definition of standard 6 to cover a standard without one.
    db.ExecuteNonQuery("DELETE FROM ResultDef WHERE Standard='6'");
    // The edits above went past the module by direct SQL, so its tables are read again before they
    // serve as the comparison.
    for (SqlTable* t : dm.SettingsTables()) t->Refresh();

    const TStandardSettings four = TStandardSettings::Load(db, "4");
    QVERIFY(four == FromModule(dm, "4"));
    QCOMPARE(four.Subjects.size(), 2);
    QCOMPARE(four.Subjects.first().Subject, QStringLiteral("AM"));  // subject order
    QCOMPARE(four.DefTest, 262209);
    QCOMPARE(four.PassGrd, QStringLiteral("ABC"));
    // The percentages are indexed from 0, so entry 2 belongs to test 3, which was set to 25.
    QCOMPARE(four.TestPercents()[2], 25.0);
    QVERIFY(four.TestClosed(3) && !four.TestClosed(2));
    QCOMPARE(four.FindSubject("BM")->PrioOrd, 2);
    // Index 1 stands for TestNo2, the flag set in the insert above.
    QCOMPARE(four.FindSubject("BM")->TestNo[1], 1);
    QVERIFY(four.TestPercents() == LoadTestPercents(db, "4"));
    QCOMPARE(TResultDef(four).DefTest, TResultDef::Load(db, "4").DefTest);

    const QMap<QString, TStandardSettings> all = TStandardSettings::LoadAll(db);
    QCOMPARE(all.keys(), (QStringList{"1", "2", "3", "4", "5", "6"}));
    for (const QString& s : all.keys()) {
      // Loading all standards at once must not mix their rows, so each entry is compared with the
      // module and with its own single load.
      QVERIFY2(all.value(s) == FromModule(dm, s), qPrintable(s));
      QVERIFY2(all.value(s) == TStandardSettings::Load(db, s), qPrintable(s));
    }
    QVERIFY(!all.value("6").HasResultDef);
    // The missing result definition does not affect the other tables: standard 6 still has its six
    // grade bands.
    QCOMPARE(all.value("6").Grades.size(), 6);

    // The grade of a mark and a grade's position, from the bands as from the table.
    for (double mark : {100.0, 80.0, 79.9, 60.0, 59.0, 0.0, -5.0}) {
      QCOMPARE(GradeFromTable(four.Grades, mark), GradeFromTable(db, "GradeTbl", "4", mark));
      QCOMPARE(GradeFromTable(all.value("2").TPGrades, mark), GradeFromTable(db, "TPGradeTbl", "2", mark));
    }
    // A mark in the gap between two bands takes the lower one: 79.9 has not reached 80, so it is B
    // although B ends at 79.
    QCOMPARE(GradeFromTable(four.Grades, 79.9), QStringLiteral("B"));
    QCOMPARE(GradeFromTable(four.Grades, 80), QStringLiteral("A"));
    QCOMPARE(GradeFromTable(four.Grades, -5), QString());
    // G and the empty string are not grades of the table, which tests that both versions agree on
    // unknown input too.
    for (const char* g : {"A", "C", "F", "G", ""}) QCOMPARE(GradeOrdinal(four.Grades, g), GradeOrdinal(db, "GradeTbl", g, "4"));
    // Positions count from 1, so C after A and B is 3, which leaves 0 free to mean not found.
    QCOMPARE(GradeOrdinal(four.Grades, "C"), 3);
    QCOMPARE(GradeOrdinal(four.Grades, "G"), 0);
  }
};

QV_REGISTER_TEST(tst_StdSettings)
#include "tst_StdSettings.moc"
