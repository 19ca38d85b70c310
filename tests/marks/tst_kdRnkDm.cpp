// The ranking run on a real school database: competition numbering, the priority-subject switch
// of each standard, students left out of ranking, one transaction that leaves the previous
// ranking intact when it fails, a student who changed standard, a standard without its result
// settings, closed periods, the subject statistics and year grades, and the hand-corrected
// positions of the edit tables.
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <memory>

#include "framework/SysSettings.h"
#include "framework/kvMainDm.h"
#include "marks/kdRnkDm.h"
#include "platform/core/Errors.h"
#include "platform/data/SqlDataset.h"
#include "platform/db/Connection.h"
#include "tests/support/FbTestDb.h"
#include "framework/ProcessRun.h"
#include "framework/kvOpenDb.h"
#include "tests/support/SupervisorLogin.h"
#include "tests/support/KillChild.h"
#include "tests/support/School.h"
#include "tests/support/TestRegistry.h"

namespace {
constexpr int kYear = 2026;
// Tests 1 and 2 count in semester 1, tests 4 and 5 in semester 2, all four in the year.
constexpr int kDefTest = (1 << 0) | (1 << 1) | (1 << 9) | (1 << 10) | (1 << 12) | (1 << 13) | (1 << 15) | (1 << 16);

// A school with standards, subjects, students and marks put in by the test.
class RankSchool {
 public:
  bool Create() {
    if (!school_.Create(QStringLiteral("rank.fdb"))) return false;
    school_.main->Session = qvtest::SupervisorSession();  // the ranking needs its right
    for (const char* t : {"ResultDef", "StdSubj", "Student", "MarkShD", "OmitRnk", "ClassD", "GradeTbl"})
      db().ExecuteNonQuery(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
    return true;
  }
  DbConnection& db() { return *school_.main->db; }
  TdmMain& main() { return *school_.main; }
  QString Path() const { return school_.db->Path(); }
  QString DataFolder() const { return school_.folder.filePath(QStringLiteral("Data")); }

  void Standard(const QString& std, int prio = 0, int hlm = 1) {
    db().ExecuteNonQuery(QStringLiteral("INSERT INTO ResultDef (Standard, DefTest, AllTest, AllTestS, AllTestP, SubjTYAvr, "
                                        "TopSubj, PrioSubj, SubjHLM, PassLev) VALUES (?, ?, 0, 0, 0, 0, 0, ?, ?, 40)"),
                         {std, kDefTest, prio, hlm});
  }
  void Subject(const QString& std, const QString& subject, int prioOrd = 0) {
    db().ExecuteNonQuery(QStringLiteral("INSERT INTO StdSubj (Standard, Subject, SubType, Calc, TopSubj, UPSRSub, NoAnlys, "
                                        "PrioOrd) VALUES (?, ?, 'M', 1, 0, 0, 0, ?)"),
                         {std, subject, prioOrd});
  }
  void Student(const QString& code, const QString& cls, int seq) {
    db().ExecuteNonQuery(QStringLiteral("INSERT INTO Student (Code, Name, Class, SeqNo, GYear) VALUES (?, ?, ?, ?, 0)"),
                         {code, QStringLiteral("Student ") + code, cls, seq});
  }
  void Mark(const QString& code, const QString& subject, int testNo, double mark) {
    const QString cls = db().Scalar(QStringLiteral("SELECT Class FROM Student WHERE Code=?"), {code}).toString();
    db().ExecuteNonQuery(QStringLiteral("INSERT INTO MarkShD (Class, Subject, TestYear, TestNo, ItemNo, StuID, Mark) "
                                        "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                         {cls, subject, kYear, testNo, ++item_, code, mark});
  }
  // Standard `std` with one subject BM and, per student, his test-1 mark (codes S<std>1, ...).
  void Class(const QString& cls, const QList<double>& marks, const QString& prefix = {}) {
    int seq = 0;
    for (double m : marks) {
      const QString code = (prefix.isEmpty() ? QStringLiteral("S") + cls : prefix) + QString::number(++seq);
      Student(code, cls, seq);
      Mark(code, QStringLiteral("BM"), 1, m);
    }
  }
  TdmRank::TRunResult Run(const QString& standard) {
    TdmRank dm(main());
    return dm.Run(kYear, standard);
  }
  // "code:class position/standard position" of a table's rows, by code; "-" for none.
  QString Ranks(const QString& table) {
    QSqlQuery q = db().Execute(QStringLiteral("SELECT StuID, ClsRank, StdRank FROM %1 ORDER BY StuID").arg(table));
    QStringList out;
    while (q.next())
      out << QStringLiteral("%1:%2/%3")
                 .arg(q.value(0).toString(), q.value(1).isNull() ? QStringLiteral("-") : q.value(1).toString(),
                      q.value(2).isNull() ? QStringLiteral("-") : q.value(2).toString());
    return out.join(u' ');
  }
  QString Rows(const QString& table, const QString& order = QStringLiteral("StuID")) {
    QSqlQuery q = db().Execute(QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(table, order));
    QStringList out;
    while (q.next()) {
      QStringList v;
      for (int i = 0; i < q.record().count(); ++i) v << q.value(i).toString();
      out << v.join(u'|');
    }
    return out.join(u'\n');
  }

 private:
  qvtest::School school_;
  int item_ = 0;
};

// The kill test's child: ranks every standard of the parent's school (path, data folder) and
// kills itself at the given progress call.
const char* const kKillEnv = "QUORVEL_RNKDM_KILL_CHILD";
[[noreturn]] void RunKillChild(const QStringList& args) {
  qvtest::RunProcessKillChild(args, [](qvtest::School& school, auto progress) {
    TdmRank dm(*school.main);
    dm.OnProgress = progress;
    dm.Run(kYear, QStringLiteral("0"));
  });
}
}  // namespace

class tst_kdRnkDm : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void initTestCase() {
    if (qEnvironmentVariableIsSet(kKillEnv)) RunKillChild(qvtest::KillChildArgs(kKillEnv));
  }

  // The program killed at several points of a ranking over a ranked school: the school keeps its
  // previous ranking whole (one transaction), and the next open says what happened.
  void killedRanking_data() {
    QTest::addColumn<int>("call");
    for (int call : {1, 2, 4, 8}) QTest::addRow("at progress call %d", call) << call;
  }
  void killedRanking() {
    QFETCH(int, call);
    RankSchool s;
    QVERIFY2(s.Create(), qPrintable(qvtest::FbTestDb::SkipReason()));
    for (const char* std : {"1", "2"}) {
      s.Standard(QLatin1String(std));
      s.Subject(QLatin1String(std), QStringLiteral("BM"));
    }
    s.Class(QStringLiteral("1A"), {90, 85, 85, 80});
    s.Class(QStringLiteral("1B"), {70, 95});
    s.Class(QStringLiteral("2A"), {60, 65, 75});
    s.Run(QStringLiteral("0"));  // the previous ranking
    s.db().ExecuteNonQuery(QStringLiteral("UPDATE MarkShD SET Mark = 100 - Mark"));
    QDir().mkpath(s.DataFolder());
    const QStringList before = qvtest::AllRows(s.db());
    s.db().Disconnect();  // the embedded engine opens the file for one process at a time
    QString output;
    QVERIFY2(qvtest::RunKilledChild(kKillEnv, {s.Path(), s.DataFolder(), QString::number(call)}, "tst_kdRnkDm", "killedRanking", &output),
             qPrintable(output));
    s.db().Connect();
    QCOMPARE(qvtest::AllRows(s.db()), before);
    const QStringList told = InterruptedProcesses(LockFolderFor(s.DataFolder(), s.Path()));
    QCOMPARE(told.size(), 1);
    QVERIFY2(told[0].startsWith("The Ranking Process, begun ") && told[0].contains("the school is as it was before it"),
             qPrintable(told[0]));
  }

  // 90, 85, 85, 80 in one class: 1, 2, 2, 4 in class and standard, in the period and test tables.
  void competitionNumbering() {
    RankSchool s;
    QVERIFY2(s.Create(), qPrintable(qvtest::FbTestDb::SkipReason()));
    s.Standard(QStringLiteral("4"));
    s.Subject(QStringLiteral("4"), QStringLiteral("BM"));
    s.Class(QStringLiteral("4A"), {90, 85, 85, 80});
    const auto r = s.Run(QStringLiteral("4"));
    QCOMPARE(r.Students, 4);
    QCOMPARE(r.Ranked, QStringList{QStringLiteral("4")});
    QVERIFY(r.Skipped.isEmpty());
    for (const char* t : {"StuRank1", "StuRank3", "StuTsRnk1"})
      QCOMPARE(s.Ranks(QLatin1String(t)), QStringLiteral("S4A1:1/1 S4A2:2/2 S4A3:2/2 S4A4:4/4"));
    QCOMPARE(s.Ranks(QStringLiteral("StuRank2")), QString());
    QCOMPARE(s.db().Scalar(QStringLiteral("SELECT Mark FROM StuRank1 WHERE StuID='S4A2'")).toDouble(), 85.0);
    QCOMPARE(s.db().Scalar(QStringLiteral("SELECT Group1 FROM StuRank1 WHERE StuID='S4A2'")).toString(), QStringLiteral("A"));
    QCOMPARE(TdmRank::CompletionMessage(r), QStringLiteral("Ranking Process Completed."));
  }

  // All standards rank the classes 1A to 6Z only, students who left or graduated not at all;
  // a student without a counted mark has no row.
  void allStandardsRankTheSchoolClasses() {
    RankSchool s;
    QVERIFY2(s.Create(), qPrintable(qvtest::FbTestDb::SkipReason()));
    s.Standard(QStringLiteral("1"));
    s.Subject(QStringLiteral("1"), QStringLiteral("BM"));
    s.Class(QStringLiteral("1A"), {70, 60, 50});
    s.Class(QStringLiteral("1Z"), {80});
    s.Student(QStringLiteral("PRE1"), QStringLiteral("0A"), 1);
    s.Mark(QStringLiteral("PRE1"), QStringLiteral("BM"), 1, 99);
    s.Student(QStringLiteral("NOMARK"), QStringLiteral("1A"), 9);
    s.Mark(QStringLiteral("NOMARK"), QStringLiteral("BM"), 1, -1);
    s.db().ExecuteNonQuery(QStringLiteral("UPDATE Student SET QDate=CURRENT_DATE WHERE Code='S1A2'"));
    s.db().ExecuteNonQuery(QStringLiteral("UPDATE Student SET GYear=2025 WHERE Code='S1A3'"));
    const auto r = s.Run(QStringLiteral("0"));
    QCOMPARE(r.Students, 3);
    QCOMPARE(s.Ranks(QStringLiteral("StuRank1")), QStringLiteral("S1A1:1/2 S1Z1:1/1"));
  }

  // 80, 80, 75: 1, 1, 3 with priority ranking off, 1, 2, 3 with a different PrioSubj1 when on.
  // Each standard decides its own ties, also when every standard is ranked at once.
  void prioritySwitch_data() {
    QTest::addColumn<QString>("standard");
    QTest::addColumn<int>("prio4");
    QTest::addColumn<int>("prio5");
    QTest::addColumn<QString>("expected4");
    QTest::addColumn<QString>("expected5");
    QTest::newRow("off") << "4" << 0 << 0 << "S4A1:1/1 S4A2:1/1 S4A3:3/3" << "";
    QTest::newRow("on") << "4" << 1 << 0 << "S4A1:2/2 S4A2:1/1 S4A3:3/3" << "";
    QTest::newRow("all, 4 on and 5 off") << "0" << 1 << 0 << "S4A1:2/2 S4A2:1/1 S4A3:3/3" << "S5A1:1/1 S5A2:1/1 S5A3:3/3";
    QTest::newRow("all, 4 off and 5 on") << "0" << 0 << 1 << "S4A1:1/1 S4A2:1/1 S4A3:3/3" << "S5A1:2/2 S5A2:1/1 S5A3:3/3";
  }
  void prioritySwitch() {
    QFETCH(QString, standard);
    QFETCH(int, prio4);
    QFETCH(int, prio5);
    QFETCH(QString, expected4);
    QFETCH(QString, expected5);
    RankSchool s;
    QVERIFY2(s.Create(), qPrintable(qvtest::FbTestDb::SkipReason()));
    for (const auto& [std, prio] : {std::pair{QStringLiteral("4"), prio4}, std::pair{QStringLiteral("5"), prio5}}) {
      s.Standard(std, prio);
      s.Subject(std, QStringLiteral("BI"), 1);
      s.Subject(std, QStringLiteral("BM"));
      const QString cls = std + u'A';
      // Overall 80, 80, 75; BI (priority 1) 70 and 90 for the two 80s.
      const QList<std::pair<double, double>> marks{{90, 70}, {70, 90}, {75, 75}};
      int seq = 0;
      for (const auto& [bm, bi] : marks) {
        const QString code = QStringLiteral("S") + cls + QString::number(++seq);
        s.Student(code, cls, seq);
        s.Mark(code, QStringLiteral("BM"), 1, bm);
        s.Mark(code, QStringLiteral("BI"), 1, bi);
      }
    }
    s.Run(standard);
    const QString all = s.Ranks(QStringLiteral("StuRank1"));
    QStringList four, five;
    for (const QString& r : all.split(u' ', Qt::SkipEmptyParts)) (r.startsWith(QStringLiteral("S4")) ? four : five) << r;
    QCOMPARE(four.join(u' '), expected4);
    QCOMPARE(five.join(u' '), expected5);
  }

  // A student left out for semester 1 has a row without positions there; the next keeps his
  // position; his other periods are ranked; another year's flag does nothing.
  void leftOutOfRanking() {
    RankSchool s;
    QVERIFY2(s.Create(), qPrintable(qvtest::FbTestDb::SkipReason()));
    s.Standard(QStringLiteral("4"));
    s.Subject(QStringLiteral("4"), QStringLiteral("BM"));
    s.Class(QStringLiteral("4A"), {90, 85, 80});
    s.Class(QStringLiteral("4B"), {88});
    s.db().ExecuteNonQuery(QStringLiteral("INSERT INTO OmitRnk (StuID, SmesYear, SmesNo1, SmesNo2, SmesNo3, TestNo1, TestNo2, "
                                          "TestNo3, TestNo4, TestNo5, TestNo6) VALUES ('S4A2', ?, 1, 0, 0, 0, 0, 0, 0, 0, 0)"),
                           {kYear});
    s.db().ExecuteNonQuery(QStringLiteral("INSERT INTO OmitRnk (StuID, SmesYear, SmesNo1, SmesNo2, SmesNo3, TestNo1, TestNo2, "
                                          "TestNo3, TestNo4, TestNo5, TestNo6) VALUES ('S4A1', ?, 1, 1, 1, 1, 1, 1, 1, 1, 1)"),
                           {kYear - 1});
    s.Run(QStringLiteral("4"));
    QCOMPARE(s.Ranks(QStringLiteral("StuRank1")), QStringLiteral("S4A1:1/1 S4A2:-/- S4A3:2/3 S4B1:1/2"));
    QCOMPARE(s.db().Scalar(QStringLiteral("SELECT Mark FROM StuRank1 WHERE StuID='S4A2'")).toDouble(), 85.0);
    QCOMPARE(s.Ranks(QStringLiteral("StuRank3")), QStringLiteral("S4A1:1/1 S4A2:2/3 S4A3:3/4 S4B1:1/2"));
  }

  // A run that fails while it stores leaves the ranking, the statistics and the grades of the
  // run before it as they were.
  void failedRunKeepsThePreviousRanking() {
    RankSchool s;
    QVERIFY2(s.Create(), qPrintable(qvtest::FbTestDb::SkipReason()));
    s.Standard(QStringLiteral("4"));
    s.Subject(QStringLiteral("4"), QStringLiteral("BM"));
    s.Subject(QStringLiteral("4"), QStringLiteral("MA01"));
    s.Class(QStringLiteral("4A"), {90, 85, 80});
    s.Mark(QStringLiteral("S4A1"), QStringLiteral("MA01"), 1, 85);
    s.Mark(QStringLiteral("S4A1"), QStringLiteral("BM"), 4, 70);
    s.Run(QStringLiteral("0"));
    QStringList before;
    for (int t = 0; t < kRankTables; ++t) before << s.Rows(RankTableName(t));
    const QString stats = s.Rows(QStringLiteral("StdSubj"), QStringLiteral("Standard, Subject"));
    QCOMPARE(s.db().Scalar(QStringLiteral("SELECT M1Gred4 FROM Student WHERE Code='S4A1'")).toString(), QString());
    QVERIFY(!before[0].isEmpty() && !before[1].isEmpty());

    // New marks, and a student whose seat number repeats another's where the test-4 table
    // refuses it.
    s.db().ExecuteNonQuery(QStringLiteral("UPDATE MarkShD SET Mark = Mark - 10"));
    s.Student(QStringLiteral("S4A9"), QStringLiteral("4A"), 1);
    s.Mark(QStringLiteral("S4A9"), QStringLiteral("BM"), 4, 60);
    s.db().ExecuteNonQuery(QStringLiteral("CREATE UNIQUE INDEX StuTsRnk4Seat ON StuTsRnk4 (Class, SeqNo)"));
    TdmRank dm(s.main());
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, dm.Run(kYear, QStringLiteral("4")));
    QVERIFY(!s.db().InTransaction());
    QStringList after;
    for (int t = 0; t < kRankTables; ++t) after << s.Rows(RankTableName(t));
    QCOMPARE(after, before);
    QCOMPARE(s.Rows(QStringLiteral("StdSubj"), QStringLiteral("Standard, Subject")), stats);
  }

