// The UPSR subject analyses built from the school's own marks on a real school database: the
// distinctions under the default minimums, the pattern texts with empty counts, the passes with
// and without "D", a test the standard does not count, the per-paper analysis with the chosen
// paper, papers left without a grade and other letters, the two-standard range and a standard
// without result settings.
#include <QTest>
#include <cmath>

#include "platform/data/Dataset.h"
#include "results/UpsrSDtnData.h"
#include "tests/results/ResultSchool.h"
#include "tests/support/TestRegistry.h"

namespace {
const char* const kPapers[] = {"MA01", "MA02", "CH01", "CH02", "ING01", "ING02", "MATH", "SAINS"};
}

class tst_UpsrSDtnData : public QObject {
  Q_OBJECT
  qvtest::ResultSchool s_;

  // Standard 6 with the eight papers and bands A 80-100, B 60-79, C 40-59, D 20-39, E 0-19.
  void standard6() {
    s_.Standard("6");
    s_.exec("UPDATE GradeTbl SET MarkFrom = 20 WHERE Standard = '6' AND Grade = 'D'");
    s_.exec("INSERT INTO GradeTbl (Standard, Grade, MarkFrom, MarkTo) VALUES ('6', 'E', 0, 19)");
    for (const char* p : kPapers) s_.Subject("6", p, "M", 1, 1);
  }
  // A student of 6A with the marks of test 1 for the eight papers in order.
  void student(const QString& code, const QList<double>& marks, int test = 1) {
    s_.Student(code, "6A", 0);
    for (int i = 0; i < 8 && i < marks.size(); ++i) s_.Mark("6A", code, kPapers[i], test, marks[i]);
  }
  static QList<double> of(int a, int b, int c, int d, int e) {
    QList<double> m;
    for (const auto& [n, mark] : {std::pair{a, 90.0}, {b, 70.0}, {c, 50.0}, {d, 30.0}, {e, 10.0}})
      for (int i = 0; i < n; ++i) m << mark;
    return m;
  }
  TUpsrSDtnCriteria criteria() {
    TUpsrSDtnCriteria c;
    c.FromClass = "6A";
    c.ToClass = "6Z";
    c.Year = 2026;
    return c;
  }
  static QMap<QString, int> categories(MemDataset& m) {
    QMap<QString, int> out;
    for (m.First(); !m.Eof(); m.Next()) out.insert(m.FieldByName("Category").AsString(), m.FieldByName("TotCnt").AsInteger());
    return out;
  }
  static QVariantHash paper(MemDataset& t, const QString& subject) {
    for (t.First(); !t.Eof(); t.Next())
      if (t.FieldByName("Subject").AsString() == subject) {
        QVariantHash h;
        for (int i = 0; i < t.FieldCount(); ++i) h.insert(t.Fields(i).FieldName(), t.Fields(i).Value());
        return h;
      }
    return {};
  }

 private Q_SLOTS:
  void init() {
    QVERIFY2(s_.Create(), qPrintable(qvtest::FbTestDb::SkipReason()));
    standard6();
  }
  void cleanup() { s_.school.reset(); }

  // Default minimums: 8 C and 1 A 7 C are listed under their patterns; 7 C 1 D takes no part;
  // 1 A 7 E takes part but passes fewer than eight papers; the patterns from the most A down.
  void defaultMinimumDistinctions() {
    student("S1", of(0, 0, 8, 0, 0));
    student("S2", of(1, 0, 7, 0, 0));
    student("S3", of(0, 0, 7, 1, 0));
    student("S4", of(1, 0, 0, 0, 7));
    student("S5", of(8, 0, 0, 0, 0));
    TUpsrSDtnData d;
    d.Build(s_.db(), criteria());
    QCOMPARE(d.StudentsFound(), 5);
    MemDataset& m = *d.Master();
    QCOMPARE(categories(m), (QMap<QString, int>{{" A,  B, 8 C,  D,  E", 1}, {"1 A,  B, 7 C,  D,  E", 1}, {"8 A,  B,  C,  D,  E", 1}}));
    m.First();
    QCOMPARE(m.FieldByName("ItemNo").AsInteger(), 997);
    QCOMPARE(m.FieldByName("Category").AsString(), "8 A,  B,  C,  D,  E");
    QCOMPARE(m.FieldByName("Passes").AsInteger(), 3);
    QCOMPARE(m.FieldByName("Total").AsInteger(), 5);
    QCOMPARE(m.FieldByName("PctOvrTotal").AsFloat(), 20.0);
    MemDataset& det = *d.Detail();
    QVERIFY(det.Locate("CODE", "S5"));
    QCOMPARE(det.FieldByName("NoGrdA").AsInteger(), 8);
    QVERIFY(det.FieldByName("NoGrdB").IsNull());
    QCOMPARE(det.FieldByName("UPSRM").AsString(), "A");
    QCOMPARE(det.FieldByName("UPSRYEAR").AsInteger(), 2026);
  }

