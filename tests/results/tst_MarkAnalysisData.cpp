// The data of the test analyses by grade on a real school: the worked example of one mark sheet
// field by field; the rows merged per standard and per school (first sheet's particulars, each
// sheet graded by its own standard); the class size of current or all students; the grading of
// marks, TP levels and letters (a mark below every band, a TP level below 1, an unknown sex);
// a standard without result settings stopping the build with its name; the range messages, the
// subject range first; no sheet; the bands read once; and the members and their report keys.
#include <QTest>

#include "framework/RepCrit.h"
#include "platform/core/Errors.h"
#include "results/MarkAnalysisData.h"
#include "tests/results/AnalysisFixture.h"
#include "tests/support/TestRegistry.h"

namespace {

using resultstest::AnalysisSchool;

const TMarkAnalysisDef& Def(const char* form) { return *FindMarkAnalysisDef(QString::fromLatin1(form)); }

TMarkAnalysisCriteria Range(const QString& fromSubj = QStringLiteral("A"), const QString& toSubj = QStringLiteral("ZZ"), int test = 2) {
  TMarkAnalysisCriteria c;
  c.FromClass = QStringLiteral("1A");
  c.ToClass = QStringLiteral("6Z");
  c.FromSubj = fromSubj;
  c.ToSubj = toSubj;
  c.Year = 2026;
  c.Test = test;
  return c;
}

// Every field of the current row that is not null, as text.
QMap<QString, QString> RowOf(Dataset& ds) {
  QMap<QString, QString> out;
  for (const QString& f : ds.FieldNames())
    if (const QVariant v = ds.FieldValue(f); !v.isNull()) out[f] = v.toString();
  return out;
}

// Students code01..codeNN of a class, boys.
void Students(AnalysisSchool& s, const QString& cls, int n, const QString& sex = QStringLiteral("M")) {
  for (int i = 1; i <= n; ++i) s.Student(cls + QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')), cls, sex);
}

}  // namespace

class tst_MarkAnalysisData : public QObject {
  Q_OBJECT

  // Standard 4: bands A 80, B 65, C 50, D 40, E 20, F 0, pass grades ABCD, BM marked in 4A.
  static void Standard4(AnalysisSchool& s) {
    s.ResultDef(QStringLiteral("4"), QStringLiteral("ABCD"));
    s.Bands(QStringLiteral("GradeTbl"), QStringLiteral("4"), {80, 65, 50, 40, 20, 0});
    s.Subject(QStringLiteral("BM"), QStringLiteral("Bahasa Melayu"), 3);
    s.StdSubj(QStringLiteral("4"), QStringLiteral("BM"), QStringLiteral("M"));
    s.Exec(QStringLiteral("INSERT INTO Teacher (Code, Name, CName) VALUES ('T1', 'Cikgu Ali', 'Ali')"));
    s.Exec(QStringLiteral("INSERT INTO Teacher (Code, Name, CName) VALUES ('T2', 'Cikgu Bee', 'Bee')"));
    s.Exec(QStringLiteral("INSERT INTO Class (Code, CDesc, FormTch, ClassPos, ClassStd) VALUES ('4A', 'Empat A', 'T1', 1, '4')"));
    s.Exec(QStringLiteral("INSERT INTO Class (Code, CDesc, FormTch, ClassPos, ClassStd) VALUES ('4B', 'Empat B', 'T2', 2, '4')"));
    s.Exec(QStringLiteral("INSERT INTO ClassD (Code, Subject, SubjTch) VALUES ('4A', 'BM', 'T2')"));
    s.Exec(QStringLiteral("INSERT INTO ClassD (Code, Subject, SubjTch) VALUES ('4B', 'BM', 'T1')"));
    s.Exec(QStringLiteral("INSERT INTO TestFile (Standard, TestNo, TDesc) VALUES ('4', 2, 'Ujian 2')"));
  }