  // A student who moved to a class of another standard since the last run is ranked under his
  // new standard when that standard alone is ranked; the old standard's other rows stay.
  void studentWhoChangedStandard() {
    RankSchool s;
    QVERIFY2(s.Create(), qPrintable(qvtest::FbTestDb::SkipReason()));
    for (const char* std : {"4", "5"}) {
      s.Standard(QLatin1String(std));
      s.Subject(QLatin1String(std), QStringLiteral("BM"));
    }
    s.Class(QStringLiteral("4A"), {90, 80});
    s.Class(QStringLiteral("5A"), {70});
    s.Run(QStringLiteral("0"));
    s.db().ExecuteNonQuery(QStringLiteral("UPDATE Student SET Class='5A', SeqNo=2 WHERE Code='S4A1'"));
    s.Mark(QStringLiteral("S4A1"), QStringLiteral("BM"), 1, 75);
    s.Run(QStringLiteral("5"));
    QCOMPARE(s.Ranks(QStringLiteral("StuRank1")), QStringLiteral("S4A1:1/1 S4A2:2/2 S5A1:2/2"));
    QCOMPARE(s.db().Scalar(QStringLiteral("SELECT Standard || Class FROM StuRank1 WHERE StuID='S4A1'")).toString(),
             QStringLiteral("55A"));
    QCOMPARE(s.db().Scalar(QStringLiteral("SELECT Mark FROM StuRank1 WHERE StuID='S4A1'")).toDouble(), 75.0);
  }

