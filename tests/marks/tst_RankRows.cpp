// The rows, statistics and year grades a ranking run builds, without a database: a student of
// class 4A with the marks of a case, under the settings of the case, gives the rows of the nine
// tables written "StuRank1=67.5A" (mark and group, then the priority marks in brackets when any).
#include <QTest>
#include <memory>

#include "framework/StdSettings.h"
#include "marks/RankRows.h"
#include "platform/data/Dataset.h"
#include "tests/support/TestRegistry.h"

namespace {
// Tests 1 and 2 count in semester 1, tests 4 and 5 in semester 2, all four in the year.
constexpr int kDefTest = (1 << 0) | (1 << 1) | (1 << 9) | (1 << 10) | (1 << 12) | (1 << 13) | (1 << 15) | (1 << 16);

// Builds the marks table in memory. The test number is the last character before "=", so it has
// one digit and the rest is the subject: "MA011=85" is subject MA01, test 1. A mark of -1 stands
// for an absent pupil. Grade is left unset.
std::unique_ptr<MemDataset> Marks(const QString& text, const QString& stuId = QStringLiteral("S1")) {
  auto m = std::make_unique<MemDataset>();
  m->AddField(QStringLiteral("StuID"), FieldType::String, 10);
  m->AddField(QStringLiteral("Subject"), FieldType::String, 6);
  m->AddField(QStringLiteral("TestNo"), FieldType::Smallint);
  m->AddField(QStringLiteral("Mark"), FieldType::Float);
  m->AddField(QStringLiteral("Grade"), FieldType::String, 1);
  m->CreateDataSet();
  // "BM1=80": subject BM, test 1, mark 80; "S2:BM1=80" for another student.
  for (const QString& item : text.split(u' ', Qt::SkipEmptyParts)) {
    QString s = item;
    QString stu = stuId;
    if (s.contains(u':')) {
      stu = s.section(u':', 0, 0);
      s = s.section(u':', 1);
    }
    const QString key = s.section(u'=', 0, 0);
    m->Append();
    m->FieldByName(QStringLiteral("StuID")).SetValue(stu);
    m->FieldByName(QStringLiteral("Subject")).SetValue(key.left(key.size() - 1));
    m->FieldByName(QStringLiteral("TestNo")).SetValue(key.right(1).toInt());
    m->FieldByName(QStringLiteral("Mark")).SetValue(s.section(u'=', 1).toDouble());
    m->Post();
  }
  // Puts the records in order of student, subject and test, whatever order the case lists them in;
  // several cases write BM before BI.
  m->SetIndexFieldNames(QStringLiteral("StuID;Subject;TestNo"));
  return m;
}

// "BM BI:top MA01:prio1": the subjects, with top-subject and priority flags.
TStandardSettings Settings(const QString& standard, const QString& subjects, const QMap<QString, QString>& flags) {
  // A flag the case doesn't name reads as an empty text and so as 0, which leaves its switch off.
  // The exception is hlm, which is on unless a case turns it off.
  TStandardSettings s;
  s.Standard = standard;
  s.HasResultDef = true;
  s.DefTest = kDefTest;
  s.TopSubj = flags.value(QStringLiteral("top")).toInt();
  s.PrioSubj = flags.value(QStringLiteral("prio")).toInt();
  s.PassLev = flags.value(QStringLiteral("pass")).toInt();
  s.AllTestS = flags.value(QStringLiteral("sums")).toInt();
  s.AllTest = flags.value(QStringLiteral("sumy")).toInt();
  s.SubjHLM = flags.value(QStringLiteral("hlm"), QStringLiteral("1")).toInt();
  // The bands have whole-number limits and stop at 100, so a figure of 120 falls in none of them;
  // the "no band" case relies on that.
  s.Grades = {{QStringLiteral("A"), 80, 100}, {QStringLiteral("B"), 60, 79}, {QStringLiteral("C"), 0, 59}};
  for (const QString& item : subjects.split(u' ', Qt::SkipEmptyParts)) {
    const QStringList p = item.split(u':');
    TStdSubject subj;
    subj.Subject = p[0];
    subj.SubType = QStringLiteral("M");
    // A subject with no suffix counts in the ranking; "nocalc" and "noanlys" each take it out by a
    // different field.
    subj.Calc = p.contains(QStringLiteral("nocalc")) ? 0 : 1;
    subj.NoAnlys = p.contains(QStringLiteral("noanlys")) ? 1 : 0;
    subj.TopSubj = p.contains(QStringLiteral("top")) ? 1 : 0;
    for (const QString& f : p)
      if (f.startsWith(QStringLiteral("prio"))) subj.PrioOrd = f.mid(4).toInt();
    s.Subjects << subj;
  }
  return s;
}

// The value is what follows the first "=", so "w=BM:50" gives key w with "BM:50", which Weights
// splits further. Values can't hold spaces, which is why lists inside them use commas.
QMap<QString, QString> Flags(const QString& text) {
  QMap<QString, QString> out;
  for (const QString& item : text.split(u' ', Qt::SkipEmptyParts)) out.insert(item.section(u'=', 0, 0), item.section(u'=', 1));
  return out;
}

// Test numbers count from 1 and the array from 0: "ts5" sets Ts[4]. An item of another form is
// ignored.
TRankClosed Closed(const QString& text) {
  TRankClosed c;
  for (const QString& item : text.split(u',', Qt::SkipEmptyParts)) {
    if (item == u"sm1")
      c.Sm1 = true;
    else if (item.startsWith(QStringLiteral("ts")))
      c.Ts[std::size_t(item.mid(2).toInt() - 1)] = true;
  }
  return c;
}

// The weights belong to a class as well as a subject, so cls must be the class later given to Add,
// or the builder finds no weight under its key.
QHash<QString, int> Weights(const QString& text, const QString& cls) {
  QHash<QString, int> out;
  for (const QString& item : text.split(u',', Qt::SkipEmptyParts))
    out.insert(TRankRowBuilder::ClassSubjectKey(cls, item.section(u':', 0, 0)), item.section(u':', 1).toInt());
  return out;
}

QString Describe(const TRankRowBuilder& b) {
  QStringList out;
  for (int t = 0; t < kRankTables; ++t)
    for (const TRankRow& r : b.Rows[std::size_t(t)]) {
      QString s = RankTableName(t) + u'=' + QString::number(r.Mark) + r.Group;
      // Drops only the zeros at the end of the priority marks. A zero before a later mark stays,
      // so "(0,70)" shows that the first priority subject had no mark, and five zeros print no
      // brackets.
      int last = 4;
      while (last >= 0 && r.Prio[std::size_t(last)] == 0) --last;
      if (last >= 0) {
        QStringList p;
        for (int i = 0; i <= last; ++i) p << QString::number(r.Prio[std::size_t(i)]);
        s += u'(' + p.join(u',') + u')';
      }
      out << s;
    }
  return out.join(u' ');
}
}  // namespace