 private Q_SLOTS:
  // One sheet of 4A: a boy with 80, a girl with 79.5, a girl with 40, a boy with 39, an absent boy.
  void workedExample() {
    QV_ANALYSIS_SCHOOL(s, "worked.fdb");
    Standard4(s);
    Students(s, QStringLiteral("4A"), 30);
    for (const char* code : {"4A02", "4A03"}) s.Exec(QStringLiteral("UPDATE Student SET Sex = 'F' WHERE Code = ?"), {code});
    s.Sheet(QStringLiteral("4A"), QStringLiteral("BM"), 2026, 2);
    const QVariantList marks{80, 79.5, 40, 39, -1};
    for (int i = 0; i < marks.size(); ++i)
      s.Line(QStringLiteral("4A"), QStringLiteral("BM"), 2026, 2, i + 1, QStringLiteral("4A%1").arg(i + 1, 2, 10, QLatin1Char('0')), marks[i]);
    TMarkAnalysisDb db(s.main->db);
    TMarkAnalysisData data(Def("repMarkClass"), db);
    data.LoadThresholds();
    QVERIFY(data.Build(Range()));
    QVERIFY(data.StoppedMessage().isEmpty());
    MemDataset& t = *data.Master();
    QCOMPARE(t.RecordCount(), 1);
    t.First();
    const QMap<QString, QString> want{
        {"Standard", "4"},   {"Class", "4A"},      {"CDesc", "Empat A"},    {"FormTch", "T1"},     {"TchName", "Cikgu Ali"},
        {"TchCName", "Ali"}, {"AGrade", "1"},      {"BGrade", "1"},         {"DGrade", "1"},       {"EGrade", "1"},
        {"Total", "4"},      {"APcnt", "25"},      {"BPcnt", "25"},         {"CPcnt", "0"},        {"DPcnt", "25"},
        {"EPcnt", "25"},     {"FPcnt", "0"},       {"Pass", "3"},           {"Fail", "1"},         {"PassPcnt", "75"},
        {"FailPcnt", "25"},  {"Subject", "BM"},    {"SubjDesc", "Bahasa Melayu"}, {"SubjCDesc", "BM"}, {"SubjTch", "T2"},
        {"SubjTName", "Cikgu Bee"}, {"SubjTCName", "Bee"}, {"TestNo", "2"}, {"TestYear", "2026"}, {"TestDesc", "Ujian 2"},
        {"AGradeM", "1"},    {"BGradeF", "1"},     {"DGradeF", "1"},        {"EGradeM", "1"},      {"PassM", "1"},
        {"PassF", "2"},      {"FailM", "1"},       {"TotalM", "2"},         {"TotalF", "2"},       {"SubjOrd", "3"},
        {"TotStu", "30"},    {"ClassOrd", "1"}};
    QCOMPARE(RowOf(t), want);  // CGrade, FGrade, FailF and the other splits stay null
  }

  // 4A (30 students): 10 A, 15 B, 5 absent; 4B (28): 8 A, 20 C. One row per standard and subject,
  // and one per subject for the school, with 4A's particulars.
  void mergedRows() {
    QV_ANALYSIS_SCHOOL(s, "merged.fdb");
    Standard4(s);
    Students(s, QStringLiteral("4A"), 30);
    Students(s, QStringLiteral("4B"), 28);
    s.Sheet(QStringLiteral("4A"), QStringLiteral("BM"), 2026, 2);
    s.Sheet(QStringLiteral("4B"), QStringLiteral("BM"), 2026, 2);
    for (int i = 1; i <= 30; ++i)
      s.Line(QStringLiteral("4A"), QStringLiteral("BM"), 2026, 2, i, QStringLiteral("4A%1").arg(i, 2, 10, QLatin1Char('0')),
             i <= 10 ? 90 : i <= 25 ? 70 : -1);
    for (int i = 1; i <= 28; ++i)
      s.Line(QStringLiteral("4B"), QStringLiteral("BM"), 2026, 2, i, QStringLiteral("4B%1").arg(i, 2, 10, QLatin1Char('0')),
             i <= 8 ? 85 : 55);
    TMarkAnalysisDb db(s.main->db);
    for (const char* form : {"repMarkClassStd", "repMarkSubjStd", "repMarkClassSch"}) {
      TMarkAnalysisData data(Def(form), db);
      data.LoadThresholds();
      QVERIFY(data.Build(Range()));
      MemDataset& t = *data.Master();
      QCOMPARE(t.RecordCount(), 1);
      t.First();
      const QMap<QString, QString> row = RowOf(t);
      QCOMPARE(row.value("Class"), QString());
      QCOMPARE(row.value("Standard"), QStringLiteral("4"));
      QCOMPARE(row.value("AGrade"), QStringLiteral("18"));
      QCOMPARE(row.value("BGrade"), QStringLiteral("15"));
      QCOMPARE(row.value("CGrade"), QStringLiteral("20"));
      QCOMPARE(row.value("Total"), QStringLiteral("53"));
      QCOMPARE(t.FieldValue(QStringLiteral("APcnt")).toDouble(), 18.0 / 53 * 100);
      QCOMPARE(row.value("TotStu"), QStringLiteral("58"));  // the pupils of 4A and 4B
      QCOMPARE(row.value("CDesc"), QStringLiteral("Empat A"));
      QCOMPARE(row.value("TchName"), QStringLiteral("Cikgu Ali"));
      QCOMPARE(row.value("SubjTch"), QStringLiteral("T2"));
      QCOMPARE(row.value("ClassOrd"), QStringLiteral("1"));
    }
  }