  // A standard without its result settings is left as it was and named; the others are ranked.
  void standardWithoutSettings_data() {
    QTest::addColumn<QString>("standard");
    QTest::addColumn<QString>("expected");
    QTest::newRow("all") << "0" << "OLD4:7/7 S3A1:1/1 S4A1:7/7 S5A1:1/1";
    QTest::newRow("that standard") << "4" << "OLD4:7/7 S4A1:7/7";
  }
  void standardWithoutSettings() {
    QFETCH(QString, standard);
    QFETCH(QString, expected);
    RankSchool s;
    QVERIFY2(s.Create(), qPrintable(qvtest::FbTestDb::SkipReason()));
    for (const char* std : {"3", "5"}) {
      s.Standard(QLatin1String(std));
      s.Subject(QLatin1String(std), QStringLiteral("BM"));
    }
    s.Subject(QStringLiteral("4"), QStringLiteral("BM"));
    s.Class(QStringLiteral("3A"), {60});
    s.Class(QStringLiteral("4A"), {90});
    s.Class(QStringLiteral("5A"), {70});
    for (const char* code : {"S4A1", "OLD4"})
      s.db().ExecuteNonQuery(QStringLiteral("INSERT INTO StuRank1 (StuID, Standard, Class, SeqNo, Group1, Mark, ClsRank, StdRank) "
                                            "VALUES (?, '4', '4A', 1, 'A', 50, 7, 7)"),
                             {QLatin1String(code)});
    const auto r = s.Run(standard);
    QCOMPARE(r.Skipped, QStringList{QStringLiteral("4")});
    QVERIFY2(TdmRank::CompletionMessage(r).contains(QStringLiteral("Standard 4")), qPrintable(TdmRank::CompletionMessage(r)));
    QVERIFY(TdmRank::CompletionMessage(r).startsWith(QStringLiteral("Ranking Process Completed.")));
    QCOMPARE(s.Ranks(QStringLiteral("StuRank1")), expected);
  }

