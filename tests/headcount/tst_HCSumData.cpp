// Head Count (3-Summary): the key lines of a row (every family always, the intermediate targets
// even over nothing); on a database the students' own UPSR grades, the tracked tests, a stored
// sheet counted once, the rows per class and the one row by standard, a standard without settings.
#include <QTest>

#include "framework/RbFuncs.h"
#include "headcount/HCSumData.h"
#include "platform/core/Errors.h"
#include "platform/data/Dataset.h"
#include "tests/headcount/HCountSchool.h"
#include "tests/support/School.h"
#include "tests/support/TestRegistry.h"

using namespace hctest;

namespace {
QString SumRow(Dataset& rows, const QString& cls, const QString& key) {
  if (!rows.Locate(QStringLiteral("Class"), cls)) return QStringLiteral("<no row>");
  return RbGetValue(rows.FieldByName(QStringLiteral("GradeStr")).AsString(), key);
}
}  // namespace

class tst_HCSumData : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void keysOverNothing() {
    THCKeyList keys;
    HCSumKeys(keys, {}, {}, {}, {}, false);
    for (const char* family : {"UPSR", "TOV", "ETR", "AT1", "AT2", "AT3", "AT4", "OTI1", "OTI2"}) {
      const QString f = QLatin1String(family);
      QCOMPARE(keys.Value(f + QStringLiteral("TotS")), QStringLiteral("0"));
      QCOMPARE(keys.Value(f + QStringLiteral("GrdD")), QStringLiteral("0"));
      QVERIFY2(!keys.Has(f + QStringLiteral("GrdAp")), family);
    }
    QVERIFY(!keys.Has(QStringLiteral("TOVTotS_C")));
    QVERIFY(!keys.Has(QStringLiteral("DifGrdA")));
  }

  // Standard 4, MATH (paper M, rate 10), tracked tests T1, T2, T4, S2: 4A computed from test 2
  // (41, 42, 43: C) with UPSR grades A, none and "B+"; 4B from its sheet (B01 UPSR C, TOV 85, ETR
  // 90; X02 no student, TOV 20, ETR 30); 5A has no head-count settings.
  void build() {
    qvtest::School school(qvtest::School::RecordMessages);
    QVERIFY2(school.Create(QStringLiteral("hcsum.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    TdmMain& main = *school.main;
    AddSchoolYear(main, 3);
    Exec(main, QStringLiteral("UPDATE Student SET UPSRM = 'A' WHERE Code = 'S01'"));
    Exec(main, QStringLiteral("UPDATE Student SET UPSRM = NULL WHERE Code = 'S02'"));
    AddStudent(main, QStringLiteral("B01"), QStringLiteral("4B"), 1);
    Exec(main, QStringLiteral("UPDATE Student SET UPSRM = 'C ' WHERE Code = 'B01'"));
    AddMark(main, QStringLiteral("B01"), QStringLiteral("4B"), QStringLiteral("MATH"), 2, 99);
    AddStudent(main, QStringLiteral("C01"), QStringLiteral("5A"), 1);
    Exec(main, QStringLiteral("INSERT INTO HeadCnt (Class, Subject, TestYear) VALUES ('4B', 'MATH', 2016)"));
    const QString line = QStringLiteral("INSERT INTO HeadCntD (Class, Subject, TestYear, ItemNo, StuID, TOV, ETR, Increase) "
                                        "VALUES ('4B', 'MATH', 2016, ?, ?, ?, ?, 5)");
    Exec(main, line, {1, "B01", 85, 90});
    Exec(main, line, {2, "X02", 20, 30});
    THCountCriteria c;
    c.FromClass = QStringLiteral("4A");
    c.ToClass = QStringLiteral("5A");
    c.FromSubject = QStringLiteral("MATH");
    c.ToSubject = QStringLiteral("SAINS");
    c.Year = 2016;
    THCSumData data;
    Dataset& rows = *data.Rows();

    c.Order = QStringLiteral("Class");
    data.Build(*main.db, c);
    QCOMPARE(data.MissingStandards(), QStringList{QStringLiteral("5")});
    QCOMPARE(rows.RecordCount(), 2);
    QCOMPARE(SumRow(rows, QStringLiteral("4A"), QStringLiteral("UPSRTotS")), QStringLiteral("2"));  // S02 has none
    QCOMPARE(SumRow(rows, QStringLiteral("4A"), QStringLiteral("UPSRGrdA")), QStringLiteral("1"));
    QCOMPARE(SumRow(rows, QStringLiteral("4A"), QStringLiteral("UPSRGrdB")), QStringLiteral("0"));  // "B+" is no B
    QCOMPARE(SumRow(rows, QStringLiteral("4A"), QStringLiteral("TOVTotS")), QStringLiteral("3"));
    QCOMPARE(SumRow(rows, QStringLiteral("4A"), QStringLiteral("AT1TotS")), QStringLiteral("0"));  // no test 1
    QCOMPARE(SumRow(rows, QStringLiteral("4A"), QStringLiteral("AT2TotS")), QStringLiteral("3"));
    QCOMPARE(SumRow(rows, QStringLiteral("4A"), QStringLiteral("AT2GrdC")), QStringLiteral("3"));
    QCOMPARE(SumRow(rows, QStringLiteral("4A"), QStringLiteral("OTI1TotS")), QStringLiteral("3"));
    QCOMPARE(SumRow(rows, QStringLiteral("4A"), QStringLiteral("TOVTotS_C")), QString());
    QCOMPARE(rows.FieldByName(QStringLiteral("TotStu")).AsInteger(), 3);
    QCOMPARE(SumRow(rows, QStringLiteral("4B"), QStringLiteral("TOVTotS")), QStringLiteral("2"));  // from the sheet only
    QCOMPARE(SumRow(rows, QStringLiteral("4B"), QStringLiteral("UPSRTotS")), QStringLiteral("1"));
    QCOMPARE(SumRow(rows, QStringLiteral("4B"), QStringLiteral("UPSRGrdC")), QStringLiteral("1"));
    QCOMPARE(SumRow(rows, QStringLiteral("4B"), QStringLiteral("AT2TotS")), QStringLiteral("1"));  // B01's test 2

    c.Order = QStringLiteral("Standard");
    data.Build(*main.db, c);
    QCOMPARE(rows.RecordCount(), 1);
    QCOMPARE(rows.FieldByName(QStringLiteral("Standard")).AsString(), QStringLiteral("4"));
    QCOMPARE(SumRow(rows, QStringLiteral("-"), QStringLiteral("TOVTotS")), QStringLiteral("5"));
    QCOMPARE(SumRow(rows, QStringLiteral("-"), QStringLiteral("UPSRTotS")), QStringLiteral("3"));
    QCOMPARE(SumRow(rows, QStringLiteral("-"), QStringLiteral("ETRGrdA")), QStringLiteral("1"));
    QCOMPARE(rows.FieldByName(QStringLiteral("TotStu")).AsInteger(), 4);

    c.FromClass = QStringLiteral("5A");
    c.ToClass = QStringLiteral("4A");
    QString error;
    try {
      data.Build(*main.db, c);
    } catch (const EQuorvelError& e) {
      error = e.Message();
    }
    QCOMPARE(error, QStringLiteral("Invalid Range For Class"));
  }
};
QV_REGISTER_TEST(tst_HCSumData)
#include "tst_HCSumData.moc"