  // BM in standards 4 and 5: two rows per standard, one for the school (standard 4's), and a mark
  // of 82 in 5A is an A by standard 5's bands though standard 4 started the row.
  void eachSheetByItsOwnStandard() {
    QV_ANALYSIS_SCHOOL(s, "ownstd.fdb");
    s.ResultDef(QStringLiteral("4"), QStringLiteral("AB"));
    s.ResultDef(QStringLiteral("5"), QStringLiteral("A"));
    s.Bands(QStringLiteral("GradeTbl"), QStringLiteral("4"), {85, 70, 0});
    s.Bands(QStringLiteral("GradeTbl"), QStringLiteral("5"), {80, 60, 0});
    s.Subject(QStringLiteral("BM"), QStringLiteral("Bahasa Melayu"), 1);
    s.StdSubj(QStringLiteral("4"), QStringLiteral("BM"), QStringLiteral("M"));
    s.StdSubj(QStringLiteral("5"), QStringLiteral("BM"), QStringLiteral("M"));
    s.Student(QStringLiteral("P4"), QStringLiteral("4A"), QStringLiteral("M"));
    s.Student(QStringLiteral("P5"), QStringLiteral("5A"), QStringLiteral("F"));
    s.Student(QStringLiteral("Q5"), QStringLiteral("5A"), QStringLiteral("F"));
    s.Sheet(QStringLiteral("4A"), QStringLiteral("BM"), 2026, 2);
    s.Sheet(QStringLiteral("5A"), QStringLiteral("BM"), 2026, 2);
    s.Line(QStringLiteral("4A"), QStringLiteral("BM"), 2026, 2, 1, QStringLiteral("P4"), 82);  // B in standard 4
    s.Line(QStringLiteral("5A"), QStringLiteral("BM"), 2026, 2, 1, QStringLiteral("P5"), 82);  // A in standard 5
    s.Line(QStringLiteral("5A"), QStringLiteral("BM"), 2026, 2, 2, QStringLiteral("Q5"), 39);  // C, below the pass level 40
    TMarkAnalysisDb db(s.main->db);
    TMarkAnalysisData perStd(Def("repMarkClassStd"), db);
    perStd.LoadThresholds();
    QVERIFY(perStd.Build(Range()));
    QCOMPARE(resultstest::Column(*perStd.Master(), QStringLiteral("Standard")), (QStringList{"4", "5"}));
    TMarkAnalysisData school(Def("repMarkClassSch"), db);
    school.LoadThresholds();
    QVERIFY(school.Build(Range()));
    MemDataset& t = *school.Master();
    QCOMPARE(t.RecordCount(), 1);
    t.First();
    const QMap<QString, QString> row = RowOf(t);
    QCOMPARE(row.value("Standard"), QStringLiteral("4"));
    QCOMPARE(row.value("AGrade"), QStringLiteral("1"));
    QCOMPARE(row.value("BGrade"), QStringLiteral("1"));
    QCOMPARE(row.value("CGrade"), QStringLiteral("1"));
    QCOMPARE(row.value("Pass"), QStringLiteral("2"));
    QCOMPARE(row.value("Fail"), QStringLiteral("1"));
    QCOMPARE(row.value("TotalF"), QStringLiteral("2"));
  }