  // A closed period keeps its rows and hand corrections; its statistics are still refreshed.
  void closedPeriodsKeepTheirRows() {
    RankSchool s;
    QVERIFY2(s.Create(), qPrintable(qvtest::FbTestDb::SkipReason()));
    s.Standard(QStringLiteral("4"));
    s.Subject(QStringLiteral("4"), QStringLiteral("BM"));
    s.Class(QStringLiteral("4A"), {90, 80});
    s.Mark(QStringLiteral("S4A1"), QStringLiteral("BM"), 5, 40);
    s.Mark(QStringLiteral("S4A2"), QStringLiteral("BM"), 5, 30);
    s.Run(QStringLiteral("4"));
    s.db().ExecuteNonQuery(QStringLiteral("UPDATE StuRank1 SET ClsRank = 9"));
    s.db().ExecuteNonQuery(QStringLiteral("UPDATE StuTsRnk5 SET StdRank = 8"));
    UpsertSingleRow(s.db(), QStringLiteral("SysConfig"), {QStringLiteral("CLOSESM1"), QStringLiteral("CLOSETS5")}, {1, 1});
    s.db().ExecuteNonQuery(QStringLiteral("UPDATE MarkShD SET Mark = 100 - Mark"));
    s.Run(QStringLiteral("4"));
    QCOMPARE(s.Ranks(QStringLiteral("StuRank1")), QStringLiteral("S4A1:9/1 S4A2:9/2"));
    QCOMPARE(s.Ranks(QStringLiteral("StuTsRnk1")), QStringLiteral("S4A1:1/1 S4A2:2/2"));
    QCOMPARE(s.Ranks(QStringLiteral("StuTsRnk5")), QStringLiteral("S4A1:1/8 S4A2:2/8"));
    QCOMPARE(s.Ranks(QStringLiteral("StuRank3")), QStringLiteral("S4A1:2/2 S4A2:1/1"));
    QCOMPARE(s.db().Scalar(QStringLiteral("SELECT Test1HM FROM StdSubj WHERE Standard='4' AND Subject='BM'")).toDouble(), 20.0);
    QCOMPARE(s.db().Scalar(QStringLiteral("SELECT Smes1LM FROM StdSubj WHERE Standard='4' AND Subject='BM'")).toDouble(), 10.0);
  }

