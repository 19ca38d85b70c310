// The data of Head Count (5): the counts per class and per standard, the rates written into the
// settings by standard only (a half to the even neighbour), the starting grades rebuilt for the
// standards of the class range in one run (first row of a student wins), subjects no paper maps
// to left out, the B1/B2 mapping and the range checks.
#include <QTest>
#include <tuple>

#include "headcount/HCSubjGData.h"
#include "platform/core/Errors.h"
#include "platform/data/Dataset.h"
#include "tests/headcount/HCountSchool.h"
#include "tests/support/School.h"
#include "tests/support/TestRegistry.h"

using namespace hctest;

namespace {
THCountCriteria Criteria(const QString& order, const QString& to = QStringLiteral("4B")) {
  THCountCriteria c;
  c.FromClass = QStringLiteral("4A");
  c.ToClass = to;
  c.FromSubject = QStringLiteral("AGAMA");
  c.ToSubject = QStringLiteral("SAINS");
  c.Year = 2016;
  c.Order = order;
  return c;
}

// "Standard:Class:Subject:TotStu:TOV A..E/pass:ETR A..E/pass" per row.
QStringList Rows(Dataset& d) {
  const auto i = [&](const QString& f) { return QString::number(d.FieldValue(f).toInt()); };
  QStringList out;
  for (d.First(); !d.Eof(); d.Next()) {
    QString row = d.FieldValue(QStringLiteral("Standard")).toString() + u':' + d.FieldValue(QStringLiteral("Class")).toString() +
                  u':' + d.FieldValue(QStringLiteral("Subject")).toString() + u':' + i(QStringLiteral("TotStu"));
    for (const QString& fam : {QStringLiteral("TOV"), QStringLiteral("ETR")}) {
      row += u':';
      for (const char* g : {"A", "B", "C", "D", "E"}) row += i(fam + QStringLiteral("G") + QLatin1String(g));
      row += u'/' + i(fam + QStringLiteral("Pass"));
    }
    out << row;
  }
  return out;
}

// 4A has a stored MATH sheet of eight lines (TOV 1 A, 3 B, 2 C, 1 D, 1 E); 4B has two students
// computed from their marks (B01 test 2 of 75, B02 no mark).
void AddSheet(TdmMain& main) {
  AddSchoolYear(main, 8);
  Exec(main, QStringLiteral("INSERT INTO HeadCnt (Class, Subject, TestYear) VALUES ('4A', 'MATH', 2016)"));
  const QString line = QStringLiteral("INSERT INTO HeadCntD (Class, Subject, TestYear, ItemNo, StuID, TOV, ETR, Increase) "
                                      "VALUES ('4A', 'MATH', 2016, ?, ?, ?, ?, 0)");
  const double tov[] = {85, 65, 65, 65, 45, 45, 25, 10};
  const double etr[] = {90, 80, 70, 65, 60, 45, 30, 15};
  for (int k = 0; k < 8; ++k) Exec(main, line, {k + 1, QStringLiteral("S%1").arg(k + 1, 2, 10, QLatin1Char('0')), tov[k], etr[k]});
  AddStudent(main, QStringLiteral("B01"), QStringLiteral("4B"), 1);
  AddStudent(main, QStringLiteral("B02"), QStringLiteral("4B"), 2);
  AddMark(main, QStringLiteral("B01"), QStringLiteral("4B"), QStringLiteral("MATH"), 2, 75);
}

QString Setting(TdmMain& main, const char* column) {
  return main.db->Scalar(QStringLiteral("SELECT %1 FROM HeadCDef WHERE Standard = '4'").arg(QLatin1String(column))).toString();
}
}  // namespace

#define HCSG_SCHOOL(var)                                                                           \
  qvtest::School var(qvtest::School::RecordMessages);                                            \
  QVERIFY2(var.Create(QStringLiteral("hcsg.fdb")), qPrintable(qvtest::FbTestDb::SkipReason())); \
  AddSheet(*var.main);                                                                           \
  TdmMain& main = *var.main