  // TP Analysis By Class: 30 current students and 2 who quit (not graduated); the status changes
  // the class size only.
  void classSizeByStatus() {
    QV_ANALYSIS_SCHOOL(s, "status.fdb");
    s.ResultDef(QStringLiteral("4"), QStringLiteral("ABC"));
    s.Bands(QStringLiteral("TPGradeTbl"), QStringLiteral("4"), {6, 5, 4, 3, 2, 1});
    s.Subject(QStringLiteral("TPBM"), QStringLiteral("TP Bahasa"), 1);
    s.StdSubj(QStringLiteral("4"), QStringLiteral("TPBM"), QStringLiteral("T"));
    Students(s, QStringLiteral("4A"), 30);
    s.Student(QStringLiteral("Q1"), QStringLiteral("4A"), QStringLiteral("F"), QDate(2026, 3, 1));
    s.Student(QStringLiteral("Q2"), QStringLiteral("4A"), QStringLiteral("F"), QDate(2026, 3, 1));
    s.Sheet(QStringLiteral("4A"), QStringLiteral("TPBM"), 2026, 2);
    s.Line(QStringLiteral("4A"), QStringLiteral("TPBM"), 2026, 2, 1, QStringLiteral("4A01"), 4);
    s.Line(QStringLiteral("4A"), QStringLiteral("TPBM"), 2026, 2, 2, QStringLiteral("Q1"), 6);  // quit: not counted
    TMarkAnalysisDb db(s.main->db);
    TMarkAnalysisData data(Def("repTPClass"), db);
    data.LoadThresholds();
    TMarkAnalysisCriteria c = Range(QStringLiteral("TP"), QStringLiteral("TPZZ"));
    QVERIFY(data.Build(c));
    data.Master()->First();
    QMap<QString, QString> current = RowOf(*data.Master());
    c.AllStudents = true;
    QVERIFY(data.Build(c));
    data.Master()->First();
    QMap<QString, QString> all = RowOf(*data.Master());
    QCOMPARE(current.value("TotStu"), QStringLiteral("30"));
    QCOMPARE(all.value("TotStu"), QStringLiteral("32"));
    QCOMPARE(current.value("CGrade"), QStringLiteral("1"));
    current.remove("TotStu");
    all.remove("TotStu");
    QCOMPARE(all, current);
    // The other members count current students whatever the criteria say.
    TMarkAnalysisData bySubject(Def("repTPSubject"), db);
    bySubject.LoadThresholds();
    QVERIFY(bySubject.Build(c));
    bySubject.Master()->First();
    QCOMPARE(bySubject.Master()->FieldValue(QStringLiteral("TotStu")).toInt(), 30);
  }

  // The position of a line by the subject type (standard 4: A 80, B 65, C 50, D 40, E 20, F 0;
  // standard 5: six bands from 70 to 20; standard 6: none).
  void positions_data() {
    QTest::addColumn<QString>("standard");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QVariant>("mark");
    QTest::addColumn<QString>("grade");
    QTest::addColumn<int>("position");
    QTest::newRow("80 is A") << "4" << "M" << QVariant(80) << "" << 1;
    QTest::newRow("79.99 is B") << "4" << "M" << QVariant(79.99) << "" << 2;
    QTest::newRow("absent") << "4" << "M" << QVariant(-1) << "" << 0;
    QTest::newRow("empty mark is 0: F") << "4" << "M" << QVariant() << "" << 6;
    QTest::newRow("below every band: none") << "5" << "M" << QVariant(10) << "" << 0;
    QTest::newRow("on the last band") << "5" << "M" << QVariant(20) << "" << 6;
    QTest::newRow("no bands: none") << "6" << "M" << QVariant(50) << "" << 0;
    QTest::newRow("TP 6 is A") << "4" << "T" << QVariant(6) << "" << 1;
    QTest::newRow("TP 5.9 is B") << "4" << "T" << QVariant(5.9) << "" << 2;
    QTest::newRow("TP 1 is F") << "4" << "T" << QVariant(1) << "" << 6;
    QTest::newRow("TP 0.5: no letter, counted") << "4" << "T" << QVariant(0.5) << "" << 7;
    QTest::newRow("TP empty: no letter, counted") << "4" << "T" << QVariant() << "" << 7;
    QTest::newRow("TP absent") << "4" << "T" << QVariant(-1) << "" << 0;
    QTest::newRow("TP 7 is past the table") << "4" << "T" << QVariant(7) << "" << 0;
    QTest::newRow("letter B") << "4" << "G" << QVariant() << " B " << 2;
    QTest::newRow("small letter") << "4" << "G" << QVariant() << "b" << 0;
    QTest::newRow("blank letter") << "4" << "G" << QVariant() << " " << 0;
    QTest::newRow("other type") << "4" << "X" << QVariant(80) << "A" << 0;
  }
  void positions() {
    QFETCH(QString, standard);
    QFETCH(QString, type);
    QFETCH(QVariant, mark);
    QFETCH(QString, grade);
    QFETCH(int, position);
    QV_ANALYSIS_SCHOOL(s, "positions.fdb");
    s.Bands(QStringLiteral("GradeTbl"), QStringLiteral("4"), {80, 65, 50, 40, 20, 0});
    s.Bands(QStringLiteral("GradeTbl"), QStringLiteral("5"), {70, 60, 50, 40, 30, 20});
    TMarkAnalysisDb db(s.main->db);
    TMarkAnalysisData data(Def("repMarkClass"), db);
    data.LoadThresholds();
    QCOMPARE(data.Position(standard, type, {mark, grade, QStringLiteral("M")}), position);
  }

