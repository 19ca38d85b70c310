// The data of Head Count (2,3): a stored sheet and a class computed from marks side by side, the
// grades, tracked tests and intermediate targets of each line, the orders, the warning for a
// standard without settings and the range checks.
#include <QTest>

#include "headcount/HCountLsData.h"
#include "platform/core/Errors.h"
#include "platform/data/Dataset.h"
#include "tests/headcount/HCountSchool.h"
#include "tests/support/School.h"
#include "tests/support/TestRegistry.h"

using namespace hctest;

namespace {
// "Class:StuID:TOV/ETR/Increase:OTI1/OTI2:grades TOV ETR OTI1 OTI2:UPSR"; an empty value as "-".
QStringList Lines(Dataset& d) {
  const auto v = [&](const char* f) {
    const QVariant x = d.FieldValue(QLatin1String(f));
    return x.isNull() ? QStringLiteral("-") : x.toString();
  };
  QStringList out;
  for (d.First(); !d.Eof(); d.Next())
    out << QStringLiteral("%1:%2:%3/%4/%5:%6/%7:%8%9%10%11:%12")
               .arg(v("Class"), v("StuID"), v("TOV"), v("ETR"), v("Increase"), v("OTI1"), v("OTI2"), v("TOVGrade"),
                    v("ETRGrade"))
               .arg(v("OTI1Grade"), v("OTI2Grade"), v("UPSR"));
  return out;
}

THCountCriteria Criteria() {
  THCountCriteria c;
  c.FromClass = QStringLiteral("4A");
  c.ToClass = QStringLiteral("5A");
  c.FromSubject = QStringLiteral("MATH");
  c.ToSubject = QStringLiteral("MATH");
  c.Year = 2016;
  return c;
}

// 4A has a stored MATH sheet; 4B (two students, one with test 2 of 75) is computed; 5A has a
// student but standard 5 has no head-count settings.
void AddSheetAndClasses(TdmMain& main) {
  AddSchoolYear(main, 3);
  Exec(main, QStringLiteral("INSERT INTO Teacher (Code, Name, CName) VALUES ('T01', 'Cikgu Ali', 'Ali')"));
  Exec(main, QStringLiteral("INSERT INTO Teacher (Code, Name, CName) VALUES ('T03', 'Cikgu Chong', 'Zhong')"));
  Exec(main, QStringLiteral("INSERT INTO HeadCnt (Class, Subject, TestYear) VALUES ('4A', 'MATH', 2016)"));
  const QString line = QStringLiteral("INSERT INTO HeadCntD (Class, Subject, TestYear, ItemNo, StuID, TOV, ETR, Increase) "
                                      "VALUES ('4A', 'MATH', 2016, ?, ?, ?, ?, ?)");
  Exec(main, line, {1, "S01", 40, 70, 30});
  Exec(main, line, {2, "S02", 41, 50, 9});
  Exec(main, line, {3, "S03", -1, QVariant(QMetaType(QMetaType::Double)), 0});
  AddStudent(main, QStringLiteral("B01"), QStringLiteral("4B"), 1);
  AddStudent(main, QStringLiteral("B02"), QStringLiteral("4B"), 2);
  AddMark(main, QStringLiteral("B01"), QStringLiteral("4B"), QStringLiteral("MATH"), 2, 75);
  AddStudent(main, QStringLiteral("C01"), QStringLiteral("5A"), 1);
}
}  // namespace

