// The data of the Mark Sheet Listing on a real school database: the grade and pass of a line by
// the standard's bands taken by position (marks, TP levels, grade letters and the lines that count
// as absent); the sheets of the criteria in class or subject order with their lines; the pass,
// fail and absent groups with their counts and unrounded percentages, a current student without a
// line counted absent, a subject left out of the analyses not grouped, and a standard without its
// result settings skipped and named.
#include <QTest>
#include <cmath>

#include "framework/StdSettings.h"
#include "framework/kvMainDm.h"
#include "marks/MarkLsData.h"
#include "platform/core/Errors.h"
#include "platform/data/SqlDataset.h"
#include "platform/db/Connection.h"
#include "tests/support/School.h"
#include "tests/support/TestRegistry.h"

namespace {

QStringList Column(Dataset& ds, const char* field) {
  QStringList out;
  for (ds.First(); !ds.Eof(); ds.Next()) out << ds.FieldValue(QString::fromLatin1(field)).toString();
  return out;
}

// The sheets of a dataset as "class/subject/test".
QStringList Sheets(Dataset& ds) {
  QStringList out;
  for (ds.First(); !ds.Eof(); ds.Next())
    out << ds.FieldValue(QStringLiteral("CLASS")).toString() + u'/' + ds.FieldValue(QStringLiteral("SUBJECT")).toString() +
               u'/' + ds.FieldValue(QStringLiteral("TESTNO")).toString();
  return out;
}

// The rows of a group table for the test 1 sheet of a class and subject as "code:grade".
QStringList Group(Dataset& ds, const QString& cls, const QString& subject) {
  QStringList out;
  for (ds.First(); !ds.Eof(); ds.Next())
    if (ds.FieldValue(QStringLiteral("CLASS")).toString() == cls && ds.FieldValue(QStringLiteral("Subject")).toString() == subject &&
        ds.FieldValue(QStringLiteral("TestNo")).toString() == QLatin1String("1"))
      out << ds.FieldValue(QStringLiteral("CODE")).toString() + u':' + ds.FieldValue(QStringLiteral("Grade")).toString();
  return out;
}

// A standard's settings with mark bands starting at `froms` (grade order), PassLev 40, PassGrd
// "ABC", PassLevTP 3.
TStandardSettings Settings(const QList<double>& froms) {
  TStandardSettings s;
  s.Standard = QStringLiteral("1");
  s.HasResultDef = true;
  s.PassLev = 40;
  s.PassGrd = QStringLiteral("ABC");
  s.PassLevTP = 3;
  const QString letters = QStringLiteral("ABCDEFGH");
  for (int i = 0; i < froms.size(); ++i) s.Grades << TGradeBand{QString(letters[i]), froms[i], i == 0 ? 100 : froms[i - 1] - 1};
  return s;
}

}  // namespace