  // A TP level below 1 counts in Total and Fail only; a sex other than "M" and "F" (or a line
  // without a student) counts once, in the overall fields.
  void tpBelowOneAndUnknownSex() {
    QV_ANALYSIS_SCHOOL(s, "sex.fdb");
    s.ResultDef(QStringLiteral("4"), QStringLiteral("ABC"));
    s.Subject(QStringLiteral("TPBM"), QStringLiteral("TP Bahasa"), 1);
    s.StdSubj(QStringLiteral("4"), QStringLiteral("TPBM"), QStringLiteral("T"));
    s.Student(QStringLiteral("S1"), QStringLiteral("4A"), QStringLiteral("M"));
    s.Student(QStringLiteral("S2"), QStringLiteral("4A"), QString());
    s.Student(QStringLiteral("S3"), QStringLiteral("4A"), QStringLiteral("X"));
    s.Sheet(QStringLiteral("4A"), QStringLiteral("TPBM"), 2026, 2);
    s.Line(QStringLiteral("4A"), QStringLiteral("TPBM"), 2026, 2, 1, QStringLiteral("S1"), 0.5);
    s.Line(QStringLiteral("4A"), QStringLiteral("TPBM"), 2026, 2, 2, QStringLiteral("S2"), 6);
    s.Line(QStringLiteral("4A"), QStringLiteral("TPBM"), 2026, 2, 3, QStringLiteral("S3"), 5);
    s.Line(QStringLiteral("4A"), QStringLiteral("TPBM"), 2026, 2, 4, QStringLiteral("NOBODY"), 4);
    TMarkAnalysisDb db(s.main->db);
    TMarkAnalysisData data(Def("repTPClass"), db);
    data.LoadThresholds();
    QVERIFY(data.Build(Range()));
    data.Master()->First();
    const QMap<QString, QString> row = RowOf(*data.Master());
    QCOMPARE(row.value("Total"), QStringLiteral("4"));
    QCOMPARE(row.value("AGrade"), QStringLiteral("1"));
    QCOMPARE(row.value("BGrade"), QStringLiteral("1"));
    QCOMPARE(row.value("CGrade"), QStringLiteral("1"));
    QCOMPARE(row.value("Pass"), QStringLiteral("3"));
    QCOMPARE(row.value("Fail"), QStringLiteral("1"));
    QCOMPARE(row.value("TotalM"), QStringLiteral("1"));
    QCOMPARE(row.value("FailM"), QStringLiteral("1"));
    QCOMPARE(row.value("FGrade"), QString());  // the level below 1 has no letter
    for (const char* f : {"TotalF", "AGradeM", "AGradeF", "BGradeM", "BGradeF", "PassM", "PassF"}) QCOMPARE(row.value(f), QString());
    QCOMPARE(row.value("PassPcnt"), QStringLiteral("75"));
  }