class tst_HCSubjGData : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void wholeRate_data() {
    QTest::addColumn<double>("percent");
    QTest::addColumn<int>("rate");
    QTest::newRow("12.5") << 12.5 << 12;
    QTest::newRow("37.5") << 37.5 << 38;
    QTest::newRow("0.5") << 0.5 << 0;
    QTest::newRow("35 of 120 A") << 42.0 / 120 * 100 << 35;
    QTest::newRow("90 of 120 passes") << 108.0 / 120 * 100 << 90;
    QTest::newRow("66.67") << 200.0 / 3 << 67;
  }
  void wholeRate() {
    QFETCH(double, percent);
    QFETCH(int, rate);
    QCOMPARE(HCWholeRate(percent), rate);
  }

  // By class: 4A from its sheet, 4B computed (75 + 10 % = 83 A; no mark: TOV "-" and ETR 0 E);
  // the settings stay; the starting grades hold the lines with a TOV only.
  void byClass() {
    HCSG_SCHOOL(school);
    const QString totStu = Setting(main, "TotStuM");
    THCSubjGData data;
    data.Build(*main.db, Criteria(QStringLiteral("Class")));
    QVERIFY(data.MissingStandards().isEmpty());
    QCOMPARE(Rows(*data.Rows()), (QStringList{"4:4A:MP5:8:13211/6:23111/6", "4:4B:MP5:2:01000/1:10001/1"}));
    Dataset& d = *data.Rows();
    d.First();
    QCOMPARE(d.FieldValue(QStringLiteral("TOVGAp")).toDouble(), 12.5);
    QCOMPARE(d.FieldValue(QStringLiteral("TOVGBp")).toDouble(), 37.5);
    QCOMPARE(d.FieldValue(QStringLiteral("TOVPassp")).toDouble(), 75.0);
    QCOMPARE(d.FieldValue(QStringLiteral("TOVGP")).toDouble(), 22.0 / 8);
    QCOMPARE(d.FieldValue(QStringLiteral("SubjDesc")).toString(), QStringLiteral("Matematik"));
    QCOMPARE(Setting(main, "TotStuM"), totStu);
    QCOMPARE(Count(main, QStringLiteral("SELECT COUNT(*) FROM StuHeadC")), 9);
    QCOMPARE(Count(main, QStringLiteral("SELECT COUNT(*) FROM StuHeadC WHERE StuID = 'B02'")), 0);
    QCOMPARE(main.db->Scalar(QStringLiteral("SELECT TOVGrd FROM StuHeadC WHERE StuID = 'B01'")).toString(), QStringLiteral("B"));
  }

  // By standard: one row with class "-", its rates (a half to the even neighbour) into the
  // settings; D counts as a pass when the pass grades hold it.
  void byStandardWritesRates() {
    HCSG_SCHOOL(school);
    Exec(main, QStringLiteral("UPDATE ResultDef SET PassGrd = 'ABCD'"));
    THCSubjGData data;
    data.Build(*main.db, Criteria(QStringLiteral("Standard")));
    QCOMPARE(Rows(*data.Rows()), (QStringList{"4:-:MP5:10:14211/8:33112/8"}));
    QCOMPARE(Setting(main, "TOVMAR"), QStringLiteral("10"));
    QCOMPARE(Setting(main, "TOVMBR"), QStringLiteral("40"));
    QCOMPARE(Setting(main, "TOVMCR"), QStringLiteral("20"));
    QCOMPARE(Setting(main, "TOVMPR"), QStringLiteral("80"));
    QCOMPARE(Setting(main, "TotStuM"), QStringLiteral("10"));
    // 4A alone: 12.5 -> 12, 37.5 -> 38.
    data.Build(*main.db, Criteria(QStringLiteral("Standard"), QStringLiteral("4A")));
    QCOMPARE(Setting(main, "TOVMAR"), QStringLiteral("12"));
    QCOMPARE(Setting(main, "TOVMBR"), QStringLiteral("38"));
    QCOMPARE(Setting(main, "TOVMCR"), QStringLiteral("25"));
    QCOMPARE(Setting(main, "TOVMPR"), QStringLiteral("88"));
    QCOMPARE(Setting(main, "TotStuM"), QStringLiteral("8"));
  }

  // The starting grades of other standards stay; a student twice for a subject keeps his first
  // row and the run still commits; a subject no paper maps to is neither counted nor stored.
  void startingGradesRebuilt() {
    HCSG_SCHOOL(school);
    const QString row = QStringLiteral("INSERT INTO StuHeadC (StuID, Subject, Standard, Class, TOV, TOVGrd) VALUES (?, 'MATH', ?, ?, 50, 'C')");
    Exec(main, row, {"X01", "6", "6A"});
    Exec(main, row, {"OLD", "4", "4C"});
    // S01 also sits on a stored 4B sheet, with another TOV.
    Exec(main, QStringLiteral("INSERT INTO HeadCnt (Class, Subject, TestYear) VALUES ('4B', 'MATH', 2016)"));
    Exec(main, QStringLiteral("INSERT INTO HeadCntD (Class, Subject, TestYear, ItemNo, StuID, TOV, ETR, Increase) "
                              "VALUES ('4B', 'MATH', 2016, 1, 'S01', 30, 40, 0)"));
    // SAINS, no paper of standard 4 maps to it: a stored sheet and computed students.
    Exec(main, QStringLiteral("INSERT INTO HeadCnt (Class, Subject, TestYear) VALUES ('4A', 'SAINS', 2016)"));
    Exec(main, QStringLiteral("INSERT INTO HeadCntD (Class, Subject, TestYear, ItemNo, StuID, TOV, ETR, Increase) "
                              "VALUES ('4A', 'SAINS', 2016, 1, 'S02', 90, 90, 0)"));
    THCSubjGData data;
    data.Build(*main.db, Criteria(QStringLiteral("Class")));
    QCOMPARE(Rows(*data.Rows()), (QStringList{"4:4A:MP5:8:13211/6:23111/6", "4:4B:MP5:1:00010/0:00100/1"}));
    QCOMPARE(Count(main, QStringLiteral("SELECT COUNT(*) FROM StuHeadC WHERE Standard = '6'")), 1);
    QCOMPARE(Count(main, QStringLiteral("SELECT COUNT(*) FROM StuHeadC WHERE StuID = 'OLD'")), 0);
    QCOMPARE(Count(main, QStringLiteral("SELECT COUNT(*) FROM StuHeadC WHERE Subject = 'SAINS'")), 0);
    QCOMPARE(main.db->Scalar(QStringLiteral("SELECT TOV FROM StuHeadC WHERE StuID = 'S01'")).toDouble(), 85.0);
    QCOMPARE(Count(main, QStringLiteral("SELECT COUNT(*) FROM StuHeadC WHERE Standard = '4'")), 8);
  }

  // B2 comes before B1: two subjects count under MP1 and MP2; one mapped to both under MP1 only.
  void malayPapers() {
    HCSG_SCHOOL(school);
    Exec(main, QStringLiteral("INSERT INTO Subject (Code, Description, CDesc, UPSRSub) VALUES ('BM1', 'BM Pemahaman', '', 1)"));
    Exec(main, QStringLiteral("INSERT INTO Subject (Code, Description, CDesc, UPSRSub) VALUES ('BM2', 'BM Penulisan', '', 1)"));
    Exec(main, QStringLiteral("UPDATE HeadCDef SET UPSRB1S = 'BM1', UPSRB2S = 'BM2', UPSRMS = ''"));
    THCountCriteria c = Criteria(QStringLiteral("Class"), QStringLiteral("4A"));
    c.FromSubject = QStringLiteral("BM1");
    c.ToSubject = QStringLiteral("BM2");
    THCSubjGData data;
    data.Build(*main.db, c);
    QCOMPARE(Rows(*data.Rows()), (QStringList{"4:4A:MP1:8:00000/0:00008/0", "4:4A:MP2:8:00000/0:00008/0"}));
    data.Rows()->First();
    QCOMPARE(data.Rows()->FieldValue(QStringLiteral("SubjDesc")).toString(), QStringLiteral("BM Penulisan"));
    Exec(main, QStringLiteral("UPDATE HeadCDef SET UPSRB2S = 'BM1'"));
    data.Build(*main.db, c);
    QCOMPARE(Rows(*data.Rows()), (QStringList{"4:4A:MP1:8:00000/0:00008/0"}));
  }

  // A standard without settings is named and left out; a bad range writes nothing.
  void missingStandardAndRanges() {
    HCSG_SCHOOL(school);
    AddStudent(main, QStringLiteral("C01"), QStringLiteral("5A"), 1);
    THCSubjGData data;
    data.Build(*main.db, Criteria(QStringLiteral("Class"), QStringLiteral("5A")));
    QCOMPARE(data.MissingStandards(), QStringList{QStringLiteral("5")});
    QCOMPARE(data.Rows()->RecordCount(), 2);
    const int stored = Count(main, QStringLiteral("SELECT COUNT(*) FROM StuHeadC"));
    QVERIFY(stored > 0);
    for (const auto& [from, to, message] :
         {std::tuple{QStringLiteral("5A"), QStringLiteral("4A"), QStringLiteral("Invalid Range For Class")},
          std::tuple{QString(), QStringLiteral("4A"), QStringLiteral("Starting Class Cannot Be Blank !")}}) {
      THCountCriteria c = Criteria(QStringLiteral("Class"));
      c.FromClass = from;
      c.ToClass = to;
      QString got;
      try {
        data.Build(*main.db, c);
      } catch (const EQuorvelError& e) {
        got = e.Message();
      }
      QCOMPARE(got, message);
      QCOMPARE(Count(main, QStringLiteral("SELECT COUNT(*) FROM StuHeadC")), stored);
    }
  }
};
QV_REGISTER_TEST(tst_HCSubjGData)
#include "tst_HCSubjGData.moc"