  // 4 A and 4 D pass eight papers only when the pass grades hold "D".
  void dPasses() {
    student("S1", of(4, 0, 0, 4, 0));
    TUpsrSDtnData d;
    d.Build(s_.db(), criteria());
    QCOMPARE(paper(*d.SubjectAnalysis(), "MA01").value("Passes").toInt(), 0);
    s_.exec("UPDATE ResultDef SET PassGrd = 'ABCD' WHERE Standard = '6'");
    d.Build(s_.db(), criteria());
    QCOMPARE(paper(*d.SubjectAnalysis(), "MA01").value("Passes").toInt(), 1);
    QCOMPARE(paper(*d.SubjectAnalysis(), "MATH").value("PassPct").toDouble(), 100.0);
  }

  // A test the standard does not count grades every paper "T"; PassPct stays empty.
  void uncountedTest() {
    student("S1", of(8, 0, 0, 0, 0), 2);
    s_.exec("UPDATE ResultDef SET DefTest = ? WHERE Standard = '6'", {qvtest::kResultDefTest & ~0x2});
    TUpsrSDtnCriteria c = criteria();
    c.Test = 2;
    TUpsrSDtnData d;
    d.Build(s_.db(), c);
    const QVariantHash ma = paper(*d.SubjectAnalysis(), "MA01");
    QCOMPARE(ma.value("GrdT").toInt(), 1);
    QCOMPARE(ma.value("GrdA").toInt(), 0);
    QVERIFY(ma.value("PassPct").isNull());
    QVERIFY(d.Master()->RecordCount() == 0);
    QVERIFY(d.Detail()->Locate("CODE", "S1"));
    QCOMPARE(d.Detail()->FieldByName("UPSRB1").AsString(), "T");
  }

  // A letter-graded paper: "F" is counted in GrdF, no grade of the test in GrdT; a mark no band
  // holds in GrdT; "Subject Analysis" shows the chosen paper only; by semester the period's
  // average grades the paper.
  void paperAnalysis() {
    s_.exec("UPDATE StdSubj SET SubType = 'G' WHERE Standard = '6' AND Subject = 'SAINS'");
    s_.Student("S1", "6A", 1);
    s_.Student("S2", "6A", 2);
    s_.Student("S3", "6A", 3);
    s_.Mark("6A", "S1", "SAINS", 1, 0, "F");
    s_.Mark("6A", "S2", "SAINS", 1, 0, "A");
    s_.Mark("6A", "S1", "MATH", 1, 150);
    s_.Mark("6A", "S2", "MATH", 1, 85);
    s_.Mark("6A", "S2", "MATH", 2, 45);
    TUpsrSDtnData d;
    TUpsrSDtnCriteria c = criteria();
    d.Build(s_.db(), c);
    const QVariantHash sains = paper(*d.SubjectAnalysis(), "SAINS");
    QCOMPARE(sains.value("GrdF").toInt(), 1);
    QCOMPARE(sains.value("GrdA").toInt(), 1);
    QCOMPARE(sains.value("GrdT").toInt(), 1);
    QCOMPARE(sains.value("PassPct").toDouble(), 50.0);
    QCOMPARE(RoundTo(sains.value("GrdFPct").toDouble()), 33.33);
    const QVariantHash math = paper(*d.SubjectAnalysis(), "MATH");
    QCOMPARE(math.value("GrdT").toInt(), 2);
    QCOMPARE(math.value("GrdA").toInt(), 1);
    QCOMPARE(d.SubjectAnalysis()->RecordCount(), 8);

    c.Type = TUpsrSDtnCriteria::Subject;
    c.Paper = "MATH";
    d.Build(s_.db(), c);
    QCOMPARE(d.SubjectAnalysis()->RecordCount(), 1);
    QCOMPARE(d.SubjectAnalysis()->FieldByName("Subject").AsString(), "MATH");

    c.Type = TUpsrSDtnCriteria::SubjectAll;
    c.ByTest = false;
    c.Period = 1;
    d.Build(s_.db(), c);
    QVERIFY(d.Detail()->Locate("CODE", "S2"));
    QCOMPARE(d.Detail()->FieldByName("UPSRM").AsString(), "B");  // (85 + 45) / 2
  }

  void twoStandardsRefused() {
    QCOMPARE(TUpsrSDtnData::RangeError("5A", "6Z"), "View only 1 standard at a time!");
    QVERIFY(TUpsrSDtnData::RangeError("6A", "6Z").isEmpty());
  }

  // Without result settings the students are kept, ungraded, and the standard is named.
  void missingSettings() {
    s_.Student("S1", "5A", 1);
    TUpsrSDtnCriteria c = criteria();
    c.FromClass = "5A";
    c.ToClass = "5Z";
    TUpsrSDtnData d;
    d.Build(s_.db(), c);
    QCOMPARE(d.StudentsFound(), 1);
    QCOMPARE(d.Detail()->RecordCount(), 1);
    QCOMPARE(d.SubjectAnalysis()->RecordCount(), 0);
    QCOMPARE(d.MissingMessage(), "No Result Default for Standard 5 ! Its students are not graded.");
  }

 private:
  static double RoundTo(double v) { return std::round(v * 100) / 100; }
};

QV_REGISTER_TEST(tst_UpsrSDtnData)
#include "tst_UpsrSDtnData.moc"