class tst_MarkLsData : public QObject {
  Q_OBJECT
  qvtest::School school_;
  TdmMain& main() { return *school_.main; }
  void exec(const QString& sql, const QVariantList& params = {}) { main().db->ExecuteNonQuery(sql, params); }
  void line(const QString& cls, const QString& subject, int year, int test, int item, const QString& stu, const QVariant& mark,
            const QVariant& grade = {}) {
    exec(QStringLiteral("INSERT INTO MarkShD (Class, Subject, TestYear, TestNo, ItemNo, StuID, Mark, Grade) "
                        "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
         {cls, subject, year, test, item, stu, mark, grade});
  }
  void sheet(const QString& cls, const QString& subject, int year, int test) {
    exec(QStringLiteral("INSERT INTO MarkSh (Class, Subject, TestYear, TestNo) VALUES (?, ?, ?, ?)"), {cls, subject, year, test});
  }
  TMarkLsCriteria all(bool group = true) {
    TMarkLsCriteria c;
    c.FromClass = QStringLiteral("1A");
    c.ToClass = QStringLiteral("2Z");
    c.FromSubj = QStringLiteral("A");
    c.ToSubj = QStringLiteral("ZZ");
    c.Year = 2005;
    c.FromTest = 1;
    c.ToTest = 6;
    c.Group = group;
    return c;
  }

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY2(school_.Create(QStringLiteral("markls.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    for (const char* t : {"MarkShD", "MarkSh", "Student", "ClassD", "Class", "Teacher", "Subject", "StdSubj", "ResultDef",
                          "GradeTbl"})
      exec(QStringLiteral("DELETE FROM ") + QLatin1String(t));
    exec(QStringLiteral("INSERT INTO Teacher (Code, Name, CName) VALUES ('T1', 'Tan Mei Ling', ?)"), {QStringLiteral("陈美玲")});
    exec(QStringLiteral("INSERT INTO Teacher (Code, Name, QDate) VALUES ('T9', 'Gone Away', '2004-12-31')"));
    for (const auto& [code, desc] : {std::pair{"1A", "Satu A"}, {"1B", "Satu B"}, {"2A", "Dua A"}})
      exec(QStringLiteral("INSERT INTO Class (Code, CDesc) VALUES (?, ?)"), {QLatin1String(code), QLatin1String(desc)});
    exec(QStringLiteral("INSERT INTO ClassD (Code, Subject, SubjTch) VALUES ('1A', 'BM', 'T1')"));
    exec(QStringLiteral("INSERT INTO ClassD (Code, Subject, SubjTch) VALUES ('1A', 'TP', 'T9')"));
    for (const auto& [code, desc] : {std::pair{"BM", "Bahasa Melayu"}, {"TP", "Sains"}, {"PJ", "Pendidikan Jasmani"},
                                     {"PK", "Pendidikan Kesihatan"}})
      exec(QStringLiteral("INSERT INTO Subject (Code, Description) VALUES (?, ?)"), {QLatin1String(code), QLatin1String(desc)});
    for (const auto& [std, subj, type, omit] : {std::tuple{"1", "BM", "M", 0}, {"1", "TP", "T", 0}, {"1", "PJ", "G", 0},
                                                {"1", "PK", "M", 1}, {"2", "BM", "M", 0}})
      exec(QStringLiteral("INSERT INTO StdSubj (Standard, Subject, SubType, NoAnlys) VALUES (?, ?, ?, ?)"),
           {QLatin1String(std), QLatin1String(subj), QLatin1String(type), omit});
    // Standard 2 has no result settings.
    exec(QStringLiteral("INSERT INTO ResultDef (Standard, PassLev, PassGrd, PassLevTP) VALUES ('1', 40, 'ABC', 3)"));
    for (const auto& [grade, from, to] : {std::tuple{"A", 80, 100}, {"B", 65, 79}, {"C", 50, 64}, {"D", 40, 49}, {"E", 0, 39}})
      exec(QStringLiteral("INSERT INTO GradeTbl (Standard, Grade, MarkFrom, MarkTo) VALUES ('1', ?, ?, ?)"),
           {QLatin1String(grade), from, to});
    // Class 1A: thirty current students, one who left and one who graduated.
    for (int i = 1; i <= 30; ++i)
      exec(QStringLiteral("INSERT INTO Student (Code, Name, Class, SeqNo, Sex, GYear) VALUES (?, ?, '1A', ?, ?, 0)"),
           {QStringLiteral("S%1").arg(i, 2, 10, QChar(u'0')), QStringLiteral("Student %1").arg(i), i,
            i % 2 ? QStringLiteral("M") : QStringLiteral("F")});
    exec(QStringLiteral("INSERT INTO Student (Code, Name, Class, SeqNo, GYear, QDate) VALUES ('Q01', 'Left', '1A', 31, 0, "
                        "'2005-02-01')"));
    exec(QStringLiteral("INSERT INTO Student (Code, Name, Class, SeqNo, GYear) VALUES ('G01', 'Graduated', '1A', 32, 2004)"));
    exec(QStringLiteral("INSERT INTO Student (Code, Name, Class, SeqNo, GYear) VALUES ('B01', 'Bee', '1B', 1, 0)"));
    exec(QStringLiteral("INSERT INTO Student (Code, Name, Class, SeqNo, GYear) VALUES ('A01', 'Aye', '2A', 1, 0)"));

    // 1A BM test 1: 20 pass (40 and above), 6 fail, 2 absent lines; S29 and S30 have no line.
    sheet(QStringLiteral("1A"), QStringLiteral("BM"), 2005, 1);
    for (int i = 1; i <= 28; ++i) {
      const double mark = i == 1 ? 80 : i == 2 ? 79.5 : i <= 20 ? 40 + i : i <= 26 ? 10 + i : -1;
      line(QStringLiteral("1A"), QStringLiteral("BM"), 2005, 1, i, QStringLiteral("S%1").arg(i, 2, 10, QChar(u'0')), mark);
    }
    sheet(QStringLiteral("1A"), QStringLiteral("BM"), 2005, 2);
    line(QStringLiteral("1A"), QStringLiteral("BM"), 2005, 2, 1, QStringLiteral("S01"), 55);
    sheet(QStringLiteral("1A"), QStringLiteral("BM"), 2004, 1);  // another year
    line(QStringLiteral("1A"), QStringLiteral("BM"), 2004, 1, 1, QStringLiteral("S01"), 55);
    sheet(QStringLiteral("1A"), QStringLiteral("TP"), 2005, 1);
    line(QStringLiteral("1A"), QStringLiteral("TP"), 2005, 1, 1, QStringLiteral("S01"), 3);
    line(QStringLiteral("1A"), QStringLiteral("TP"), 2005, 1, 2, QStringLiteral("S02"), 2);
    line(QStringLiteral("1A"), QStringLiteral("TP"), 2005, 1, 3, QStringLiteral("S03"), -1);
    sheet(QStringLiteral("1A"), QStringLiteral("PJ"), 2005, 1);
    line(QStringLiteral("1A"), QStringLiteral("PJ"), 2005, 1, 1, QStringLiteral("S01"), -1, QStringLiteral("D"));
    line(QStringLiteral("1A"), QStringLiteral("PJ"), 2005, 1, 2, QStringLiteral("S02"), -1, QStringLiteral("A"));
    line(QStringLiteral("1A"), QStringLiteral("PJ"), 2005, 1, 3, QStringLiteral("S03"), -1);
    sheet(QStringLiteral("1A"), QStringLiteral("PK"), 2005, 1);
    line(QStringLiteral("1A"), QStringLiteral("PK"), 2005, 1, 1, QStringLiteral("S01"), 60);
    sheet(QStringLiteral("1B"), QStringLiteral("BM"), 2005, 1);
    line(QStringLiteral("1B"), QStringLiteral("BM"), 2005, 1, 1, QStringLiteral("B01"), 50);
    sheet(QStringLiteral("2A"), QStringLiteral("BM"), 2005, 1);
    line(QStringLiteral("2A"), QStringLiteral("BM"), 2005, 1, 1, QStringLiteral("A01"), 70);
  }

  // One line: band 1 is "A"; a mark takes the first band whose start it reaches (80 is "A",
  // 79.5 "B"); TP level n is band 7 - n; a grade letter is its own band. What cannot be graded
  // is not marked and counts as absent.
  void gradeAndPass_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QList<double>>("bands");
    QTest::addColumn<bool>("marked");
    QTest::addColumn<bool>("pass");
    QTest::addColumn<int>("band");
    QTest::addColumn<QString>("grade");
    const QList<double> std{80, 65, 50, 40, 0};
    QTest::newRow("M 80 is A") << "M" << "80" << std << true << true << 1 << "A";
    QTest::newRow("M 79.5 is B") << "M" << "79.5" << std << true << true << 2 << "B";
    QTest::newRow("M 40 passes") << "M" << "40" << std << true << true << 4 << "D";
    QTest::newRow("M 39.5 fails") << "M" << "39.5" << std << true << false << 5 << "E";
    QTest::newRow("M 0 is marked") << "M" << "0" << std << true << false << 5 << "E";
    QTest::newRow("M -1 absent") << "M" << "-1" << std << false << false << 0 << "";
    QTest::newRow("M empty absent") << "M" << "" << std << false << false << 0 << "";
    QTest::newRow("M below every band: the lowest") << "M" << "10" << QList<double>{80, 60, 30} << true << false << 3 << "C";
    QTest::newRow("M only six bands by position") << "M" << "5" << QList<double>{90, 80, 70, 60, 50, 40, 0} << true << false
                                                  << 6 << "F";
    QTest::newRow("M without bands: no grade") << "M" << "55" << QList<double>{} << true << true << 0 << "";
    QTest::newRow("T 6 is A") << "T" << "6" << std << true << true << 1 << "A";
    QTest::newRow("T 3 passes as D") << "T" << "3" << std << true << true << 4 << "D";
    QTest::newRow("T 2 fails as E") << "T" << "2" << std << true << false << 5 << "E";
    QTest::newRow("T 1 is F") << "T" << "1" << std << true << false << 6 << "F";
    QTest::newRow("T 0 absent") << "T" << "0" << std << false << false << 0 << "";
    QTest::newRow("T 7 absent") << "T" << "7" << std << false << false << 0 << "";
    QTest::newRow("T 2.5 absent") << "T" << "2.5" << std << false << false << 0 << "";
    QTest::newRow("T -1 absent") << "T" << "-1" << std << false << false << 0 << "";
    QTest::newRow("T empty absent") << "T" << "" << std << false << false << 0 << "";
    QTest::newRow("G A passes") << "G" << "A" << std << true << true << 1 << "A";
    QTest::newRow("G D fails") << "G" << "D" << std << true << false << 4 << "D";
    QTest::newRow("G F fails") << "G" << "F" << std << true << false << 6 << "F";
    QTest::newRow("G empty absent") << "G" << "" << std << false << false << 0 << "";
    QTest::newRow("G other letter absent") << "G" << "G" << std << false << false << 0 << "";
    QTest::newRow("unknown type") << "X" << "80" << std << false << false << 0 << "";
  }
  void gradeAndPass() {
    QFETCH(QString, type);
    QFETCH(QString, value);
    QFETCH(QList<double>, bands);
    const TGradeAndPass r = GradeAndPass(Settings(bands), type, value);
    QTEST(r.Marked, "marked");
    QTEST(r.Pass, "pass");
    QTEST(r.BandIndex, "band");
    QTEST(r.Grade, "grade");
  }