  // The subject statistics of the ranked standard, written as the updaters would leave them
  // (a subject without marks back to the start values); another standard's untouched. The MA01
  // and MA04 year grades of standard 4; an old grade stays when there is no year figure.
  void statisticsAndGrades() {
    RankSchool s;
    QVERIFY2(s.Create(), qPrintable(qvtest::FbTestDb::SkipReason()));
    for (const char* std : {"4", "5"}) {
      s.Standard(QLatin1String(std));
      for (const char* subj : {"BM", "MA01", "MA04"}) s.Subject(QLatin1String(std), QLatin1String(subj));
    }
    s.db().ExecuteNonQuery(QStringLiteral("INSERT INTO GradeTbl (Standard, Grade, MarkFrom, MarkTo) VALUES ('4', 'A', 80, 100)"));
    s.db().ExecuteNonQuery(QStringLiteral("INSERT INTO GradeTbl (Standard, Grade, MarkFrom, MarkTo) VALUES ('4', 'B', 0, 79)"));
    s.db().ExecuteNonQuery(QStringLiteral("UPDATE StdSubj SET Test1HM=55, Test1LM=5, Test1AM=3, Test1TS=9, YearyHM=1"));
    s.Class(QStringLiteral("4A"), {90, 61});
    s.Class(QStringLiteral("5A"), {70});
    s.Mark(QStringLiteral("S4A1"), QStringLiteral("MA01"), 1, 85);
    s.Mark(QStringLiteral("S4A2"), QStringLiteral("MA01"), 2, 50);
    s.Mark(QStringLiteral("S4A2"), QStringLiteral("MA04"), 2, -1);
    s.db().ExecuteNonQuery(QStringLiteral("UPDATE Student SET M4Gred4='C'"));
    s.Run(QStringLiteral("4"));
    auto stat = [&](const QString& std, const QString& subj, const QString& cols) {
      QSqlQuery q = s.db().Execute(QStringLiteral("SELECT %1 FROM StdSubj WHERE Standard=? AND Subject=?").arg(cols), {std, subj});
      QStringList v;
      if (q.next())
        for (int i = 0; i < q.record().count(); ++i) v << QString::number(q.value(i).toDouble());
      return v.join(u' ');
    };
    const QString cols = QStringLiteral("Test1HM, Test1LM, Test1AM, Test1TS, Smes1HM, Smes1LM, Smes1AM, Smes1TS, Test2TS, YearyHM");
    QCOMPARE(stat(QStringLiteral("4"), QStringLiteral("BM"), cols), QStringLiteral("90 61 75.5 2 90 61 75.5 2 0 90"));
    QCOMPARE(stat(QStringLiteral("4"), QStringLiteral("MA04"), cols), QStringLiteral("0 100 0 0 0 100 0 0 0 0"));
    QCOMPARE(stat(QStringLiteral("5"), QStringLiteral("BM"), cols), QStringLiteral("55 5 3 9 0 0 0 0 0 1"));
    QSqlQuery q = s.db().Execute(QStringLiteral("SELECT Code, M1Gred4, M4Gred4 FROM Student WHERE Class='4A' ORDER BY Code"));
    QStringList grades;
    while (q.next()) grades << q.value(0).toString() + u'=' + q.value(1).toString() + u',' + q.value(2).toString();
    QCOMPARE(grades.join(u' '), QStringLiteral("S4A1=A,C S4A2=B,C"));
  }

