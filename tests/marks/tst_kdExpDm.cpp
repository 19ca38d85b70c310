// The result calculation on a real school database: the rows stored under the student key (the
// old code when set) with their mark texts, grades without the "*", weighted totals and positions;
// quit students and standards without result settings left out (the standards named); a re-run
// without counted marks clears the reserved rows' test columns; a semester 1 run over stored
// semester 2 values asks first; an empty range writes nothing; the framework's calculator hook.
#include <QSqlQuery>
#include <QTest>

#include "framework/ResultCalc.h"
#include "framework/kvCalendar.h"
#include "framework/kvMainDm.h"
#include "marks/MarksForms.h"
#include "marks/kdExpDm.h"
#include "platform/db/Connection.h"
#include "framework/ProcessRun.h"
#include "framework/kvOpenDb.h"
#include "tests/support/SupervisorLogin.h"
#include "tests/support/KillChild.h"
#include "tests/support/School.h"
#include "tests/support/TestRegistry.h"

namespace {
// Tests 1-3 in semester 1, 4-6 in semester 2, all in the year; class and standard ranking of
// semester 1.
constexpr int kDefTest = 0x7 | (0x38 << 6) | (0x3F << 12) | (1 << 18) | (1 << 19);

// The kill test's child: calculates the parent's school (path, data folder) and kills itself at
// the given progress call.
const char* const kKillEnv = "QUORVEL_EXPDM_KILL_CHILD";
[[noreturn]] void RunKillChild(const QStringList& args) {
  qvtest::RunProcessKillChild(args, [](qvtest::School& school, auto progress) {
    TdmExp dm(*school.main);
    dm.OnConfirm = [](const QString&) { return true; };
    dm.OnProgress = progress;
    dm.CalculateResults("4A", "5Z", 2026, 1);
  });
}
}  // namespace

class tst_kdExpDm : public QObject {
  Q_OBJECT

  std::unique_ptr<qvtest::School> school_;
  DbConnection& db() { return *school_->main->db; }
  void exec(const QString& sql, const QVariantList& params = {}) { db().ExecuteNonQuery(sql, params); }

  // The stored value of one column ("" for none; "<no row>" when the row is missing).
  QString stored(const QString& stu, const QString& subject, const QString& column, int year = 2026) {
    QSqlQuery q = db().Execute(
        QStringLiteral("SELECT %1 FROM Marksheet WHERE StuID=? AND Subject=? AND SmesYear=?").arg(column), {stu, subject, year});
    return q.next() ? q.value(0).toString() : QStringLiteral("<no row>");
  }
  int rows(const QString& stu) {
    return db().Scalar(QStringLiteral("SELECT COUNT(*) FROM Marksheet WHERE StuID=?"), {stu}).toInt();
  }
  void mark(const QString& cls, const QString& stu, const QString& subject, int test, double m) {
    exec(QStringLiteral("INSERT INTO MarkShD (Class, Subject, TestYear, TestNo, ItemNo, StuID, Mark, Grade) "
                        "VALUES (?, ?, 2026, ?, ?, ?, ?, '')"),
         {cls, subject, test, db().Scalar("SELECT COUNT(*) FROM MarkShD").toInt() + 1, stu, m});
  }