  // The sheets of the criteria in class or subject order; the year and the test range filter.
  void sheetsInOrder_data() {
    QTest::addColumn<int>("order");
    QTest::addColumn<int>("toTest");
    QTest::addColumn<QStringList>("sheets");
    QTest::newRow("class") << 0 << 6
                           << QStringList{"1A/BM/1", "1A/BM/2", "1A/PJ/1", "1A/PK/1", "1A/TP/1", "1B/BM/1", "2A/BM/1"};
    QTest::newRow("subject") << 1 << 6
                             << QStringList{"1A/BM/1", "1A/BM/2", "1B/BM/1", "2A/BM/1", "1A/PJ/1", "1A/PK/1", "1A/TP/1"};
    QTest::newRow("test 1 only") << 1 << 1
                                 << QStringList{"1A/BM/1", "1B/BM/1", "2A/BM/1", "1A/PJ/1", "1A/PK/1", "1A/TP/1"};
  }
  void sheetsInOrder() {
    QFETCH(int, order);
    QFETCH(int, toTest);
    TMarkLsData data(main());
    TMarkLsCriteria c = all(false);
    c.SortBy = order ? TMarkLsCriteria::Order::Subject : TMarkLsCriteria::Order::Class;
    c.ToTest = toTest;
    data.Build(c);
    QTEST(Sheets(*data.Master()), "sheets");
    QVERIFY(data.Source()->IsEmpty());
    // The lines of the first sheet, by line number, with the names and the sex as L or P.
    SqlQuery& d = *data.Detail();
    QCOMPARE(d.RecordCount(), 28);
    d.First();
    QCOMPARE(d.FieldValue(QStringLiteral("NAME")).toString(), QStringLiteral("Student 1"));
    QCOMPARE(d.FieldValue(QStringLiteral("SEX")).toString(), QStringLiteral("L"));
    d.Next();
    QCOMPARE(d.FieldValue(QStringLiteral("SEX")).toString(), QStringLiteral("P"));
    QCOMPARE(d.FieldValue(QStringLiteral("MARK")).toDouble(), 79.5);
  }

