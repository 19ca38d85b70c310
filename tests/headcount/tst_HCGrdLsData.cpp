// Head Count (1): the key lines of a row (the scaled "_C" families, the differences and the
// intermediate targets and when each is written); on a database a standard's subject per class and
// as one row, a class with a stored sheet counted once from it, a subject no paper maps to, a
// standard without settings and the checks of the standard and subject.
#include <QTest>
#include <tuple>

#include "framework/RbFuncs.h"
#include "headcount/HCGrdLsData.h"
#include "platform/core/Errors.h"
#include "platform/data/Dataset.h"
#include "tests/headcount/HCountSchool.h"
#include "tests/support/School.h"
#include "tests/support/TestRegistry.h"

using namespace hctest;

Q_DECLARE_METATYPE(THCTally)

namespace {
THCTally Tally(int total, std::array<int, 5> counts) {
  THCTally t;
  t.Total = total;
  t.Count = counts;
  return t;
}

QString Row(Dataset& rows, const QString& cls, const QString& key) {
  if (!rows.Locate(QStringLiteral("Class"), cls)) return QStringLiteral("<no row>");
  return RbGetValue(rows.FieldByName(QStringLiteral("GradeStr")).AsString(), key);
}
}  // namespace

class tst_HCGrdLsData : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  // key -> value ("" absent) for a baseline, starting and target tally.
  void keys_data() {
    QTest::addColumn<THCTally>("upsr");
    QTest::addColumn<THCTally>("tov");
    QTest::addColumn<THCTally>("etr");
    QTest::addColumn<bool>("dPasses");
    QTest::addColumn<QStringList>("expected");  // "key=value", value "" for a key not written
    const THCTally upsr = Tally(10, {2, 3, 3, 1, 1});
    QTest::newRow("equal totals: _C repeats the TOV counts")
        << upsr << Tally(4, {2, 1, 0, 1, 0}) << Tally(4, {1, 2, 1, 0, 0}) << false
        << QStringList{"TOVTotS_C=4", "TOVGrdA_C=2", "TOVGrdB_C=1", "TOVGrdD_C=1", "TOVTotP_C=3", "TOVGrdAp_C=50",
                       "DifGrdA=1", "DifGrdB=-1", "DifGrdC=-1", "DifGrdD=1", "DifTotP=-1"};
    QTest::newRow("unequal totals: truncated, D the rest")
        << upsr << Tally(3, {1, 1, 1, 0, 0}) << Tally(4, {2, 1, 1, 0, 0}) << false
        << QStringList{"TOVTotS_C=4", "TOVGrdA_C=1", "TOVGrdB_C=1", "TOVGrdC_C=1", "TOVGrdD_C=1", "TOVGrdE_C=0",
                       "TOVGrdAp=33.3333333333333", "DifGrdA=-1", "DifGrdD=1", "DifTotP=-1"};
    QTest::newRow("D passes: scaled passes are N - E, Dif counts D")
        << upsr << Tally(4, {0, 0, 2, 1, 1}) << Tally(4, {0, 1, 2, 1, 0}) << true
        << QStringList{"TOVTotP=3", "TOVTotP_C=3", "ETRTotP=4", "DifTotP=-1", "UPSRTotP=9", "OTI1TotP=4"};
    QTest::newRow("no TOV: no _C TOV, Dif or OTI")
        << upsr << Tally(0, {}) << Tally(3, {0, 0, 0, 0, 3}) << false
        << QStringList{"TOVTotS=0", "TOVGrdAp=", "TOVTotS_C=", "DifGrdA=", "DifTotP=", "OTI1TotS=", "OTI2TotS=", "ETRTotS=3",
                       "ETRTotS_C=3"};
    QTest::newRow("no baseline: no _C ETR, no UPSR fractions")
        << Tally(0, {}) << Tally(2, {1, 1, 0, 0, 0}) << Tally(2, {2, 0, 0, 0, 0}) << false
        << QStringList{"UPSRTotS=0", "UPSRGrdA=0", "UPSRGrdAp=", "UPSRTotGP=", "ETRTotS_C=", "ETRGrdA_C=", "TOVTotS_C=2"};
    QTest::newRow("baseline scaled to the targets; intermediate targets")
        << upsr << Tally(6, {0, 0, 3, 3, 0}) << Tally(6, {3, 3, 0, 0, 0}) << false
        << QStringList{"ETRTotS_C=6", "ETRGrdA_C=1", "ETRGrdB_C=1", "ETRGrdC_C=1", "ETRGrdE_C=0", "ETRGrdD_C=3",
                       "OTI1GrdA=1", "OTI1GrdB=1", "OTI1GrdC=2", "OTI1GrdD=2", "OTI2GrdA=2", "OTI2GrdB=2", "OTI2GrdC=1",
                       "OTI2GrdD=1", "OTI2TotP=5"};
  }
  void keys() {
    QFETCH(THCTally, upsr);
    QFETCH(THCTally, tov);
    QFETCH(THCTally, etr);
    QFETCH(bool, dPasses);
    QFETCH(QStringList, expected);
    THCKeyList list;
    HCGrdLsKeys(list, upsr, tov, etr, dPasses);
    for (const QString& kv : expected) {
      const QString key = kv.section(u'=', 0, 0), value = kv.section(u'=', 1);
      if (value.isEmpty()) QVERIFY2(!list.Has(key), qPrintable(key));
      else QCOMPARE(list.Value(key), value);
    }
  }

  // Standard 4, MATH (paper M, rate 10, best year 10: 2 A 3 B 3 C 1 D 1 E): 4A computed (test 2:
  // 41, 42, 43, all C; targets 46, 47, 48); 4B from its sheet (TOV 85 and 20, ETR 90 and 30) though
  // it has a current student; 5A has no head-count settings.
  void build() {
    qvtest::School school(qvtest::School::RecordMessages);
    QVERIFY2(school.Create(QStringLiteral("hcgrdls.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    TdmMain& main = *school.main;
    AddSchoolYear(main, 3);
    Exec(main, QStringLiteral("UPDATE HeadCDef SET UPSRMT = 10, UPSRMA = 2, UPSRMB = 3, UPSRMC = 3, UPSRMD = 1, UPSRME = 1"));
    AddStudent(main, QStringLiteral("B01"), QStringLiteral("4B"), 1);
    AddMark(main, QStringLiteral("B01"), QStringLiteral("4B"), QStringLiteral("MATH"), 2, 99);
    AddStudent(main, QStringLiteral("C01"), QStringLiteral("5A"), 1);
    Exec(main, QStringLiteral("INSERT INTO HeadCnt (Class, Subject, TestYear) VALUES ('4B', 'MATH', 2016)"));
    const QString line = QStringLiteral("INSERT INTO HeadCntD (Class, Subject, TestYear, ItemNo, StuID, TOV, ETR, Increase) "
                                        "VALUES ('4B', 'MATH', 2016, ?, ?, ?, ?, 5)");
    Exec(main, line, {1, "B01", 85, 90});
    Exec(main, line, {2, "X02", 20, 30});
    THCGrdLsCriteria c;
    c.Standard = QStringLiteral("4");
    c.Subject = QStringLiteral("MATH");
    c.Year = 2016;
    THCGrdLsData data;
    Dataset& rows = *data.Rows();

    c.Order = QStringLiteral("Standard");
    data.Build(*main.db, c);
    QCOMPARE(rows.RecordCount(), 1);
    QCOMPARE(rows.FieldByName(QStringLiteral("Class")).AsString(), QStringLiteral("-"));
    QCOMPARE(rows.FieldByName(QStringLiteral("TotStu")).AsInteger(), 4);
    QCOMPARE(rows.FieldByName(QStringLiteral("TchCode")).AsString(), QString());
    QCOMPARE(rows.FieldByName(QStringLiteral("SubjDesc")).AsString(), QStringLiteral("Matematik"));
    QCOMPARE(Row(rows, QStringLiteral("-"), QStringLiteral("TOVTotS")), QStringLiteral("5"));  // 4B once, from its sheet
    QCOMPARE(Row(rows, QStringLiteral("-"), QStringLiteral("TOVGrdC")), QStringLiteral("3"));
    QCOMPARE(Row(rows, QStringLiteral("-"), QStringLiteral("ETRGrdA")), QStringLiteral("1"));
    QCOMPARE(Row(rows, QStringLiteral("-"), QStringLiteral("UPSRTotS")), QStringLiteral("10"));
    QCOMPARE(Row(rows, QStringLiteral("-"), QStringLiteral("UPSRGrdAp")), QStringLiteral("20"));
    QCOMPARE(Row(rows, QStringLiteral("-"), QStringLiteral("ETRTotS_C")), QStringLiteral("5"));

    c.Order = QStringLiteral("Class");
    data.Build(*main.db, c);
    QCOMPARE(rows.RecordCount(), 2);
    QCOMPARE(Row(rows, QStringLiteral("4A"), QStringLiteral("TOVTotS")), QStringLiteral("3"));
    QCOMPARE(Row(rows, QStringLiteral("4A"), QStringLiteral("ETRGrdC")), QStringLiteral("3"));
    QCOMPARE(rows.FieldByName(QStringLiteral("TchCode")).AsString(), QStringLiteral("T03"));
    QCOMPARE(rows.FieldByName(QStringLiteral("TotStu")).AsInteger(), 3);
    QCOMPARE(Row(rows, QStringLiteral("4B"), QStringLiteral("TOVTotS")), QStringLiteral("2"));
    QCOMPARE(Row(rows, QStringLiteral("4B"), QStringLiteral("TOVGrdA")), QStringLiteral("1"));
    QCOMPARE(rows.FieldByName(QStringLiteral("TotStu")).AsInteger(), 1);

    // A subject no paper maps to: a baseline of 0 without fractions and no scaled targets.
    c.Subject = QStringLiteral("SAINS");
    c.Order = QStringLiteral("Standard");
    data.Build(*main.db, c);
    QCOMPARE(rows.RecordCount(), 1);
    QCOMPARE(Row(rows, QStringLiteral("-"), QStringLiteral("UPSRTotS")), QStringLiteral("0"));
    QCOMPARE(Row(rows, QStringLiteral("-"), QStringLiteral("UPSRGrdAp")), QString());
    QCOMPARE(Row(rows, QStringLiteral("-"), QStringLiteral("ETRTotS")), QStringLiteral("4"));  // every current student, target 0
    QCOMPARE(Row(rows, QStringLiteral("-"), QStringLiteral("TOVTotS_C")), QString());  // no SAINS marks: no TOV

    // A standard without head-count settings: no rows, named.
    c.Standard = QStringLiteral("5");
    data.Build(*main.db, c);
    QCOMPARE(rows.RecordCount(), 0);
    QCOMPARE(data.MissingStandards(), QStringList{QStringLiteral("5")});

    for (const auto& [standard, subject, message] :
         {std::tuple{"7", "MATH", "Invalid Standard 7 !"}, std::tuple{"", "MATH", "Invalid Standard  !"},
          std::tuple{"4", "", "Starting Subject Cannot Be Blank !"}}) {
      c.Standard = QLatin1String(standard);
      c.Subject = QLatin1String(subject);
      QString error;
      try {
        data.Build(*main.db, c);
      } catch (const EQuorvelError& e) {
        error = e.Message();
      }
      QCOMPARE(error, QLatin1String(message));
    }
  }
};
QV_REGISTER_TEST(tst_HCGrdLsData)
#include "tst_HCGrdLsData.moc"