 private Q_SLOTS:
  void initTestCase() {
    if (qEnvironmentVariableIsSet(kKillEnv)) RunKillChild(qvtest::KillChildArgs(kKillEnv));
  }
  void init() {
    school_ = std::make_unique<qvtest::School>();
    QVERIFY2(school_->Create(QStringLiteral("exp.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    school_->main->Session = qvtest::SupervisorSession();  // the calculation needs its right
    exec("INSERT INTO SysConfig (StDate1, EnDate1, StDate2, EnDate2, SecuChk) VALUES (?, ?, ?, ?, 0)",
         {QDate(2026, 1, 5), QDate(2026, 5, 29), QDate(2026, 6, 15), QDate(2026, 11, 20)});
    exec("INSERT INTO ResultDef (Standard, DefTest, PassLev) VALUES ('4', ?, 40)", {kDefTest});
    const struct {
      const char* grade;
      int from, to;
    } bands[] = {{"A", 80, 100}, {"B", 60, 79}, {"C", 40, 59}, {"D", 0, 39}};
    for (const auto& b : bands)
      exec("INSERT INTO GradeTbl (Standard, Grade, MarkFrom, MarkTo) VALUES ('4', ?, ?, ?)", {b.grade, b.from, b.to});
    exec("INSERT INTO StdSubj (Standard, Subject, SubType, Calc) VALUES ('4', 'BM', 'M', 1)");
    exec("INSERT INTO StdSubj (Standard, Subject, SubType, Calc) VALUES ('4', 'BI', 'M', 1)");
    exec("INSERT INTO StdSubj (Standard, Subject, SubType, Calc) VALUES ('5', 'BM', 'M', 1)");  // no ResultDef for 5
    exec("INSERT INTO ClassD (Code, Subject, Percent) VALUES ('4A', 'BI', 50)");
    const QString stu = "INSERT INTO Student (Code, Name, Class, Sex, SeqNo, GYear, OldCode, RegDate, QDate) "
                        "VALUES (?, ?, ?, 'M', ?, 0, ?, ?, ?)";
    exec(stu, {"S1", "Ali", "4A", 1, "", QDate(2026, 1, 5), QVariant(QMetaType(QMetaType::QDate))});
    exec(stu, {"S2", "Abu", "4A", 2, "OLD2", QDate(2026, 3, 2), QVariant(QMetaType(QMetaType::QDate))});
    exec(stu, {"S3", "Ahmad", "5A", 1, "", QDate(2026, 1, 5), QVariant(QMetaType(QMetaType::QDate))});
    exec(stu, {"S4", "Aziz", "4A", 3, "", QDate(2026, 1, 5), QDate(2026, 2, 1)});  // has quit
    mark("4A", "S1", "BM", 1, 85);
    mark("4A", "S1", "BM", 2, 85.5);
    mark("4A", "S1", "BM", 3, 39.25);
    mark("4A", "S1", "BI", 1, 60);
    mark("4A", "S1", "BM", 4, 90);
    mark("4A", "OLD2", "BM", 1, 70);
    mark("5A", "S3", "BM", 1, 50);
    mark("4A", "S4", "BM", 1, 50);
    exec("INSERT INTO StuRank1 (StuID, Standard, Class, SeqNo, Mark, ClsRank, StdRank) VALUES ('S1', '4', '4A', 1, 80, 1, 1)");
    exec("INSERT INTO StuRank1 (StuID, Standard, Class, SeqNo, Mark, ClsRank, StdRank) VALUES ('OLD2', '4', '4A', 2, 70, 2, 2)");
  }
  void cleanup() { school_.reset(); }

  // The program killed at several points of a calculation: the school is as before it (its rows
  // are written in one transaction), and the next open of the school says what happened.
  void killedCalculation_data() {
    QTest::addColumn<int>("call");
    for (int call : {1, 2, 3}) QTest::addRow("at progress call %d", call) << call;
  }
  void killedCalculation() {
    QFETCH(int, call);
    const QString path = school_->db->Path(), data = school_->folder.filePath("Data");
    QDir().mkpath(data);
    const QStringList before = qvtest::AllRows(db());
    db().Disconnect();  // the embedded engine opens the file for one process at a time
    QString output;
    QVERIFY2(qvtest::RunKilledChild(kKillEnv, {path, data, QString::number(call)}, "tst_kdExpDm", "killedCalculation", &output),
             qPrintable(output));
    db().Connect();
    QCOMPARE(qvtest::AllRows(db()), before);
    const QStringList told = InterruptedProcesses(LockFolderFor(data, path));
    QCOMPARE(told.size(), 1);
    QVERIFY2(told[0].startsWith("The result calculation, begun ") && told[0].contains("by SUP, did not finish") &&
                 told[0].contains("the school is as it was before it"),
             qPrintable(told[0]));
    QCOMPARE(InterruptedProcesses(LockFolderFor(data, path)), QStringList());
  }

  void storesResults() {
    TdmExp dm(*school_->main);
    int asked = 0;
    dm.OnConfirm = [&asked](const QString&) {
      ++asked;
      return true;
    };
    QStringList progress;
    dm.OnProgress = [&progress](int, const QString& text) { progress << text; };
    const TResultRun run = dm.CalculateResults("4A", "5Z", 2026, 1);
    QVERIFY(run.Calculated);
    QCOMPARE(run.Students, 2);
    QCOMPARE(run.SkippedStandards, QStringList{"5"});
    QCOMPARE(asked, 0);  // nothing stored yet
    QVERIFY(progress.contains("Student ID: OLD2"));

    // Mark texts with the "*" below the pass level; grades stored without it.
    QCOMPARE(stored("S1", "BM", "T1M"), QStringLiteral("85"));
    QCOMPARE(stored("S1", "BM", "T2M"), QStringLiteral("85.5"));
    QCOMPARE(stored("S1", "BM", "T3M"), QStringLiteral("*39.25"));
    QCOMPARE(stored("S1", "BM", "T1G"), QStringLiteral("A"));
    QCOMPARE(stored("S1", "BM", "T3G"), QStringLiteral("D"));
    QCOMPARE(stored("S1", "BM", "T4M"), QString());  // semester 1 only
    // BI weighs 50: shown as typed, half its mark in the sums, half a subject in the counts.
    QCOMPARE(stored("S1", "BI", "T1M"), QStringLiteral("60"));
    QCOMPARE(stored("S1", "TOTAL", "T1M"), QStringLiteral("115"));
    QCOMPARE(stored("S1", "AVERG", "T1M"), QStringLiteral("76.667"));
    QCOMPARE(stored("S1", "CRANK", "S1M"), QStringLiteral("1/2"));
    QCOMPARE(stored("S1", "SRANK", "S1M"), QStringLiteral("1/2"));
    QCOMPARE(stored("S1", "TOTAL", "T1G"), QString());
    // The register days from the registration date on.
    int days1 = 0, days2 = 0;
    const int present1 = CountPresentDaysSem1(db(), "4", "OLD2", days1, QDate(2026, 3, 2));
    const int present2 = CountPresentDaysSem2(db(), "4", "OLD2", days2, QDate(2026, 3, 2));
    QVERIFY(days1 > 0);
    QCOMPARE(stored("OLD2", "HADIR", "S1M"), QStringLiteral("%1/%2").arg(present1).arg(days1));
    QCOMPARE(stored("OLD2", "HADIR", "S3M"), QStringLiteral("%1/%2").arg(present1 + present2).arg(days1 + days2));
    // Under the old code; none for the standard without settings or the student who quit.
    QCOMPARE(stored("OLD2", "BM", "T1M"), QStringLiteral("70"));
    QCOMPARE(stored("OLD2", "CRANK", "S1M"), QStringLiteral("2/2"));
    QCOMPARE(rows("S2"), 0);
    QCOMPARE(rows("OLD2"), 9);  // two subjects and seven reserved rows
    QCOMPARE(rows("S3"), 0);
    QCOMPARE(rows("S4"), 0);
  }

  // A re-run rewrites the rows in place; with no counted mark left the reserved rows' test
  // columns go empty instead of keeping the earlier totals and positions.
  void rerunWithoutMarks() {
    TdmExp dm(*school_->main);
    dm.CalculateResults("4A", "4Z", 2026, 2);
    QCOMPARE(stored("S1", "TOTAL", "T1M"), QStringLiteral("115"));
    QCOMPARE(stored("S1", "CRANK", "T1M"), QStringLiteral("0"));
    QCOMPARE(stored("S1", "TOTAL", "T4M"), QStringLiteral("90"));
    exec("DELETE FROM MarkShD WHERE StuID = 'S1'");
    const TResultRun run = dm.CalculateResults("4A", "4Z", 2026, 2);
    QVERIFY(run.Calculated);
    QVERIFY(run.SkippedStandards.isEmpty());
    for (const char* r : {"TOTAL", "AVERG", "CRANK", "SRANK"})
      for (const char* c : {"T1M", "T4M", "S1M", "S3M"}) QCOMPARE(stored("S1", r, c), QString());
    QCOMPARE(stored("S1", "BM", "T1M"), QString());
    QCOMPARE(db().Scalar("SELECT COUNT(*) FROM Marksheet WHERE StuID='S1' AND Subject='BM'").toInt(), 1);
  }

  // A semester 1 run over stored semester 2 values asks; refused (or nobody to ask) it writes
  // nothing, agreed it writes the second half empty.
  void firstSemesterAfterSecondAsks() {
    TdmExp dm(*school_->main);
    dm.CalculateResults("4A", "4Z", 2026, 2);
    QCOMPARE(stored("S1", "BM", "T4M"), QStringLiteral("90"));
    QVERIFY(dm.HasLaterResults("4A", "4Z", 2026));
    QVERIFY(!dm.HasLaterResults("4A", "4Z", 2025));
    QVERIFY(!dm.HasLaterResults("5A", "5Z", 2026));

    TResultRun run = dm.CalculateResults("4A", "4Z", 2026, 1);  // no one to ask
    QVERIFY(run.Declined);
    QVERIFY(!run.Calculated);
    QStringList questions;
    bool answer = false;
    dm.OnConfirm = [&](const QString& q) {
      questions << q;
      return answer;
    };
    run = dm.CalculateResults("4A", "4Z", 2026, 1);
    QVERIFY(run.Declined);
    QCOMPARE(questions, QStringList{TdmExp::LaterResultsQuestion(2026)});
    QCOMPARE(stored("S1", "BM", "T4M"), QStringLiteral("90"));
    QCOMPARE(stored("S1", "BM", "S2M"), QStringLiteral("90"));

    answer = true;
    run = dm.CalculateResults("4A", "4Z", 2026, 1);
    QVERIFY(run.Calculated);
    QCOMPARE(questions.size(), 2);
    QCOMPARE(stored("S1", "BM", "T4M"), QString());
    QCOMPARE(stored("S1", "BM", "S2M"), QString());
    QCOMPARE(stored("S1", "BM", "T1M"), QStringLiteral("85"));
    QVERIFY(!stored("S1", "HADIR", "S2M").isEmpty());
    QVERIFY(!dm.HasLaterResults("4A", "4Z", 2026));
  }

  // A write that fails (a mark too long for its column) rolls the whole run back: the students
  // before it keep no row of the run.
  void failedRunWritesNothing() {
    mark("4A", "OLD2", "BI", 1, 12345678901.0);
    TdmExp dm(*school_->main);
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, dm.CalculateResults("4A", "4Z", 2026, 2));
    QVERIFY(!db().InTransaction());
    QCOMPARE(db().Scalar("SELECT COUNT(*) FROM Marksheet").toInt(), 0);
  }

  void emptyRange() {
    TdmExp dm(*school_->main);
    const TResultRun run = dm.CalculateResults("6A", "6Z", 2026, 2);
    QVERIFY(!run.Calculated);
    QVERIFY(!run.Declined);
    QCOMPARE(db().Scalar("SELECT COUNT(*) FROM Marksheet").toInt(), 0);
  }

  // The marks module installs its calculation as the framework's calculator. A standard without
  // settings ahead of others in class order leaves only its own students out.
  void frameworkCalculator() {
    exec("INSERT INTO Student (Code, Name, Class, Sex, SeqNo, GYear) VALUES ('S5', 'Amin', '3B', 'M', 1, 0)");
    SetResultCalculator({});
    RegisterMarksForms();
    QVERIFY(HasResultCalculator());
    const TResultRun run = CalculateResults(*school_->main, "1A", "6Z", 2026, 2);
    SetResultCalculator({});
    QVERIFY(run.Calculated);
    QCOMPARE(run.SkippedStandards, (QStringList{"3", "5"}));
    QCOMPARE(run.Students, 2);
    QCOMPARE(stored("S1", "BM", "T4M"), QStringLiteral("90"));
    QCOMPARE(rows("S5"), 0);
  }
};

QV_REGISTER_TEST(tst_kdExpDm)
#include "tst_kdExpDm.moc"
