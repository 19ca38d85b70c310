// The stored results of one student as row writes: their order (the "HADIR" subject row is the
// attendance row), mark texts and grades, class-subject weights on the sums and counts only,
// semester 1 runs leaving the second half empty, the reserved rows without any counted mark,
// positions under the ranking switches, the semester sum mode, and the attendance days.
#include <QTest>
#include <memory>

#include "framework/StdSettings.h"
#include "framework/YearMarks.h"
#include "marks/ResultRows.h"
#include "platform/data/Dataset.h"
#include "tests/support/TestRegistry.h"

namespace {
struct MarkLine {
  QString stu, subject;
  int test;
  double mark;
  QString grade;
};

std::unique_ptr<MemDataset> Marks(const QList<MarkLine>& lines) {
  auto m = std::make_unique<MemDataset>();
  m->AddField(QStringLiteral("StuID"), FieldType::String, 10);
  m->AddField(QStringLiteral("Subject"), FieldType::String, 6);
  m->AddField(QStringLiteral("TestNo"), FieldType::Smallint);
  m->AddField(QStringLiteral("Mark"), FieldType::Float);
  m->AddField(QStringLiteral("Grade"), FieldType::String, 1);
  m->CreateDataSet();
  for (const MarkLine& l : lines) {
    m->Append();
    m->Fields(0).SetValue(l.stu);
    m->Fields(1).SetValue(l.subject);
    m->Fields(2).SetValue(l.test);
    m->Fields(3).SetValue(l.mark);
    m->Fields(4).SetValue(l.grade);
    m->Post();
  }
  m->SetIndexFieldNames(QStringLiteral("StuID;Subject;TestNo"));
  return m;
}

// Tests 1-3 in semester 1, 4-6 in semester 2, all six in the year.
constexpr int kRowsDefTest = 0x7 | (0x38 << 6) | (0x3F << 12);

TStandardSettings Settings(QList<TStdSubject> subjects = {{"BM", "M", 1}, {"BI", "M", 1}, {"PJ", "G", 0}}) {
  TStandardSettings s;
  s.Standard = QStringLiteral("4");
  s.HasResultDef = true;
  s.DefTest = kRowsDefTest;
  s.PassLev = 40;
  s.Grades = {{"A", 80, 100}, {"B", 60, 79}, {"C", 40, 59}, {"D", 0, 39}};
  s.Subjects = std::move(subjects);
  return s;
}

TResultStudent Student() {
  TResultStudent s;
  s.Key = QStringLiteral("S1");
  s.Class = QStringLiteral("4A");
  s.PresentDays = {90, 80};
  s.SchoolDays = {100, 95};
  s.Height = {130.5, 132};
  s.Weight = {30, 31.25};
  return s;
}

const TResultWrite& Find(const QList<TResultWrite>& writes, TResultWrite::Columns set, const QString& subject) {
  for (const TResultWrite& w : writes)
    if (w.Set == set && w.Subject == subject) return w;
  static const TResultWrite none;
  QTest::qFail(qPrintable("no write of " + subject), __FILE__, __LINE__);
  return none;
}
const TResultWrite& T(const QList<TResultWrite>& w, const QString& s) { return Find(w, TResultWrite::TestColumns, s); }
const TResultWrite& S(const QList<TResultWrite>& w, const QString& s) { return Find(w, TResultWrite::PeriodColumns, s); }
}  // namespace