// Each case builds its own TRankRowBuilder from marks, closed periods and class weights, feeds it
// students through Add with the settings of their standard, then reads Rows, Stats or Grades.
// Nothing is shared between cases.
class tst_RankRows : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void rows_data() {
    QTest::addColumn<QString>("subjects");
    QTest::addColumn<QString>("marks");
    QTest::addColumn<QString>("flags");     // top, prio, pass, sums, sumy, weights (w=BM:50), closed (c=sm1,ts5)
    QTest::addColumn<QString>("expected");
    // Each subject is averaged first: BM (80+70)/2 = 75 and BI 60, its -1 not counted, so the
    // semester is (75+60)/2 = 67.5. Test 1 alone is (80+60)/2 = 70, and test 2 has only BM's 70.
    QTest::newRow("averages of the subjects") << "BI BM" << "BM1=80 BM2=70 BI1=60 BI2=-1" << ""
                                              << "StuRank1=67.5A StuRank3=67.5A StuTsRnk1=70A StuTsRnk2=70A";
    QTest::newRow("both semesters and the year") << "BM" << "BM1=80 BM4=60" << ""
                                                 << "StuRank1=80A StuRank2=60A StuRank3=70A StuTsRnk1=80A StuTsRnk4=60A";
    QTest::newRow("a mark of 0 counts, absent does not") << "BI BM" << "BM1=0 BI1=-1" << ""
                                                         << "StuRank1=0A StuRank3=0A StuTsRnk1=0A";
    // Test 3 counts in no period of kDefTest and BX is not among the subjects, so neither mark
    // leads to a row.
    QTest::newRow("no counted mark, no row") << "BM" << "BM3=90 BX1=70" << "" << "";
    QTest::newRow("subjects left out of ranking") << "BI:nocalc BM SC:noanlys" << "BM1=80 BI1=10 SC1=10" << ""
                                                  << "StuRank1=80A StuRank3=80A StuTsRnk1=80A";
    QTest::newRow("mark rounded to 3 decimals") << "BI BM SC" << "BM1=80 BI1=70 SC1=71" << ""
                                                << "StuRank1=73.667A StuRank3=73.667A StuTsRnk1=73.667A";
    // The subject's figure of 39.995 is rounded to 40 before it meets the pass level, which is why
    // the pupil is in group A.
    QTest::newRow("figure rounded on the fixed point") << "BM:top" << "BM1=39.995" << "top=1 pass=40"
                                                       << "StuRank1=40A StuRank3=40A StuTsRnk1=40A";
    QTest::newRow("average rounded on the fixed point") << "BM" << "BM1=39.99 BM2=40" << ""
                                                        << "StuRank1=40A StuRank3=40A StuTsRnk1=39.99A StuTsRnk2=40A";
    // The average of 64.5 doesn't help: 39 in a top subject is below 40, and that alone puts the
    // pupil in group B.
    QTest::newRow("top subject below the pass level") << "BI BM:top" << "BM1=39 BI1=90" << "top=1 pass=40"
                                                      << "StuRank1=64.5B StuRank3=64.5B StuTsRnk1=64.5B";
    QTest::newRow("top subject ranking off") << "BI BM:top" << "BM1=39 BI1=90" << "top=0 pass=40"
                                             << "StuRank1=64.5A StuRank3=64.5A StuTsRnk1=64.5A";
    QTest::newRow("other subject below the pass level") << "BI BM:top" << "BM1=50 BI1=10" << "top=1 pass=40"
                                                        << "StuRank1=30A StuRank3=30A StuTsRnk1=30A";
    // The brackets follow the priority order, not the subject order: BI's 60, then BM's semester
    // average of 75. In test 2 BI has no mark and leaves a 0 in its place.
    QTest::newRow("priority marks") << "BI:prio1 BM:prio2" << "BM1=80 BM2=70 BI1=60" << "prio=1"
                                    << "StuRank1=67.5A(60,75) StuRank3=67.5A(60,75) StuTsRnk1=70A(60,80) StuTsRnk2=70A(0,70)";
    QTest::newRow("priority ranking off") << "BI:prio1 BM:prio2" << "BM1=80 BI1=60" << "prio=0"
                                          << "StuRank1=70A StuRank3=70A StuTsRnk1=70A";
    // BM counts half and BI, having no weight, in full: (80*0.5 + 60) / 1.5 = 66.667.
    QTest::newRow("class weight of 50") << "BI BM" << "BM1=80 BI1=60" << "w=BM:50"
                                        << "StuRank1=66.667A StuRank3=66.667A StuTsRnk1=66.667A";
    // With sums the semester pools its marks, (80+70+60)/3 = 70, while the year has its own switch
    // and still averages the subjects to 67.5.
    QTest::newRow("semester sums") << "BI BM" << "BM1=80 BM2=70 BI1=60" << "sums=1"
                                   << "StuRank1=70A StuRank3=67.5A StuTsRnk1=70A StuTsRnk2=70A";
    QTest::newRow("year sums") << "BI BM" << "BM1=80 BM4=70 BI1=60" << "sumy=1"
                               << "StuRank1=70A StuRank2=70A StuRank3=70A StuTsRnk1=70A StuTsRnk4=70A";
    // The pass level is held against the mean (30+45)/2 = 37.5, not the sum of 75, so the semester
    // is in group B; test 2 with 45 passes by itself.
    QTest::newRow("sums: a top subject fails on its mean") << "BM:top" << "BM1=30 BM2=45" << "sums=1 top=1 pass=40"
                                                           << "StuRank1=37.5B StuRank3=37.5B StuTsRnk1=30B StuTsRnk2=45A";
    // Closing semester 1 drops its own row and that of test 1, but the year still takes in the 80:
    // (80+60)/2 = 70.
    QTest::newRow("semester 1 closed") << "BM" << "BM1=80 BM4=60" << "c=sm1"
                                       << "StuRank2=60A StuRank3=70A StuTsRnk4=60A";
    // A closed test loses only its own table. Its mark still counts in the semester, (80+70)/2 =
    // 75, and in the year, 260/4 = 65.
    QTest::newRow("tests 1 and 5 closed") << "BM" << "BM1=80 BM2=70 BM4=60 BM5=50" << "c=ts1,ts5"
                                          << "StuRank1=75A StuRank2=55A StuRank3=65A StuTsRnk2=70A StuTsRnk4=60A";
  }
  void rows() {
    QFETCH(QString, subjects);
    QFETCH(QString, marks);
    QFETCH(QString, flags);
    QFETCH(QString, expected);
    const auto f = Flags(flags);
    auto m = Marks(marks);
    TRankRowBuilder b(*m, Closed(f.value(QStringLiteral("c"))), Weights(f.value(QStringLiteral("w")), QStringLiteral("4A")));
    b.Add({QStringLiteral("4A"), 1, QStringLiteral("S1")}, Settings(QStringLiteral("4"), subjects, f));
    QCOMPARE(Describe(b), expected);
    for (const auto& rows : b.Rows)
      for (const TRankRow& r : rows) {
        QCOMPARE(r.StuID, QStringLiteral("S1"));
        QCOMPARE(r.Standard, QStringLiteral("4"));
        QCOMPARE(r.Class, QStringLiteral("4A"));
        // The builder leaves both positions empty; numbering the rows is the work of
        // AssignPositions.
        QVERIFY(!r.ClsRank && !r.StdRank);
      }
  }

  // The statistics gather the figures of every student of the standard, as the StdSubj updaters
  // would leave them; a closed period still counts; without the standard's switch nothing.
  void statistics() {
    auto m = Marks(QStringLiteral("S1:BM1=80 S1:BM4=50 S2:BM1=60 S2:BM2=-1 S3:BI1=90"));
    // The same marks run with the switch on and off, so the empty result can only come from the
    // switch.
    for (const int hlm : {1, 0}) {
      TRankRowBuilder b(*m, Closed(QStringLiteral("sm1")), {});
      const TStandardSettings st = Settings(QStringLiteral("4"), QStringLiteral("BI BM"), Flags(QStringLiteral("hlm=%1").arg(hlm)));
      // The figures build up in one builder over the three calls, so they cover the standard and
      // not a single pupil.
      for (const char* s : {"S1", "S2", "S3"}) b.Add({QStringLiteral("4A"), 1, QLatin1String(s)}, st);
      if (hlm == 0) {
        QVERIFY(b.Stats.isEmpty());
        continue;
      }
      // Indexes 0 to 5 are the tests, 6 and 7 the semesters, 8 the year. BM in test 1 has 80 from
      // S1 and 60 from S2; S3 has no BM mark and isn't counted.
      const TSubjectStats bm = b.Stats.value(QStringLiteral("4")).value(QStringLiteral("BM"));
      const TStatFigures& t1 = bm[0];
      QCOMPARE(t1.HM, 80.0);
      QCOMPARE(t1.LM, 60.0);
      QCOMPARE(t1.TS, 2);
      QCOMPARE(t1.Average(), 70.0);
      const TStatFigures& s1 = bm[6];  // semester 1, closed: counted all the same
      QCOMPARE(s1.TS, 2);
      QCOMPARE(s1.Average(), 70.0);
      const TStatFigures& s2 = bm[7];
      QCOMPARE(s2.HM, 50.0);
      QCOMPARE(s2.LM, 50.0);
      QCOMPARE(s2.TS, 1);
      const TStatFigures& t2 = bm[1];  // only an absent mark: untouched
      // High starts at 0 and low at 100, so these two values mean "no marks" only together with a
      // count of 0.
      QCOMPARE(t2.HM, 0.0);
      QCOMPARE(t2.LM, 100.0);
      QCOMPARE(t2.TS, 0);
      QCOMPARE(b.Stats.value(QStringLiteral("4")).value(QStringLiteral("BI"))[8].HM, 90.0);
    }
  }

  // MA01 and MA04 year grades of standards 4 to 6 from the unweighted year figure; none without
  // a year figure, none in standard 3.
  void yearGrades_data() {
    QTest::addColumn<QString>("cls");
    QTest::addColumn<QString>("marks");
    QTest::addColumn<QString>("weights");
    QTest::addColumn<QString>("expected");
    QTest::newRow("standard 4") << "4A" << "MA011=85 MA041=65" << "" << "M1Gred4=A M4Gred4=B";
    // Half of 85 would be 42.5 and grade C; the expected A shows that the class weight is not
    // applied here.
    QTest::newRow("standard 6, weighted class") << "6B" << "MA011=85" << "MA01:50" << "M1Gred6=A";
    // Test 1 is absent and test 3 doesn't count in the year, so MA01 has no figure and no write is
    // made for it, not even an empty one.
    QTest::newRow("standard 5, MA01 without a year figure") << "5A" << "MA011=-1 MA013=99 MA041=70" << "" << "M4Gred5=B";
    QTest::newRow("standard 3") << "3A" << "MA011=85 MA041=65" << "" << "";
    // There is a year figure but no band holds 120, so the column is still written, with an empty
    // grade.
    QTest::newRow("no band") << "4A" << "MA011=120" << "" << "M1Gred4=";
  }
  void yearGrades() {
    QFETCH(QString, cls);
    QFETCH(QString, marks);
    QFETCH(QString, weights);
    QFETCH(QString, expected);
    auto m = Marks(marks);
    TRankRowBuilder b(*m, {}, Weights(weights, cls));
    // The standard comes from the first character of the class and also ends the column name:
    // class 6B gives M1Gred6.
    b.Add({cls, 1, QStringLiteral("S1")}, Settings(cls.left(1), QStringLiteral("BM MA01 MA04"), {}));
    QStringList got;
    for (const TGradeWrite& g : b.Grades) {
      QCOMPARE(g.StuID, QStringLiteral("S1"));
      got << g.Column + u'=' + g.Grade;
    }
    QCOMPARE(got.join(u' '), expected);
  }
};

QV_REGISTER_TEST(tst_RankRows)
#include "tst_RankRows.moc"
