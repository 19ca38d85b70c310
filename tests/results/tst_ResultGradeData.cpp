// The data of the period analyses by grade on a real school: a period's grade per student and
// subject (the average graded by the grade table, the class-subject weight re-grading only above
// 100, "HADIR" never graded, other subjects by their last counted test's grade, no grade not
// counted), the grade table read once giving the same grades as a query per student; the class
// rows with pass grades, a seventh grade, empty classes, picks and orders; the student rows.
#include <QTest>

#include "framework/StdSettings.h"
#include "framework/YearMarks.h"
#include "platform/core/Errors.h"
#include "platform/data/Dataset.h"
#include "results/ResultGradeData.h"
#include "tests/results/AnalysisFixture.h"
#include "tests/support/TestRegistry.h"

namespace {

using resultstest::AnalysisSchool;

// Tests 1-3 in semester 1, 4-6 in semester 2, all in the year.
constexpr int kDefTest = 0x7 | (0x38 << 6) | (0x3F << 12);

// Standard 4: grades A 80, B 60, C 40, D 20, E 0 (to 100), pass grades ABC; classes 4A, 4B, 4C
// (closed) and 5A; subjects BM (marked), PJ (grade letters), HADIR (marked), all analysed.
void Setup(AnalysisSchool& s) {
  s.ResultDef(QStringLiteral("4"), QStringLiteral("ABC"));
  s.Exec(QStringLiteral("UPDATE ResultDef SET DefTest = ?"), {kDefTest});
  s.Bands(QStringLiteral("GradeTbl"), QStringLiteral("4"), {80, 60, 40, 20, 0});
  for (const char* subj : {"BM", "PJ", "HADIR"}) s.Subject(QString::fromLatin1(subj), QStringLiteral("Desc ") + QLatin1String(subj), 0);
  s.Exec(QStringLiteral("UPDATE Subject SET OrdSeq = 1 WHERE Code = 'PJ'"));
  s.StdSubj(QStringLiteral("4"), QStringLiteral("BM"), QStringLiteral("M"));
  s.StdSubj(QStringLiteral("4"), QStringLiteral("PJ"), QStringLiteral("G"));
  s.StdSubj(QStringLiteral("4"), QStringLiteral("HADIR"), QStringLiteral("M"));
  s.Exec(QStringLiteral("INSERT INTO Teacher (Code, Name, CName) VALUES ('T1', 'Cikgu Ali', 'Ali')"));
  s.Exec(QStringLiteral("INSERT INTO Class (Code, CDesc, FormTch, ClassStd, ClassPos, Closed) VALUES ('4A', 'Empat A', 'T1', '4', 2, 0)"));
  s.Exec(QStringLiteral("INSERT INTO Class (Code, CDesc, ClassStd, ClassPos) VALUES ('4B', 'Empat B', '4', 1)"));
  s.Exec(QStringLiteral("INSERT INTO Class (Code, CDesc, ClassStd, ClassPos, Closed) VALUES ('4C', 'Empat C', '4', 3, 1)"));
  s.Exec(QStringLiteral("INSERT INTO Class (Code, CDesc, ClassStd, ClassPos) VALUES ('5A', 'Lima A', '5', 1)"));
  s.Exec(QStringLiteral("INSERT INTO ClassD (Code, Subject, SubjTch, Percent) VALUES ('4A', 'BM', 'T1', 0)"));
}

TResultGradeCriteria Range(int period = 0) {
  TResultGradeCriteria c;
  c.FromClass = QStringLiteral("4A");
  c.ToClass = QStringLiteral("5Z");
  c.FromSubj = QStringLiteral("A");
  c.ToSubj = QStringLiteral("ZZ");
  c.Year = 2026;
  c.Period = period;
  return c;
}

// The row of a class and subject, as field -> text (null fields left out).
QMap<QString, QString> RowOf(Dataset& t, const QString& cls, const QString& subject) {
  for (t.First(); !t.Eof(); t.Next()) {
    if (t.FieldValue(QStringLiteral("Class")).toString() != cls || t.FieldValue(QStringLiteral("Subject")).toString() != subject) continue;
    QMap<QString, QString> out;
    for (const QString& f : t.FieldNames())
      if (const QVariant v = t.FieldValue(f); !v.isNull()) out[f] = v.toString();
    return out;
  }
  return {};
}

}  // namespace