#define HC_SCHOOL(var)                                                                              \
  qvtest::School var(qvtest::School::RecordMessages);                                               \
  QVERIFY2(var.Create(QStringLiteral("hcls.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));    \
  AddSheetAndClasses(*var.main);                                                                    \
  TdmMain& main = *var.main

class tst_HCountLsData : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  // The sheet's lines as stored (an empty ETR as 0 graded E, a TOV of -1 empty), then 4B computed
  // (75 + 10 % = 83; no mark: TOV empty, ETR 0); standard 5 named, its student left out.
  void sheetAndComputedClass() {
    HC_SCHOOL(school);
    THCountLsData data;
    data.Build(*main.db, Criteria());
    QCOMPARE(data.MissingStandards(), QStringList{QStringLiteral("5")});
    QCOMPARE(data.Master()->RecordCount(), 1);
    QCOMPARE(data.Master()->FieldValue(QStringLiteral("SubjDesc")).toString(), QStringLiteral("Matematik"));
    QCOMPARE(Lines(*data.Detail()), (QStringList{
                                        "4A:S01:40/70/30:50/60:CBCB:B",
                                        "4A:S02:41/50/9:44/47:CCCC:B",
                                        "4A:S03:-/0/0:0/0:-EEE:B",
                                        "4B:B01:75/83/8:77/80:BABA:B",
                                        "4B:B02:-/0/0:0/0:-EEE:B",
                                    }));
    Dataset& d = *data.Detail();
    d.First();
    QCOMPARE(d.FieldValue(QStringLiteral("TchName")).toString(), QStringLiteral("Cikgu Ali"));
    QCOMPARE(d.FieldValue(QStringLiteral("SubjTName")).toString(), QStringLiteral("Cikgu Chong"));
    QCOMPARE(d.FieldValue(QStringLiteral("Sex")).toString(), QStringLiteral("L"));
    QCOMPARE(d.FieldValue(QStringLiteral("RESULTGRP")).toString(), QStringLiteral("Cemerlang"));
    // Tracked test 2 is test 2 (41); test 1 has no mark and prints empty.
    QCOMPARE(d.FieldValue(QStringLiteral("ATI2")).toDouble(), 41.0);
    QCOMPARE(d.FieldValue(QStringLiteral("ATI2Grade")).toString(), QStringLiteral("C"));
    QVERIFY(d.FieldValue(QStringLiteral("ATI1")).isNull());
    QVERIFY(d.FieldValue(QStringLiteral("ATI1Grade")).toString().isEmpty());
  }

  // By standard: the standard's students of a subject across classes, highest TOV first.
  void orderByStandard() {
    HC_SCHOOL(school);
    THCountLsData data;
    THCountCriteria c = Criteria();
    c.Order = QStringLiteral("Standard");
    data.Build(*main.db, c);
    QStringList order;
    for (const QString& l : Lines(*data.Detail())) order << l.section(u':', 1, 1);
    QCOMPARE(order.mid(0, 3), (QStringList{"B01", "S02", "S01"}));
    QCOMPARE(order.size(), 5);
  }

  // A class with a sheet in another year is computed for this one.
  void sheetOfAnotherYearIgnored() {
    HC_SCHOOL(school);
    Exec(main, QStringLiteral("UPDATE HeadCnt SET TestYear = 2015"));
    Exec(main, QStringLiteral("UPDATE HeadCntD SET TestYear = 2015"));
    THCountLsData data;
    data.Build(*main.db, Criteria());
    QCOMPARE(Lines(*data.Detail()).first(), QStringLiteral("4A:S01:41/46/5:42/44:CCCC:B"));
  }

  void rangeChecks_data() {
    QTest::addColumn<QString>("fromClass");
    QTest::addColumn<QString>("toClass");
    QTest::addColumn<QString>("fromSubject");
    QTest::addColumn<QString>("message");
    QTest::newRow("class reversed") << "5A" << "4A" << "MATH" << "Invalid Range For Class";
    QTest::newRow("class blank") << "" << "4A" << "MATH" << "Starting Class Cannot Be Blank !";
    QTest::newRow("subject blank") << "4A" << "5A" << "" << "Starting Subject Cannot Be Blank !";
  }
  void rangeChecks() {
    QFETCH(QString, fromClass);
    QFETCH(QString, toClass);
    QFETCH(QString, fromSubject);
    QFETCH(QString, message);
    THCountCriteria c = Criteria();
    c.FromClass = fromClass;
    c.ToClass = toClass;
    c.FromSubject = fromSubject;
    HC_SCHOOL(school);
    THCountLsData data;
    QString got;
    try {
      data.Build(*main.db, c);
    } catch (const EQuorvelError& e) {
      got = e.Message();
    }
    QCOMPARE(got, message);
  }
};
QV_REGISTER_TEST(tst_HCountLsData)
#include "tst_HCountLsData.moc"