  // The faults of the ranges, the first one found.
  void refusedRanges_data() {
    QTest::addColumn<QString>("toClass");
    QTest::addColumn<QString>("toSubj");
    QTest::addColumn<int>("toTest");
    QTest::addColumn<QString>("message");
    QTest::newRow("class") << "" << "ZZ" << 6 << "Ending Class Cannot Be Blank !";
    QTest::newRow("subject") << "2Z" << "0" << 6 << "Invalid Range For Subject";
    QTest::newRow("test") << "2Z" << "ZZ" << 0 << "Invalid Range For Test#";
  }
  void refusedRanges() {
    QFETCH(QString, toClass);
    QFETCH(QString, toSubj);
    QFETCH(int, toTest);
    TMarkLsCriteria c = all();
    c.ToClass = toClass;
    c.ToSubj = toSubj;
    c.ToTest = toTest;
    TMarkLsData data(main());
    try {
      data.Build(c);
      QFAIL("a wrong range was built");
    } catch (const EQuorvelError& e) {
      QTEST(e.Message(), "message");
    }
  }

  // 30 students, 20 passed, 6 failed, 4 absent (two marked -1, two without a line): the counts,
  // the unrounded percentages, the groups best mark first, the subject teacher's names.
  void passFailAbsentOfMarks() {
    TMarkLsData data(main());
    data.Build(all());
    MemDataset& s = *data.Source();
    QVERIFY(s.Locate(QStringLiteral("Class;Subject;TestNo"), QVariantList{QStringLiteral("1A"), QStringLiteral("BM"), QStringLiteral("1")}));
    QCOMPARE(s.FieldValue(QStringLiteral("TotStu")).toInt(), 30);
    QCOMPARE(s.FieldValue(QStringLiteral("TotPass")).toInt(), 20);
    QCOMPARE(s.FieldValue(QStringLiteral("TotFail")).toInt(), 6);
    QCOMPARE(s.FieldValue(QStringLiteral("TotAbs")).toInt(), 4);
    QCOMPARE(s.FieldValue(QStringLiteral("PassPct")).toDouble(), 20.0 / 30 * 100);
    QVERIFY(std::abs(s.FieldValue(QStringLiteral("PassPct")).toDouble() - 66.6666666) < 1e-6);
    QCOMPARE(s.FieldValue(QStringLiteral("FailPct")).toDouble(), 20.0);
    QCOMPARE(s.FieldValue(QStringLiteral("CDesc")).toString(), QStringLiteral("Satu A"));
    QCOMPARE(s.FieldValue(QStringLiteral("SubjDesc")).toString(), QStringLiteral("Bahasa Melayu"));
    QCOMPARE(s.FieldValue(QStringLiteral("SubjTch")).toString(), QStringLiteral("T1"));
    QCOMPARE(s.FieldValue(QStringLiteral("SubjTCName")).toString(), QStringLiteral("陈美玲"));

    const QStringList pass = Group(*data.Pass(), QStringLiteral("1A"), QStringLiteral("BM"));
    QCOMPARE(pass.size(), 20);
    // The highest mark first: 80, 79.5, 60, 59 ...
    QCOMPARE(pass.mid(0, 4), QStringList({"S01:A", "S02:B", "S20:C", "S19:C"}));
    QCOMPARE(pass.last(), QStringLiteral("S03:D"));
    QCOMPARE(Group(*data.Fail(), QStringLiteral("1A"), QStringLiteral("BM")),
             QStringList({"S26:E", "S25:E", "S24:E", "S23:E", "S22:E", "S21:E"}));
    // The absent: the lines marked -1, then the current students without a line; not the
    // student who left nor the graduate.
    QCOMPARE(Group(*data.Absent(), QStringLiteral("1A"), QStringLiteral("BM")),
             QStringList({"S27:", "S28:", "S29:", "S30:"}));
    data.Absent()->First();
    QCOMPARE(data.Absent()->FieldValue(QStringLiteral("SEX")).toString(), QStringLiteral("L"));
    QVERIFY(data.Absent()->FieldValue(QStringLiteral("Mark")).isNull());
  }