class tst_ResultGradeData : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  // One student's grade for a period: marks (tests 1 and 2 of semester 1, test 4 of semester 2),
  // the class-subject weight and the subject type.
  void periodGrade_data() {
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("percent");
    QTest::addColumn<int>("period");
    QTest::addColumn<QString>("grade");
    QTest::addColumn<int>("ordinal");
    // BM: 50 and 60 in semester 1 (55: C), 90 in semester 2 (A); the year averages the halves.
    QTest::newRow("semester 1 average") << "BM" << "M" << 0 << 0 << "C" << 3;
    QTest::newRow("semester 2") << "BM" << "M" << 0 << 1 << "A" << 1;
    QTest::newRow("weight 50 keeps the grade") << "BM" << "M" << 50 << 0 << "C" << 3;
    QTest::newRow("weight 20000 re-grades the average times 200") << "SN" << "M" << 20000 << 0 << "B" << 2;
    QTest::newRow("HADIR is not graded") << "HADIR" << "M" << 0 << 0 << "z" << 0;
    QTest::newRow("the year: mean of the halves") << "BM" << "M" << 0 << 2 << "B" << 2;
    QTest::newRow("grade subject: last counted test") << "PJ" << "G" << 0 << 0 << "B" << 2;
    QTest::newRow("grade subject: none") << "PJ" << "G" << 0 << 1 << "" << 0;
    QTest::newRow("marked subject without marks") << "MZ" << "M" << 0 << 0 << "z" << 0;
    // TP: levels 6 and 5 in semester 1 (5.5: B by the TP bands), 2 in semester 2 (E, below the
    // TP pass level); graded as the cards and sheets grade them.
    QTest::newRow("TP subject: the level's TP band") << "TP" << "T" << 0 << 0 << "B" << 2;
    QTest::newRow("TP subject: a failing level") << "TP" << "T" << 0 << 1 << "E" << 5;
    QTest::newRow("TP subject without levels") << "TQ" << "T" << 0 << 0 << "z" << 0;
  }
  void periodGrade() {
    QFETCH(QString, subject);
    QFETCH(QString, type);
    QFETCH(int, percent);
    QFETCH(int, period);
    QFETCH(QString, grade);
    QFETCH(int, ordinal);
    QV_ANALYSIS_SCHOOL(s, "period.fdb");
    Setup(s);
    const QString stu = QStringLiteral("S1");
    s.Line(QStringLiteral("4A"), QStringLiteral("BM"), 2026, 1, 1, stu, 50);
    s.Line(QStringLiteral("4A"), QStringLiteral("BM"), 2026, 2, 1, stu, 60);
    s.Line(QStringLiteral("4A"), QStringLiteral("BM"), 2026, 4, 1, stu, 90);
    s.Line(QStringLiteral("4A"), QStringLiteral("SN"), 2026, 1, 1, stu, 0.3);  // E; 0.3 x 200 = 60: B
    s.Line(QStringLiteral("4A"), QStringLiteral("HADIR"), 2026, 1, 1, stu, 90);
    s.Line(QStringLiteral("4A"), QStringLiteral("PJ"), 2026, 1, 1, stu, 0, QStringLiteral("D"));
    s.Line(QStringLiteral("4A"), QStringLiteral("PJ"), 2026, 3, 1, stu, 0, QStringLiteral("B"));
    s.Bands(QStringLiteral("TPGradeTbl"), QStringLiteral("4"), {6, 5, 4, 3, 2, 1});
    s.Line(QStringLiteral("4A"), QStringLiteral("TP"), 2026, 1, 1, stu, 6);
    s.Line(QStringLiteral("4A"), QStringLiteral("TP"), 2026, 2, 1, stu, 5);
    s.Line(QStringLiteral("4A"), QStringLiteral("TP"), 2026, 4, 1, stu, 2);
    DbConnection& db = *s.main->db;
    const TStandardSettings settings = TStandardSettings::Load(db, QStringLiteral("4"));
    MemDataset marks;
    LoadYearMarksOfClasses(marks, db, 2026, QStringLiteral("41"), QStringLiteral("4Z"));
    const TYearMarkIndex index(marks);
    const TPeriodGrade g = PeriodGrade(settings, index, stu, subject, type, percent, period);
    QCOMPARE(g.Grade, grade);
    QCOMPARE(g.Ordinal, ordinal);
    if (type == u"T" && ordinal > 0) QCOMPARE(g.Pass, grade != u"E");
  }

  // The grade table read once grades as the query per student does.
  void bandsReadOnceGradeAlike() {
    QV_ANALYSIS_SCHOOL(s, "alike.fdb");
    Setup(s);
    DbConnection& db = *s.main->db;
    const TStandardSettings settings = TStandardSettings::Load(db, QStringLiteral("4"));
    for (double m : {0.0, 19.9, 20.0, 39.5, 40.0, 59.99, 60.0, 79.0, 80.0, 100.0, 150.0, -1.0}) {
      QCOMPARE(GradeFromTable(settings.Grades, m), GradeFromTable(db, QStringLiteral("GradeTbl"), QStringLiteral("4"), m));
      const QString g = GradeFromTable(settings.Grades, m);
      QCOMPARE(GradeOrdinal(settings.Grades, g), GradeOrdinal(db, QStringLiteral("GradeTbl"), g, QStringLiteral("4")));
    }
  }

  // A mark of 50 (a "C") passes from the pass level 40 and fails below a pass level of 60, whatever
  // the pass grades; a grade subject passes by the pass grades; a seventh grade counts in the total
  // and in passes or failures, in no grade column; a student without marks is not counted; the
  // closed class and the standard without settings give no rows; a class without students
  // still has its rows, with zero counts and no percentages.
  void classRows() {
    QV_ANALYSIS_SCHOOL(s, "classrows.fdb");
    Setup(s);
    s.Exec(QStringLiteral("INSERT INTO GradeTbl (Standard, Grade, MarkFrom, MarkTo) VALUES ('4', 'F', 0, 0)"));
    s.Exec(QStringLiteral("INSERT INTO GradeTbl (Standard, Grade, MarkFrom, MarkTo) VALUES ('4', 'G', 0, 0)"));
    s.Student(QStringLiteral("S1"), QStringLiteral("4A"), QStringLiteral("M"));
    s.Student(QStringLiteral("S2"), QStringLiteral("4A"), QStringLiteral("F"));
    s.Student(QStringLiteral("S3"), QStringLiteral("4A"), QStringLiteral("F"));  // no marks
    s.Student(QStringLiteral("S4"), QStringLiteral("4A"), QStringLiteral("F"), QDate(2026, 2, 1));  // quit
    s.Student(QStringLiteral("S5"), QStringLiteral("4C"), QStringLiteral("F"));
    s.Student(QStringLiteral("S6"), QStringLiteral("5A"), QStringLiteral("F"));
    s.Line(QStringLiteral("4A"), QStringLiteral("BM"), 2026, 1, 1, QStringLiteral("S1"), 50);  // C
    s.Line(QStringLiteral("4A"), QStringLiteral("BM"), 2026, 1, 2, QStringLiteral("S2"), 85);  // A
    s.Line(QStringLiteral("4A"), QStringLiteral("BM"), 2026, 1, 3, QStringLiteral("S4"), 85);
    s.Line(QStringLiteral("4A"), QStringLiteral("PJ"), 2026, 1, 1, QStringLiteral("S1"), 0, QStringLiteral("G"));
    s.Line(QStringLiteral("4C"), QStringLiteral("BM"), 2026, 1, 1, QStringLiteral("S5"), 85);
    s.Line(QStringLiteral("5A"), QStringLiteral("BM"), 2026, 1, 1, QStringLiteral("S6"), 85);
    TResultGradeData data(s.main->db);
    QVERIFY(data.Build(Range()));
    MemDataset& t = *data.Master();
    QCOMPARE(resultstest::Column(t, QStringLiteral("Class")), (QStringList{"4B", "4B", "4B", "4A", "4A", "4A"}));
    QMap<QString, QString> bm = RowOf(t, QStringLiteral("4A"), QStringLiteral("BM"));
    QCOMPARE(bm.value("AGrade"), QStringLiteral("1"));
    QCOMPARE(bm.value("CGrade"), QStringLiteral("1"));
    QCOMPARE(bm.value("Total"), QStringLiteral("2"));
    QCOMPARE(bm.value("Pass"), QStringLiteral("2"));
    QCOMPARE(bm.value("Fail"), QStringLiteral("0"));
    QCOMPARE(bm.value("CPcnt"), QStringLiteral("50"));
    QCOMPARE(bm.value("SmesNo"), QStringLiteral("1"));
    QCOMPARE(bm.value("TestYear"), QStringLiteral("2026"));
    QCOMPARE(bm.value("TchName"), QStringLiteral("Cikgu Ali"));
    QCOMPARE(bm.value("SubjTName"), QStringLiteral("Cikgu Ali"));
    QCOMPARE(bm.value("SubjOrd"), QStringLiteral("99"));
    QCOMPARE(bm.value("ClassOrd"), QStringLiteral("2"));
    const QMap<QString, QString> pj = RowOf(t, QStringLiteral("4A"), QStringLiteral("PJ"));
    QCOMPARE(pj.value("Total"), QStringLiteral("1"));
    QCOMPARE(pj.value("Fail"), QStringLiteral("1"));
    for (const char* f : {"AGrade", "BGrade", "CGrade", "DGrade", "EGrade", "FGrade"}) QCOMPARE(pj.value(f), QStringLiteral("0"));
    const QMap<QString, QString> empty = RowOf(t, QStringLiteral("4B"), QStringLiteral("BM"));
    QCOMPARE(empty.value("Total"), QStringLiteral("0"));
    QVERIFY(!empty.contains("APcnt") && !empty.contains("PassPcnt"));

    s.Exec(QStringLiteral("UPDATE ResultDef SET PassGrd = 'AB'"));
    QVERIFY(data.Build(Range()));
    bm = RowOf(*data.Master(), QStringLiteral("4A"), QStringLiteral("BM"));
    QCOMPARE(bm.value("Pass"), QStringLiteral("2"));
    s.Exec(QStringLiteral("UPDATE ResultDef SET PassLev = 60"));
    QVERIFY(data.Build(Range()));
    bm = RowOf(*data.Master(), QStringLiteral("4A"), QStringLiteral("BM"));
    QCOMPARE(bm.value("Pass"), QStringLiteral("1"));
    QCOMPARE(bm.value("Fail"), QStringLiteral("1"));
    QCOMPARE(bm.value("FailPcnt"), QStringLiteral("50"));
  }

  // The orders, a pick of subjects (one placeholder each; none gives an empty report), and the
  // range messages (the subjects first, not checked with a pick) and an empty class range.
  void ordersPicksAndChecks() {
    QV_ANALYSIS_SCHOOL(s, "orders.fdb");
    Setup(s);
    TResultGradeData data(s.main->db);
    TResultGradeCriteria c = Range();
    c.Order = 1;
    QVERIFY(data.Build(c));
    QCOMPARE(resultstest::Column(*data.Master(), QStringLiteral("Subject")), (QStringList{"PJ", "PJ", "BM", "BM", "HADIR", "HADIR"}));
    QCOMPARE(resultstest::Column(*data.Master(), QStringLiteral("Class")), (QStringList{"4B", "4A", "4B", "4A", "4B", "4A"}));
    c.MultiSel = true;
    c.FromSubj.clear();  // not checked with a pick
    c.Subjects = {QStringLiteral("PJ"), QStringLiteral("HADIR"), QStringLiteral("X' OR '1'='1"), QStringLiteral("P'--")};
    QVERIFY(data.Build(c));
    QCOMPARE(resultstest::Column(*data.Master(), QStringLiteral("Subject")), (QStringList{"PJ", "PJ", "HADIR", "HADIR"}));
    c.Subjects.clear();
    QVERIFY(data.Build(c));
    QCOMPARE(data.Master()->RecordCount(), 0);

    auto message = [&](TResultGradeCriteria k) {
      try {
        data.Build(k);
      } catch (const EQuorvelError& e) {
        return e.Message();
      }
      return QString();
    };
    TResultGradeCriteria k = Range();
    k.FromSubj.clear();
    k.ToClass.clear();
    QCOMPARE(message(k), QStringLiteral("Starting Subject Cannot Be Blank !"));
    k.MultiSel = true;
    QCOMPARE(message(k), QStringLiteral("Ending Class Cannot Be Blank !"));
    k = Range();
    k.FromClass = k.ToClass = QStringLiteral("3A");
    QVERIFY(!data.Build(k));
  }

  // Per student: how many of his subjects fell in each grade, sex as L/P.
  void studentRows() {
    QV_ANALYSIS_SCHOOL(s, "students.fdb");
    Setup(s);
    s.Student(QStringLiteral("S1"), QStringLiteral("4A"), QStringLiteral("M"));
    s.Student(QStringLiteral("S2"), QStringLiteral("4A"), QStringLiteral("F"));
    s.Student(QStringLiteral("S3"), QStringLiteral("4A"), QStringLiteral("X"));
    s.Exec(QStringLiteral("UPDATE Student SET SeqNo = 3 WHERE Code = 'S1'"));
    s.Exec(QStringLiteral("UPDATE Student SET SeqNo = 2 WHERE Code = 'S3'"));
    s.Line(QStringLiteral("4A"), QStringLiteral("BM"), 2026, 1, 1, QStringLiteral("S1"), 85);
    s.Line(QStringLiteral("4A"), QStringLiteral("PJ"), 2026, 1, 1, QStringLiteral("S1"), 0, QStringLiteral("A"));
    s.Line(QStringLiteral("4A"), QStringLiteral("HADIR"), 2026, 1, 1, QStringLiteral("S1"), 85);
    s.Line(QStringLiteral("4A"), QStringLiteral("BM"), 2026, 1, 2, QStringLiteral("S2"), 25);
    TResultGradeDData data(s.main->db);
    TResultGradeCriteria c = Range();
    c.ToClass = QStringLiteral("4Z");
    QVERIFY(data.Build(c));
    QCOMPARE(resultstest::Column(*data.Master(), QStringLiteral("Class")), (QStringList{"4B", "4A"}));
    MemDataset& d = *data.Detail();
    QCOMPARE(resultstest::Column(d, QStringLiteral("StuID")), (QStringList{"S2", "S3", "S1"}));
    QCOMPARE(resultstest::Column(d, QStringLiteral("Sex")), (QStringList{"P", "P", "L"}));
    QCOMPARE(resultstest::Column(d, QStringLiteral("AGrade")), (QStringList{"0", "0", "2"}));
    QCOMPARE(resultstest::Column(d, QStringLiteral("DGrade")), (QStringList{"1", "0", "0"}));
    QCOMPARE(resultstest::Column(d, QStringLiteral("SmesNo")), (QStringList{"1", "1", "1"}));
  }
};

QV_REGISTER_TEST(tst_ResultGradeData)
#include "tst_ResultGradeData.moc"
