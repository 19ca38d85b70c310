// The NILAM report by student: the period's sums and points, the points of all years, a student
// counted under the class attended now with the records of both classes, students who left or
// graduated and classes without records or closed left out, week 5 of the last month inside the
// run, the two orders, the class figures (teacher, current students) and a range without classes.
#include <QTest>

#include "platform/data/Dataset.h"
#include "reading/RdNmStuData.h"
#include "tests/reading/ReadRepTestSupport.h"
#include "tests/reading/ReadingTestSupport.h"
#include "tests/support/TestRegistry.h"

using readrep::FieldRows;

namespace {
// A weekly NILAM row of a class; the counts by column name, the others 0.
void Nilam(TdmMain& main, const QString& cls, const QString& period, const QString& stu, const QMap<QString, int>& counts) {
  static const QStringList cols{"R1_10", "R1_20", "R1_30", "R1_40", "R1_50", "G1", "G2", "G3", "G4", "G5", "Activity"};
  const int item =
      main.db->Scalar(QStringLiteral("SELECT COALESCE(MAX(ItemNo), 0) + 1 FROM ReadNm WHERE Class=? AND YyMmW=?"), {cls, period}).toInt();
  QVariantList values{cls, period, item, stu};
  for (const QString& c : cols) values << counts.value(c);
  readtest::Exec(main,
                 QStringLiteral("INSERT INTO ReadNm (Class, YyMmW, ItemNo, StuID, ") + cols.join(u',') +
                     QStringLiteral(") VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                 values);
}
void History(TdmMain& main, const QString& stu, int year, const QString& cls, int points) {
  readtest::Exec(main, QStringLiteral("INSERT INTO ReadNmH (StuID, RdYear, Class, TotalRG) VALUES (?,?,?,?)"), {stu, year, cls, points});
}
}  // namespace

class tst_RdNmStuData : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void sumsAndPoints_data() {
    QTest::addColumn<int>("order");
    QTest::addColumn<QStringList>("rows");
    // Class:StuID:SeqNo:Sex:TotalBk:TotalR1:TotalBB:TotalG:TotAct:TotalRG:TotalRGH
    const QString s00 = QStringLiteral("3A:S00:9:L:1:10:0:0:0:1:0");
    const QString s01 = QStringLiteral("3A:S01:1:P:5:90:2:10:3:10:12");
    const QString s02 = QStringLiteral("3A:S02:2:L:1:50:3:9:0:5:0");
    const QString s11 = QStringLiteral("3B:S11:1:L:3:60:0:0:0:6:4");
    const QString quoted = QStringLiteral("O':S91:1:L:1:10:0:0:0:1:0");
    QTest::newRow("Class,StuID") << 0 << QStringList{s00, s01, s02, s11, quoted};
    QTest::newRow("Class,SeqNo") << 1 << QStringList{s01, s02, s00, s11, quoted};
  }
  void sumsAndPoints() {
    QFETCH(int, order);
    READ_SCHOOL(school, "rdnmstu.fdb");
    const readrep::Fixture f{main};
    f.stu(QStringLiteral("S00"), QStringLiteral("3A"), 9);
    f.cls(QStringLiteral("3C"), QStringLiteral("3"), 3);                  // no records
    f.cls(QStringLiteral("3Z"), QStringLiteral("3"), 4, 1);               // closed
    f.stu(QStringLiteral("S31"), QStringLiteral("3Z"), 1);
    f.cls(QStringLiteral("O'"), QStringLiteral("9"), 1);                  // a code with a quote
    f.stu(QStringLiteral("S91"), QStringLiteral("O'"), 1);
    readtest::Exec(main, QStringLiteral("INSERT INTO Teacher (Code, Name, CName, TchType, Session) VALUES (?,?,?,?,?)"),
                   {"T01", "Cikgu Rahim", "Lin", "T", "PAGI"});
    readtest::Exec(main, QStringLiteral("INSERT INTO Teacher (Code, Name, TchType, Session, QDate) VALUES (?,?,?,?,?)"),
                   {"T03", "Cikgu Left", "T", "PAGI", QDate(2024, 1, 1)});
    // S01: R1_10 4, R1_50 1, G5 2 over two weeks: 5 books, 90 + 10 marks, 10 points.
    Nilam(main, QStringLiteral("3A"), QStringLiteral("24011"), QStringLiteral("S01"), {{"R1_10", 3}, {"R1_50", 1}, {"Activity", 1}});
    Nilam(main, QStringLiteral("3A"), QStringLiteral("24034"), QStringLiteral("S01"), {{"R1_10", 1}, {"G5", 2}, {"Activity", 2}});
    Nilam(main, QStringLiteral("3A"), QStringLiteral("24041"), QStringLiteral("S01"), {{"R1_10", 7}});  // after the run
    History(main, QStringLiteral("S01"), 2022, QStringLiteral("1A"), 7);
    History(main, QStringLiteral("S01"), 2023, QStringLiteral("2A"), 5);
    // S02: 50 + 9 = 59 marks give 5 points; its week 5 of March is inside the run.
    Nilam(main, QStringLiteral("3A"), QStringLiteral("24035"), QStringLiteral("S02"), {{"R1_50", 1}});
    Nilam(main, QStringLiteral("3A"), QStringLiteral("24021"), QStringLiteral("S02"), {{"G3", 3}});
    // S03: only records outside the run (the year before, April).
    Nilam(main, QStringLiteral("3A"), QStringLiteral("23031"), QStringLiteral("S03"), {{"R1_10", 1}});
    Nilam(main, QStringLiteral("3A"), QStringLiteral("24041"), QStringLiteral("S03"), {{"R1_10", 1}});
    // S11 moved from 3A to 3B: once, under 3B, with both classes' records.
    Nilam(main, QStringLiteral("3A"), QStringLiteral("24011"), QStringLiteral("S11"), {{"R1_20", 1}});
    Nilam(main, QStringLiteral("3B"), QStringLiteral("24031"), QStringLiteral("S11"), {{"R1_20", 2}});
    History(main, QStringLiteral("S11"), 2023, QStringLiteral("2B"), 4);
    // Those who left or graduated, and the closed class's student.
    Nilam(main, QStringLiteral("3A"), QStringLiteral("24011"), QStringLiteral("S04"), {{"R1_10", 1}});
    Nilam(main, QStringLiteral("3A"), QStringLiteral("24011"), QStringLiteral("S05"), {{"R1_10", 1}});
    Nilam(main, QStringLiteral("3Z"), QStringLiteral("24011"), QStringLiteral("S31"), {{"R1_10", 1}});
    Nilam(main, QStringLiteral("3A"), QStringLiteral("24011"), QStringLiteral("S00"), {{"R1_10", 1}});
    Nilam(main, QStringLiteral("O'"), QStringLiteral("24011"), QStringLiteral("S91"), {{"R1_10", 1}});

    TRdNmStuData data;
    const TRdNmStuCriteria c{QStringLiteral("3A"), QStringLiteral("Z"), 2024, 1, 3, order};
    QVERIFY(data.Build(*main.db, c));
    MemDataset& t = *data.Master();
    QTEST(FieldRows(t, {"Class", "StuID", "SeqNo", "Sex", "TotalBk", "TotalR1", "TotalBB", "TotalG", "TotAct", "TotalRG", "TotalRGH"}),
          "rows");
    QVERIFY(FieldRows(t, {"StuID", "TotR1_10", "TotR1_50", "TotG5"}).contains(QStringLiteral("S01:4:1:2")));
    QVERIFY(FieldRows(t, {"StuID", "TotR1_20"}).contains(QStringLiteral("S11:3")));
    // The class's figures: its teacher while current, its current students.
    QStringList classes = FieldRows(t, {"Class", "CDesc", "Standard", "TchID", "TchName", "TchCName", "TotStu", "Reward", "Total"});
    classes.removeDuplicates();
    QCOMPARE(classes, (QStringList{"3A:Tiga Amanah:3:T01:Cikgu Rahim:Lin:4::", "3B:Tiga Bestari:3:T03:::1::",
                                   "O':Kelas O':9::::1::"}));
    QCOMPARE(TRdNmStuData::YearText(c), QStringLiteral("1-3/2024"));
    // A reversed range, or one without open classes, finds nothing to print.
    QVERIFY(!data.Build(*main.db, {QStringLiteral("3B"), QStringLiteral("3A"), 2024, 1, 3, order}));
    QVERIFY(!data.Build(*main.db, {QStringLiteral("3Z"), QStringLiteral("3Z"), 2024, 1, 3, order}));
    QCOMPARE(t.RecordCount(), 0);
  }

  void period_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QStringList>("rows");
    // One book a week in 23125, 24011, 24021, 24031, 24034, 24035, 24041, 24125, 25011.
    QTest::newRow("1-12 takes weeks 24011 to 24125") << 1 << 12 << QStringList{"S01:7"};
    QTest::newRow("3-3 takes weeks 1 to 5 of March") << 3 << 3 << QStringList{"S01:3"};
    QTest::newRow("12-12 takes week 5 of December") << 12 << 12 << QStringList{"S01:1"};
    QTest::newRow("reversed months print nobody") << 4 << 3 << QStringList{};
  }
  void period() {
    QFETCH(int, from);
    QFETCH(int, to);
    READ_SCHOOL(school, "rdnmper.fdb");
    for (const char* p : {"23125", "24011", "24021", "24031", "24034", "24035", "24041", "24125", "25011"})
      Nilam(main, QStringLiteral("3A"), QLatin1String(p), QStringLiteral("S01"), {{"R1_10", 1}});
    TRdNmStuData data;
    const TRdNmStuCriteria c{QStringLiteral("3A"), QStringLiteral("3B"), 2024, from, to, 0};
    QVERIFY(data.Build(*main.db, c));
    QTEST(FieldRows(*data.Master(), {"StuID", "TotR1_10"}), "rows");
    QCOMPARE(TRdNmStuData::YearText(c), QString::number(from) + u'-' + QString::number(to) + QStringLiteral("/2024"));
  }
};
QV_REGISTER_TEST(tst_RdNmStuData)
#include "tst_RdNmStuData.moc"
