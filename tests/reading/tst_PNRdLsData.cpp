// The Nilam 2020 records by class, standard and school: the run of months takes week 5 of its
// last month, classes and standards without readings are listed with zeros, a student who read
// in two classes is listed once per class, TOTBOOK leaves out non-book and digital items,
// TotStuPN and TotStu; nothing to print when the range has no reading.
#include <QTest>

#include "platform/data/Dataset.h"
#include "reading/PNRdLsData.h"
#include "tests/reading/ReadRepTestSupport.h"
#include "tests/reading/ReadingTestSupport.h"
#include "tests/support/TestRegistry.h"

using readrep::Fixture;
using readrep::FieldRows;

class tst_PNRdLsData : public QObject {
  Q_OBJECT

  static void seed(TdmMain& main) {
    const Fixture f{main};
    f.cls(QStringLiteral("4A"), QStringLiteral("4"), 1);
    f.cls(QStringLiteral("1A"), QStringLiteral("1"), 1);
    f.cls(QStringLiteral("3Z"), QStringLiteral("3"), 9, 1);  // closed
    f.stu(QStringLiteral("S21"), QStringLiteral("4A"), 1);
    f.read(QStringLiteral("3A"), QStringLiteral("24031"), QStringLiteral("S01"), {{"Mal_Bk", 2}, {"NonBook", 5}, {"Digital", 3}, {"TotFict", 2}});
    f.read(QStringLiteral("3B"), QStringLiteral("24055"), QStringLiteral("S01"), {{"Chi_Bk", 1}});  // week 5 of May
    f.read(QStringLiteral("3A"), QStringLiteral("24061"), QStringLiteral("S02"), {{"Mal_Bk", 9}});  // June
    f.read(QStringLiteral("3A"), QStringLiteral("24025"), QStringLiteral("S02"), {{"Mal_Bk", 9}});  // February
  }
  static TPNRdCriteria marchToMay() { return {QStringLiteral("3A"), QStringLiteral("4A"), 2024, 3, 2024, 5, {}}; }

 private Q_SLOTS:
  void byClass() {
    READ_SCHOOL(school, "pnrd_class.fdb");
    seed(main);
    TPNRdLsData data(TPNRdLevel::Class);
    QVERIFY(data.Build(*main.db, marchToMay()));
    QCOMPARE(FieldRows(*data.Master(), {"CLASS", "STUID", "SEX", "MAL_BK", "CHI_BK", "NONBOOK", "DIGITAL", "TOTBOOK"}),
             (QStringList{"3A:S01:P:2:0:5:3:2", "3B:S01:P:0:1:0:0:1", "4A:S21:L:0:0:0:0:0"}));
  }

  void byStandard() {
    READ_SCHOOL(school, "pnrd_std.fdb");
    seed(main);
    TPNRdLsData data(TPNRdLevel::Standard);
    QVERIFY(data.Build(*main.db, marchToMay()));
    // TotStu counts every student without a quit date, the graduated one of 3A too.
    QCOMPARE(FieldRows(*data.Master(), {"STANDARD", "CLASS", "TOTBOOK", "TOTFICT", "TOTSTUPN", "TOTSTU"}),
             (QStringList{"3:3A:2:2:1:4", "3:3B:1:0:1:1", "4:4A:0:0:0:1"}));
  }

  void bySchool() {
    READ_SCHOOL(school, "pnrd_school.fdb");
    seed(main);
    TPNRdLsData data(TPNRdLevel::School);
    QVERIFY(data.Build(*main.db, marchToMay()));
    // Standard 1 has a class (outside the range): a zero row; 2, 5 and 6 have none.
    QCOMPARE(FieldRows(*data.Master(), {"STANDARD", "TOTBOOK", "TOTSTUPN", "TOTSTU"}),
             (QStringList{"1:0:0:0", "3:3:1:5", "4:0:0:1"}));
  }

  void nothingToPrint() {
    READ_SCHOOL(school, "pnrd_none.fdb");
    seed(main);
    for (TPNRdLevel level : {TPNRdLevel::Class, TPNRdLevel::Standard, TPNRdLevel::School}) {
      TPNRdLsData data(level);
      QVERIFY(!data.Build(*main.db, {QStringLiteral("5A"), QStringLiteral("6Z"), 2024, 3, 2024, 5, {}}));
      QVERIFY(!data.Build(*main.db, {QStringLiteral("4A"), QStringLiteral("3A"), 2024, 3, 2024, 5, {}}));  // reversed
      QVERIFY(!data.Build(*main.db, {QStringLiteral("3A"), QStringLiteral("4A"), 2024, 4, 2024, 4, {}}));  // April: none
    }
  }
};
QV_REGISTER_TEST(tst_PNRdLsData)
#include "tst_PNRdLsData.moc"