  // Standard 5 has no result settings: the sheets of 5A and after it are left out, and the
  // standard is named; a subject left out of the analyses, or not set up, gives no row.
  void missingSettingsStopsAndSaysSo() {
    QV_ANALYSIS_SCHOOL(s, "stop.fdb");
    s.ResultDef(QStringLiteral("4"), QStringLiteral("ABC"));
    s.ResultDef(QStringLiteral("6"), QStringLiteral("ABC"));
    s.Bands(QStringLiteral("GradeTbl"), QStringLiteral("4"), {80, 0});
    s.Subject(QStringLiteral("BM"), QStringLiteral("Bahasa Melayu"), 1);
    s.Subject(QStringLiteral("PJ"), QStringLiteral("Pendidikan"), 2);
    s.Subject(QStringLiteral("MZ"), QStringLiteral("Muzik"), 0);
    for (const char* std : {"4", "5", "6"}) s.StdSubj(QString::fromLatin1(std), QStringLiteral("BM"), QStringLiteral("M"));
    s.StdSubj(QStringLiteral("4"), QStringLiteral("PJ"), QStringLiteral("M"), 1);
    for (const char* cls : {"4A", "5A", "6A"}) s.Sheet(QString::fromLatin1(cls), QStringLiteral("BM"), 2026, 2);
    s.Sheet(QStringLiteral("4A"), QStringLiteral("PJ"), 2026, 2);
    s.Sheet(QStringLiteral("4A"), QStringLiteral("MZ"), 2026, 2);
    TMarkAnalysisDb db(s.main->db);
    TMarkAnalysisData data(Def("repMarkClass"), db);
    data.LoadThresholds();
    QVERIFY(data.Build(Range()));
    QCOMPARE(resultstest::Column(*data.Master(), QStringLiteral("Class")), QStringList{"4A"});
    QCOMPARE(data.StoppedStandard(), QStringLiteral("5"));
    QVERIFY(data.StoppedMessage().startsWith(QStringLiteral("Standard 5 ")));
    // A sheet with no marks at all still gives its row, with empty counts and percentages.
    data.Master()->First();
    QVERIFY(data.Master()->FieldValue(QStringLiteral("Total")).isNull());
    QVERIFY(data.Master()->FieldValue(QStringLiteral("APcnt")).isNull());
  }

  // The ranges are checked subject range first; no sheet in the ranges gives false.
  void errors_data() {
    QTest::addColumn<QString>("fromSubj");
    QTest::addColumn<QString>("toSubj");
    QTest::addColumn<QString>("fromClass");
    QTest::addColumn<QString>("toClass");
    QTest::addColumn<QString>("message");
    QTest::newRow("subject first") << "" << "ZZ" << "" << "6Z" << "Starting Subject Cannot Be Blank !";
    QTest::newRow("subject inverted") << "Z" << "A" << "6Z" << "1A" << "Invalid Range For Subject";
    QTest::newRow("class blank end") << "A" << "Z" << "1A" << "" << "Ending Class Cannot Be Blank !";
    QTest::newRow("class inverted") << "A" << "Z" << "6B" << "1A" << "Invalid Range For Class";
    QTest::newRow("nothing in range") << "A" << "Z" << "1A" << "6Z" << "";
  }
  void errors() {
    QFETCH(QString, fromSubj);
    QFETCH(QString, toSubj);
    QFETCH(QString, fromClass);
    QFETCH(QString, toClass);
    QFETCH(QString, message);
    QV_ANALYSIS_SCHOOL(s, "errors.fdb");
    TMarkAnalysisDb db(s.main->db);
    TMarkAnalysisData data(Def("repMarkClass"), db);
    TMarkAnalysisCriteria c = Range(fromSubj, toSubj);
    c.FromClass = fromClass;
    c.ToClass = toClass;
    QString got;
    bool found = true;
    try {
      found = data.Build(c);
    } catch (const EQuorvelError& e) {
      got = e.Message();
    }
    QCOMPARE(got, message);
    QVERIFY(!found || !message.isEmpty());
  }

