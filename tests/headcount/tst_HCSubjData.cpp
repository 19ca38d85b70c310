// Head Count (4): on a database a student's stored and computed subjects on one line in their
// paper columns, a subject mapped to two papers' worth of columns kept apart, a paper without a
// starting mark, the grade counts and their texts, the class rows, the student code range, a
// standard without settings and the range checks.
#include <QTest>
#include <tuple>

#include "headcount/HCSubjData.h"
#include "platform/core/Errors.h"
#include "platform/data/Dataset.h"
#include "tests/headcount/HCountSchool.h"
#include "tests/support/School.h"
#include "tests/support/TestRegistry.h"

using namespace hctest;

class tst_HCSubjData : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  // Standard 4: MATH is paper M (MP5, computed: test 2 41.., rate 10), SAINS paper S (MP6, 4A's
  // stored sheet: S01 65 -> 70), AGAMA paper B1 (MP1, no marks). 4B has one student, 5A no
  // head-count settings.
  void build() {
    qvtest::School school(qvtest::School::RecordMessages);
    QVERIFY2(school.Create(QStringLiteral("hcsubj.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    TdmMain& main = *school.main;
    AddSchoolYear(main, 3);
    Exec(main, QStringLiteral("UPDATE HeadCDef SET UPSRSS = 'SAINS', UPSRB1S = 'AGAMA'"));
    Exec(main, QStringLiteral("UPDATE Student SET UPSRS = 'A' WHERE Code = 'S01'"));
    AddStudent(main, QStringLiteral("B01"), QStringLiteral("4B"), 1);
    AddStudent(main, QStringLiteral("C01"), QStringLiteral("5A"), 1);
    Exec(main, QStringLiteral("INSERT INTO HeadCnt (Class, Subject, TestYear) VALUES ('4A', 'SAINS', 2016)"));
    Exec(main, QStringLiteral("INSERT INTO HeadCntD (Class, Subject, TestYear, ItemNo, StuID, TOV, ETR, Increase) "
                              "VALUES ('4A', 'SAINS', 2016, 1, 'S01', 65, 70, 5)"));
    THCSubjCriteria c;
    c.FromClass = QStringLiteral("4A");
    c.ToClass = QStringLiteral("5A");
    c.FromSubject = QStringLiteral("AGAMA");
    c.ToSubject = QStringLiteral("SAINS");
    c.FromCode = QStringLiteral("B01");
    c.ToCode = QStringLiteral("S99");
    c.Year = 2016;
    THCSubjData data;
    Dataset& classes = *data.Classes();
    Dataset& lines = *data.Lines();
    data.Build(*main.db, c);
    QCOMPARE(data.MissingStandards(), QStringList{QStringLiteral("5")});
    QCOMPARE(classes.RecordCount(), 2);
    QVERIFY(classes.Locate(QStringLiteral("Class"), QStringLiteral("4A")));
    QCOMPARE(classes.FieldByName(QStringLiteral("CDesc")).AsString(), QStringLiteral("Empat Amanah"));
    QCOMPARE(classes.FieldByName(QStringLiteral("FormTch")).AsString(), QStringLiteral("T01"));
    QCOMPARE(classes.FieldByName(QStringLiteral("TestYear")).AsInteger(), 2016);
    QCOMPARE(lines.RecordCount(), 4);

    const auto v = [&](const char* field) { return lines.FieldByName(QLatin1String(field)).Value(); };
    QVERIFY(lines.Locate(QStringLiteral("StuID"), QStringLiteral("S01")));
    QCOMPARE(v("Sex").toString(), QStringLiteral("L"));
    QCOMPARE(v("UPSR5").toString(), QStringLiteral("B+"));  // the whole grade
    QCOMPARE(v("MP5TOV").toDouble(), 41.0);
    QCOMPARE(v("MP5TOVG").toString(), QStringLiteral("C"));
    QCOMPARE(v("MP5ETR").toDouble(), 46.0);
    QCOMPARE(v("MP5ATI2").toDouble(), 41.0);
    QCOMPARE(v("MP5ATI2G").toString(), QStringLiteral("C"));
    QVERIFY(v("MP5ATI1").isNull());
    QCOMPARE(v("UPSR6").toString(), QStringLiteral("A"));  // the stored SAINS sheet on the same line
    QCOMPARE(v("MP6TOV").toDouble(), 65.0);
    QCOMPARE(v("MP6ETR").toDouble(), 70.0);
    QCOMPARE(v("MP6ETRG").toString(), QStringLiteral("B"));
    QVERIFY(v("MP1TOV").isNull());  // AGAMA: no starting mark, target 0
    QCOMPARE(v("MP1TOVG").toString(), QString());
    QCOMPARE(v("MP1ETR").toDouble(), 0.0);
    QCOMPARE(v("MP1ETRG").toString(), QStringLiteral("E"));
    QVERIFY(v("MP7ETR").isNull());  // no subject on C1
    QCOMPARE(v("TOVGB").toInt(), 1);
    QVERIFY(v("TOVGA").isNull());
    QCOMPARE(v("TOVG").toString(), QStringLiteral("1B 1C "));
    QCOMPARE(v("ETRG").toString(), QStringLiteral("1B 1C 1E "));
    QCOMPARE(v("ATI2G").toString(), QStringLiteral("1C "));

    // S02: its class has a SAINS sheet without him, so no SAINS figures.
    QVERIFY(lines.Locate(QStringLiteral("StuID"), QStringLiteral("S02")));
    QVERIFY(v("MP6ETR").isNull());
    QCOMPARE(v("MP5TOV").toDouble(), 42.0);
    QCOMPARE(v("Sex").toString(), QStringLiteral("P"));
    QVERIFY(lines.Locate(QStringLiteral("StuID"), QStringLiteral("B01")));
    QCOMPARE(v("Class").toString(), QStringLiteral("4B"));

    // The student code range.
    c.FromCode = QStringLiteral("S02");
    data.Build(*main.db, c);
    QCOMPARE(lines.RecordCount(), 2);
    QVERIFY(!lines.Locate(QStringLiteral("StuID"), QStringLiteral("S01")));
    QCOMPARE(classes.RecordCount(), 1);

    for (const auto& [from, to, message] : {std::tuple{"S03", "S01", "Invalid Range For Student ID"},
                                            std::tuple{"", "S01", "Starting Student ID Cannot Be Blank !"}}) {
      c.FromCode = QLatin1String(from);
      c.ToCode = QLatin1String(to);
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
QV_REGISTER_TEST(tst_HCSubjData)
#include "tst_HCSubjData.moc"