class tst_ResultRows : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // Test columns of every subject but "HADIR", the four reserved test rows, period columns of
  // every subject, the four reserved period rows, then attendance and growth; the "HADIR"
  // subject's period write is the attendance row's.
  void writeOrder() {
    auto marks = Marks({{"S1", "BM", 1, 70, ""}, {"S1", "HADIR", 1, 95, ""}});
    const auto writes = BuildResultWrites(Settings({{"BM", "M", 1}, {"HADIR", "M", 0}, {"PJ", "G", 0}}), TYearMarkIndex(*marks), Student(), 2);
    QStringList order;
    for (const TResultWrite& w : writes) order << (w.Set == TResultWrite::TestColumns ? "T:" : "S:") + w.Subject;
    QCOMPARE(order, (QStringList{"T:BM", "T:PJ", "T:TOTAL", "T:AVERG", "T:CRANK", "T:SRANK", "S:BM", "S:PJ", "S:TOTAL",
                                 "S:AVERG", "S:CRANK", "S:SRANK", "S:HADIR", "S:HEIGHT", "S:WEIGHT"}));
    for (const TResultWrite& w : writes) {
      QCOMPARE(w.Marks.size(), w.Set == TResultWrite::TestColumns ? 6 : 3);
      QCOMPARE(w.Grades.size(), w.Marks.size());
    }
    QCOMPARE(S(writes, "HADIR").Marks, (QStringList{"95/100", "80/95", "95/195"}));
    QCOMPARE(S(writes, "HADIR").Grades, (QStringList{"", "", ""}));
  }

  // A weight shows the mark as typed and acts on the sums (rounded to two decimals on four-decimal
  // amounts) and counts (at most one subject); absent marks are left out, a 0 counts.
  void marksAndWeights_data() {
    QTest::addColumn<int>("percent");  // ClassD.Percent of BI
    QTest::addColumn<double>("bi");    // BI test 1 (BM test 1 is 80)
    QTest::addColumn<QString>("biText");
    QTest::addColumn<QString>("biGrade");
    QTest::addColumn<QString>("total");
    QTest::addColumn<QString>("average");
    QTest::newRow("unweighted") << 0 << 39.25 << "*39.25" << "D" << "119.25" << "59.625";
    QTest::newRow("half a subject") << 50 << 60.0 << "60" << "B" << "110" << "73.333";
    QTest::newRow("weight above one") << 150 << 60.0 << "60" << "B" << "170" << "85";
    QTest::newRow("above a weight of 100 the weighted mark shows") << 20000 << 0.4 << "80" << "A" << "160" << "80";
    QTest::newRow("weighted half rounds away from zero") << 33 << 85.5 << "85.5" << "A" << "108.22" << "81.368";
    QTest::newRow("absent") << 0 << -1.0 << "" << "" << "80" << "80";
    QTest::newRow("zero") << 0 << 0.0 << "*0" << "D" << "80" << "40";
  }
  void marksAndWeights() {
    QFETCH(int, percent);
    QFETCH(double, bi);
    QFETCH(QString, biText);
    QFETCH(QString, biGrade);
    QFETCH(QString, total);
    QFETCH(QString, average);
    auto marks = Marks({{"S1", "BM", 1, 80, ""}, {"S1", "BI", 1, bi, ""}});
    TResultStudent stu = Student();
    if (percent) stu.ClassPercents.insert("BI", percent);
    const auto writes = BuildResultWrites(Settings(), TYearMarkIndex(*marks), stu, 2);
    QCOMPARE(T(writes, "BM").Marks[0], QStringLiteral("80"));
    QCOMPARE(T(writes, "BM").Grades[0], QStringLiteral("A"));
    QCOMPARE(T(writes, "BI").Marks[0], biText);
    QCOMPARE(T(writes, "BI").Grades[0], biGrade);
    QCOMPARE(T(writes, "TOTAL").Marks[0], total);
    QCOMPARE(T(writes, "AVERG").Marks[0], average);
    // Only test 1 has marks: semester 1 and the year show the same, semester 2 nothing.
    QCOMPARE(S(writes, "BI").Marks, (QStringList{biText, "", biText}));
    QCOMPARE(S(writes, "TOTAL").Marks, (QStringList{total, "", total}));
    QCOMPARE(S(writes, "AVERG").Marks, (QStringList{average, "", average}));
    for (const char* r : {"TOTAL", "AVERG"}) {
      QCOMPARE(T(writes, r).Grades, QStringList(6, QString()));
      QCOMPARE(S(writes, r).Grades, QStringList(3, QString()));
    }
  }

  // A TP subject keeps its level as a mark with the grade of the standard's TP bands, starred
  // below the TP pass level, in its test and period columns; a level is no failed mark.
  void tpLevelKeptWithItsGrade() {
    TStandardSettings st = Settings({{"BM", "M", 1}, {"TPSN", "T", 0}});
    st.PassLevTP = 3;
    st.TPGrades = {{"A", 5, 6}, {"B", 4, 4}, {"C", 3, 3}, {"D", 1, 2}};
    auto marks = Marks({{"S1", "BM", 1, 80, ""}, {"S1", "TPSN", 1, 6, ""}, {"S1", "TPSN", 4, 2, ""}});
    const auto writes = BuildResultWrites(st, TYearMarkIndex(*marks), Student(), 2);
    QCOMPARE(T(writes, "TPSN").Marks, (QStringList{"6", "", "", "*2", "", ""}));
    QCOMPARE(T(writes, "TPSN").Grades, (QStringList{"A", "", "", "D", "", ""}));
    QCOMPARE(S(writes, "TPSN").Marks, (QStringList{"6", "*2", "4"}));
    QCOMPARE(S(writes, "TPSN").Grades, (QStringList{"A", "D", "B"}));
    QCOMPARE(T(writes, "TOTAL").Marks[0], QStringLiteral("80"));  // not counted (Calc 0)
    // A standard whose TP bands hold no level (a new school's): the letter the analyses give it.
    st.TPGrades = {{"A", 0, 0}, {"B", 0, 0}, {"C", 0, 0}, {"D", 0, 0}, {"E", 0, 0}, {"F", 0, 0}};
    const auto plain = BuildResultWrites(st, TYearMarkIndex(*marks), Student(), 2);
    QCOMPARE(T(plain, "TPSN").Grades, (QStringList{"A", "", "", "E", "", ""}));
  }

  // Semester 1 writes the columns of tests 4-6, semester 2 and the year empty, grade-only
  // subjects too; attendance and growth keep their semester 2 and year values.
  void firstSemesterOnly() {
    auto marks = Marks({{"S1", "BM", 1, 70, ""}, {"S1", "BM", 4, 90, ""}, {"S1", "PJ", 1, -1, "A"}, {"S1", "PJ", 4, -1, "B"}});
    const auto year = BuildResultWrites(Settings(), TYearMarkIndex(*marks), Student(), 2);
    QCOMPARE(T(year, "BM").Marks, (QStringList{"70", "", "", "90", "", ""}));
    QCOMPARE(S(year, "BM").Marks, (QStringList{"70", "90", "80"}));
    QCOMPARE(S(year, "BM").Grades, (QStringList{"B", "A", "A"}));
    QCOMPARE(T(year, "PJ").Marks, QStringList(6, QString()));
    QCOMPARE(T(year, "PJ").Grades, (QStringList{"A", "", "", "B", "", ""}));
    QCOMPARE(S(year, "PJ").Grades, (QStringList{"A", "B", "B"}));
    QCOMPARE(S(year, "TOTAL").Marks, (QStringList{"70", "90", "80"}));

    const auto first = BuildResultWrites(Settings(), TYearMarkIndex(*marks), Student(), 1);
    QCOMPARE(T(first, "BM").Marks, (QStringList{"70", "", "", "", "", ""}));
    QCOMPARE(S(first, "BM").Marks, (QStringList{"70", "", ""}));
    QCOMPARE(T(first, "PJ").Grades, (QStringList{"A", "", "", "", "", ""}));
    QCOMPARE(S(first, "PJ").Grades, (QStringList{"A", "", ""}));
    QCOMPARE(T(first, "TOTAL").Marks, (QStringList{"70", "", "", "", "", ""}));
    QCOMPARE(S(first, "TOTAL").Marks, (QStringList{"70", "", ""}));
    QCOMPARE(S(first, "AVERG").Marks, (QStringList{"70", "", ""}));
    QCOMPARE(S(first, "HADIR").Marks, (QStringList{"90/100", "80/95", "170/195"}));
    QCOMPARE(S(first, "HEIGHT").Marks, (QStringList{"130.5", "132", "132"}));
    QCOMPARE(S(first, "WEIGHT").Marks, (QStringList{"30", "31.25", "31.25"}));
  }

  // Without any counted test mark the reserved rows are still written, their test columns empty
  // (an earlier run's totals and positions do not stay); a subject left out of the totals
  // (Calc 0) shows its marks but counts nothing.
  void nothingCounted() {
    auto marks = Marks({{"S1", "BM", 1, -1, ""}, {"S1", "PJ", 1, 75, ""}});
    TResultStudent stu = Student();
    stu.TestRanks[0] = {3, 9};
    const auto writes = BuildResultWrites(Settings({{"BM", "M", 1}, {"PJ", "M", 0}}), TYearMarkIndex(*marks), stu, 2);
    QCOMPARE(T(writes, "PJ").Marks[0], QStringLiteral("75"));
    for (const char* r : {"TOTAL", "AVERG", "CRANK", "SRANK"}) {
      QCOMPARE(T(writes, r).Marks, QStringList(6, QString()));
      QCOMPARE(S(writes, r).Marks, QStringList(3, QString()));
    }
  }

  // Test positions as numbers whenever the test counted; period positions "pos/size" only under
  // the period's class (bits 18, 20, 22) and standard (19, 21, 23) switches, 0 without a row.
  void positions_data() {
    QTest::addColumn<int>("bits");
    QTest::addColumn<bool>("ranked");
    QTest::addColumn<QStringList>("crank");
    QTest::addColumn<QStringList>("srank");
    QTest::newRow("switches off") << 0 << true << QStringList{"", "", ""} << QStringList{"", "", ""};
    QTest::newRow("class of semester 1") << (1 << 18) << true << QStringList{"2/30", "", ""} << QStringList{"", "", ""};
    QTest::newRow("standard of semester 2 and the year") << ((1 << 21) | (1 << 23)) << true << QStringList{"", "", ""}
                                                         << QStringList{"", "6/118", "7/119"};
    QTest::newRow("all, no ranking row") << (0x3F << 18) << false << QStringList{"0/30", "0/29", "0/28"}
                                         << QStringList{"0/120", "0/118", "0/119"};
  }
  void positions() {
    QFETCH(int, bits);
    QFETCH(bool, ranked);
    QFETCH(QStringList, crank);
    QFETCH(QStringList, srank);
    auto marks = Marks({{"S1", "BM", 1, 70, ""}, {"S1", "BM", 4, 60, ""}});
    TStandardSettings settings = Settings();
    settings.DefTest |= bits;
    TResultStudent stu = Student();
    if (ranked) {
      stu.TestRanks[0] = {4, 11};
      stu.TestRanks[3] = {1, 2};
      stu.PeriodRanks = {TRankPosition{2, 5}, TRankPosition{3, 6}, TRankPosition{1, 7}};
    }
    stu.ClassSizes = {30, 29, 28};
    stu.StandardSizes = {120, 118, 119};
    const auto writes = BuildResultWrites(settings, TYearMarkIndex(*marks), stu, 2);
    QCOMPARE(S(writes, "CRANK").Marks, crank);
    QCOMPARE(S(writes, "SRANK").Marks, srank);
    const QString c1 = ranked ? "4" : "0", s1 = ranked ? "11" : "0", c4 = ranked ? "1" : "0", s4 = ranked ? "2" : "0";
    QCOMPARE(T(writes, "CRANK").Marks, (QStringList{c1, "", "", c4, "", ""}));
    QCOMPARE(T(writes, "SRANK").Marks, (QStringList{s1, "", "", s4, "", ""}));
  }

  // Semester sum mode: the totals are the sums of all counted test marks of the semester and the
  // averages divide by the number of marks, while each subject shows its own average.
  void semesterSumMode() {
    auto marks = Marks({{"S1", "BM", 1, 80, ""}, {"S1", "BM", 2, 70, ""}, {"S1", "BI", 1, 60, ""}, {"S1", "BI", 2, -1, ""}});
    TStandardSettings settings = Settings();
    settings.AllTestS = 1;
    const auto writes = BuildResultWrites(settings, TYearMarkIndex(*marks), Student(), 1);
    QCOMPARE(S(writes, "BM").Marks[0], QStringLiteral("75"));
    QCOMPARE(S(writes, "BI").Marks[0], QStringLiteral("60"));
    QCOMPARE(S(writes, "TOTAL").Marks[0], QStringLiteral("210"));
    QCOMPARE(S(writes, "AVERG").Marks[0], QStringLiteral("70"));
    // Without it: the subjects' averages, one count each.
    settings.AllTestS = 0;
    const auto plain = BuildResultWrites(settings, TYearMarkIndex(*marks), Student(), 1);
    QCOMPARE(S(plain, "TOTAL").Marks[0], QStringLiteral("135"));
    QCOMPARE(S(plain, "AVERG").Marks[0], QStringLiteral("67.5"));
  }
};

QV_REGISTER_TEST(tst_ResultRows)
#include "tst_ResultRows.moc"