  // TP levels with PassLevTP 3 and grades with PassGrd "ABC"; a subject left out of the
  // analyses is listed but not grouped; a teacher who left is not named.
  void passFailOfLevelsAndGrades() {
    TMarkLsData data(main());
    data.Build(all());
    QCOMPARE(Group(*data.Pass(), QStringLiteral("1A"), QStringLiteral("TP")), QStringList{"S01:D"});
    QCOMPARE(Group(*data.Fail(), QStringLiteral("1A"), QStringLiteral("TP")), QStringList{"S02:E"});
    QCOMPARE(Group(*data.Absent(), QStringLiteral("1A"), QStringLiteral("TP")).size(), 28);
    QCOMPARE(Group(*data.Pass(), QStringLiteral("1A"), QStringLiteral("PJ")), QStringList{"S02:A"});
    QCOMPARE(Group(*data.Fail(), QStringLiteral("1A"), QStringLiteral("PJ")), QStringList{"S01:D"});
    QVERIFY(Group(*data.Absent(), QStringLiteral("1A"), QStringLiteral("PJ")).startsWith(QStringLiteral("S03:")));
    QVERIFY(Sheets(*data.Master()).contains(QStringLiteral("1A/PK/1")));
    QVERIFY(!Column(*data.Source(), "Subject").contains(QStringLiteral("PK")));
    MemDataset& s = *data.Source();
    QVERIFY(s.Locate(QStringLiteral("Class;Subject;TestNo"), QVariantList{QStringLiteral("1A"), QStringLiteral("TP"), QStringLiteral("1")}));
    QCOMPARE(s.FieldValue(QStringLiteral("SubjTch")).toString(), QStringLiteral("T9"));
    QVERIFY(s.FieldValue(QStringLiteral("SubjTName")).isNull());
  }

  // A standard without result settings does not end the grouping: its sheets are skipped, the
  // sheets after it are grouped, and the standard is named.
  void standardWithoutResultSettingsSkipped() {
    TMarkLsData data(main());
    TMarkLsCriteria c = all();
    c.SortBy = TMarkLsCriteria::Order::Subject;  // 2A/BM comes before the PJ, PK and TP sheets of 1A
    data.Build(c);
    QCOMPARE(Column(*data.Source(), "Class"), QStringList({"1A", "1A", "1A", "1A", "1B"}));
    QCOMPARE(Column(*data.Source(), "Subject"), QStringList({"BM", "BM", "PJ", "TP", "BM"}));
    QCOMPARE(data.UngroupedStandards(), QStringList{"2"});
    QCOMPARE(data.UngroupedMessage(),
             QStringLiteral("Standard 2 has no result settings: its mark sheets are not grouped into Pass and Fail !"));
    // Without the grouping nothing is named.
    data.Build(all(false));
    QVERIFY(data.UngroupedMessage().isEmpty());
  }
};

QV_REGISTER_TEST(tst_MarkLsData)
#include "tst_MarkLsData.moc"