  // The bands are read once, when a window opens: a change to the grade table reaches the
  // analysis only when they are read again.
  void bandsReadOncePerOpening() {
    QV_ANALYSIS_SCHOOL(s, "once.fdb");
    Standard4(s);
    s.Student(QStringLiteral("S1"), QStringLiteral("4A"), QStringLiteral("M"));
    s.Sheet(QStringLiteral("4A"), QStringLiteral("BM"), 2026, 2);
    s.Line(QStringLiteral("4A"), QStringLiteral("BM"), 2026, 2, 1, QStringLiteral("S1"), 75);
    TMarkAnalysisDb db(s.main->db);
    TMarkAnalysisData data(Def("repMarkClass"), db);
    data.LoadThresholds();
    s.Exec(QStringLiteral("UPDATE GradeTbl SET MarkFrom = 70 WHERE Standard = '4' AND Grade = 'A'"));
    QVERIFY(data.Build(Range()));
    data.Master()->First();
    QCOMPARE(data.Master()->FieldValue(QStringLiteral("BGrade")).toInt(), 1);
    data.LoadThresholds();
    QVERIFY(data.Build(Range()));
    data.Master()->First();
    QCOMPARE(data.Master()->FieldValue(QStringLiteral("AGrade")).toInt(), 1);
  }

  // Two sheets of 4A and 4B in two subjects: by class, or by subject order.
  void finalOrders() {
    QV_ANALYSIS_SCHOOL(s, "orders.fdb");
    Standard4(s);
    s.Subject(QStringLiteral("AM"), QStringLiteral("Alam"), 0);  // no order: after the others
    s.StdSubj(QStringLiteral("4"), QStringLiteral("AM"), QStringLiteral("M"));
    for (const char* cls : {"4A", "4B"})
      for (const char* subj : {"AM", "BM"}) s.Sheet(QString::fromLatin1(cls), QString::fromLatin1(subj), 2026, 2);
    TMarkAnalysisDb db(s.main->db);
    TMarkAnalysisData byClass(Def("repMarkClass"), db);
    QVERIFY(byClass.Build(Range()));
    QCOMPARE(resultstest::Column(*byClass.Master(), QStringLiteral("Class")), (QStringList{"4A", "4A", "4B", "4B"}));
    QCOMPARE(resultstest::Column(*byClass.Master(), QStringLiteral("Subject")), (QStringList{"BM", "AM", "BM", "AM"}));
    TMarkAnalysisData bySubject(Def("repMarkSubject"), db);
    QVERIFY(bySubject.Build(Range()));
    QCOMPARE(resultstest::Column(*bySubject.Master(), QStringLiteral("Subject")), (QStringList{"BM", "BM", "AM", "AM"}));
    QCOMPARE(resultstest::Column(*bySubject.Master(), QStringLiteral("SubjOrd")), (QStringList{"3", "3", "99", "99"}));
  }

  // The ten members: TP or not, how rows merge, and the report key, which keeps the trailing
  // blank of "TP Analysis By Class (School) ".
  void members() {
    QCOMPARE(MarkAnalysisDefs().size(), 10);
    int tp = 0, merged = 0;
    for (const TMarkAnalysisDef& d : MarkAnalysisDefs()) {
      tp += d.TP;
      merged += d.Merge != TAnalysisMerge::Sheet;
      QCOMPARE(d.TP, d.FormName.startsWith(QStringLiteral("repTP")));
      QCOMPARE(d.GradeTable(), d.TP ? QStringLiteral("TPGradeTbl") : QStringLiteral("GradeTbl"));
    }
    QCOMPARE(tp, 5);
    QCOMPARE(merged, 6);
    const TMarkAnalysisDef& sch = Def("repTPClassSch");
    QCOMPARE(RepKeyFor(TRepKeyPolicy::ByOrder, sch.FormName, sch.Caption, sch.OrderItem),
             QStringLiteral("TP Analysis By Class (School)  - By Std,Subject"));
    const TMarkAnalysisDef& cls = Def("repMarkClass");
    QCOMPARE(RepKeyFor(TRepKeyPolicy::ByOrder, cls.FormName, cls.Caption, cls.OrderItem),
             QStringLiteral("Mark Analysis By Class - By Std,Class,Subject"));
    QVERIFY(Def("repTPClass").StatusOption);
    QCOMPARE(FindMarkAnalysisDef(QStringLiteral("repNone")), nullptr);
  }
};

QV_REGISTER_TEST(tst_MarkAnalysisData)
#include "tst_MarkAnalysisData.moc"