  // Hand-corrected positions, as typed: whole numbers of 0 or more, or empty.
  void handCorrectedPositions_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");  // "refused": the old position stays
    QTest::newRow("3") << "3" << "3";
    QTest::newRow("0") << "0" << "0";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("-1") << "-1" << "refused";
    QTest::newRow("1.5") << "1.5" << "refused";
    QTest::newRow("too large") << "40000" << "refused";
  }
  void handCorrectedPositions() {
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    RankSchool s;
    QVERIFY2(s.Create(), qPrintable(qvtest::FbTestDb::SkipReason()));
    s.Standard(QStringLiteral("4"));
    s.Subject(QStringLiteral("4"), QStringLiteral("BM"));
    s.Class(QStringLiteral("4A"), {90, 80});
    s.Class(QStringLiteral("4B"), {70});
    s.Run(QStringLiteral("4"));
    TdmRank dm(s.main());
    dm.OpenRankTables();
    SqlTable& t = *dm.tblRank[0];
    dm.FilterRankTable(0, QStringLiteral("4A"));
    QCOMPARE(t.RecordCount(), 2);
    QCOMPARE(t.FieldByName(QStringLiteral("StuName")).AsString(), QStringLiteral("Student S4A1"));
    t.Edit();
    for (const char* f : {"CLSRANK", "STDRANK"}) {
      bool refused = false;
      try {
        t.FieldByName(QLatin1String(f)).SetAsString(typed);
      } catch (const EQuorvelError&) {
        refused = true;
      }
      QCOMPARE(refused, stored == u"refused");
    }
    t.Post();
    dm.CloseRankTables();
    QCOMPARE(s.Ranks(QStringLiteral("StuRank1")),
             QStringLiteral("S4A1:%1/%1 S4A2:2/2 S4B1:1/3").arg(stored == u"refused" ? QStringLiteral("1") : stored.isEmpty() ? QStringLiteral("-") : stored));
  }

  void negativePositionMessage() {
    RankSchool s;
    QVERIFY2(s.Create(), qPrintable(qvtest::FbTestDb::SkipReason()));
    TdmRank dm(s.main());
    Field& f = dm.tblRank[4]->FieldByName(QStringLiteral("STDRANK"));
    QVERIFY(f.OnValidate);
    dm.tblRank[4]->Open();
    dm.tblRank[4]->Append();
    try {
      f.SetAsString(QStringLiteral("-2"));
      QFAIL("a negative position was taken");
    } catch (const EQuorvelError& e) {
      QCOMPARE(e.Message(), QStringLiteral("Position Must Be A Whole Number Of 0 Or More !"));
    }
    dm.tblRank[4]->Cancel();
  }
};

QV_REGISTER_TEST(tst_kdRnkDm)
#include "tst_kdRnkDm.moc"
