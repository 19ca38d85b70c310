// The head-count advance process: the figures and targets of a worked standard, ties, the default
// rate reset per standard, a standard without settings skipped; the run on a database keeps the
// sheets of other years and standards, refuses without starting grades and changes nothing then.
#include <QTest>

#include "headcount/kdHCAdvDm.h"
#include "platform/core/Errors.h"
#include "tests/headcount/HCountSchool.h"
#include "framework/ProcessRun.h"
#include "framework/kvOpenDb.h"
#include "tests/support/SupervisorLogin.h"
#include "tests/support/KillChild.h"
#include "tests/support/School.h"
#include "tests/support/TestRegistry.h"

using namespace hctest;

namespace {
THeadCountDef MathDef(const QString& standard, const QString& subject = QStringLiteral("MATH")) {
  THeadCountDef d;
  d.Standard = standard;
  d.Found = true;
  THCPaperDef p;
  p.Paper = QStringLiteral("M");
  p.Subject = subject;
  p.RateA = 30;
  p.TovA = 20;
  p.RateB = 30;
  p.TovB = 25;
  p.RatePass = 90;
  p.TovPass = 85;
  p.TotStu = 40;
  p.RateDefault = 5;
  d.Papers.insert(p.Paper, p);
  return d;
}

QList<THCAdvRow> WorkedRows(const QString& cls) {
  QList<THCAdvRow> rows;
  int seat = 0;
  const auto add = [&](const char* grade, std::initializer_list<double> tovs) {
    for (const double t : tovs) {
      THCAdvRow r;
      r.StuID = QStringLiteral("%1-%2").arg(cls).arg(++seat);
      r.Subject = QStringLiteral("MATH");
      r.Standard = cls.left(1);
      r.Class = cls;
      r.TOV = t;
      r.TOVGrd = QLatin1String(grade);
      r.SeqNo = seat;
      rows << r;
    }
  };
  add("A", {85});
  add("B", {78, 75, 72, 70, 70, 65});
  add("C", {58, 57, 55, 50, 50, 49, 45});
  add("D", {38, 35, 35});
  add("E", {30});
  return rows;
}

// Standard 4 of 2016 with three students' starting grades and last run's sheet (one line, OLD).
void AddSheetToAdvance(TdmMain& main) {
  AddSchoolYear(main, 3);
  Exec(main, QStringLiteral("UPDATE HeadCDef SET UPSRMSR = 10"));
  Exec(main, QStringLiteral("INSERT INTO HeadCnt (Class, Subject, TestYear) VALUES ('4A', 'MATH', 2016)"));
  Exec(main, QStringLiteral("INSERT INTO HeadCntD (Class, Subject, TestYear, ItemNo, StuID, TOV, ETR, Increase) "
                            "VALUES ('4A', 'MATH', 2016, 1, 'OLD', 10, 20, 10)"));
  const QString grade = QStringLiteral("INSERT INTO StuHeadC (StuID, Subject, Standard, Class, TOV, TOVGrd) VALUES (?, 'MATH', '4', '4A', ?, ?)");
  Exec(main, grade, {"S01", 85, "A"});
  Exec(main, grade, {"S02", 65, "B"});
  Exec(main, grade, {"S03", 45, "C"});
}

// The kill test's child: advances standard 4 of 2016 in the parent's school (path, data folder)
// and kills itself at the given progress call.
const char* const kKillEnv = "QUORVEL_HCADV_KILL_CHILD";
[[noreturn]] void RunKillChild(const QStringList& args) {
  qvtest::RunProcessKillChild(args, [](qvtest::School& school, auto progress) {
    TdmHCAdv dm(*school.main->db, school.main->Session);
    dm.OnProgress = progress;
    dm.Regenerate(4, 2016);
  });
}

double TargetOf(const THCAdvPlan& plan, const QString& stuID) {
  for (const THCAdvLine& l : plan.Lines)
    if (l.StuID == stuID) return l.ETR;
  return -1;
}
}  // namespace

class tst_kdHCAdvDm : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void initTestCase() {
    if (qEnvironmentVariableIsSet(kKillEnv)) RunKillChild(qvtest::KillChildArgs(kKillEnv));
  }

  // The program killed at several points of a run: every sheet is as before it (one
  // transaction), and the next open of the school says what happened.
  void killedRun_data() {
    QTest::addColumn<int>("call");
    for (int call : {1, 2, 3}) QTest::addRow("at progress call %d", call) << call;
  }
  void killedRun() {
    QFETCH(int, call);
    qvtest::School school(qvtest::School::RecordMessages);
    QVERIFY2(school.Create(QStringLiteral("hcadvkill.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    TdmMain& main = *school.main;
    AddSheetToAdvance(main);
    const QString path = school.db->Path(), data = school.folder.filePath(QStringLiteral("Data"));
    QDir().mkpath(data);
    const QStringList before = qvtest::AllRows(*main.db);
    main.db->Disconnect();  // the embedded engine opens the file for one process at a time
    QString output;
    QVERIFY2(qvtest::RunKilledChild(kKillEnv, {path, data, QString::number(call)}, QStringLiteral("tst_kdHCAdvDm"), QStringLiteral("killedRun"), &output),
             qPrintable(output));
    main.db->Connect();
    QCOMPARE(qvtest::AllRows(*main.db), before);
    const QStringList told = InterruptedProcesses(LockFolderFor(data, path));
    QCOMPARE(told.size(), 1);
    QVERIFY2(told[0].startsWith("The Head Count Process, begun ") && told[0].contains("the school is as it was before it"),
             qPrintable(told[0]));
  }

  void workedStandard() {
    const QList<THCAdvRow> rows = WorkedRows(QStringLiteral("5A"));
    const THCAdvFigures f = HCAdvFiguresOf(MathDef(QStringLiteral("5")), THCAdvBands{}, QStringLiteral("MATH"), rows);
    QCOMPARE(f.NeedA, 4);
    QCOMPARE(f.NeedB, 2);
    QCOMPARE(f.NeedPass, 2);
    QCOMPARE(f.DefRate, 5);
    QCOMPARE(f.IncB, 10);
    QCOMPARE(f.IncC, 11);
    QCOMPARE(f.IncD, 5);
    const THCAdvPlan plan = PlanHeadCountAdvance(rows, {{QStringLiteral("5"), MathDef(QStringLiteral("5"))}}, {});
    QCOMPARE(plan.Sheets.size(), 1);
    QCOMPARE(plan.Lines.size(), rows.size());
    QCOMPARE(TargetOf(plan, QStringLiteral("5A-1")), 90.0);  // A 85: 4.25 rounded up
    QCOMPARE(TargetOf(plan, QStringLiteral("5A-2")), 88.0);  // B 78
    QCOMPARE(TargetOf(plan, QStringLiteral("5A-8")), 69.0);  // C 58
    QCOMPARE(TargetOf(plan, QStringLiteral("5A-15")), 43.0); // D 38
    QCOMPARE(TargetOf(plan, QStringLiteral("5A-18")), 35.0); // E 30 gets the D increase
    QCOMPARE(plan.Lines.first().ItemNo, 1);
  }

  void candidateWalk_data() {
    QTest::addColumn<QList<double>>("marks");
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("increase");
    QTest::newRow("tie with the last") << QList<double>{78, 75, 72, 70, 70, 65} << 4 << 10;
    // The rate already met: nobody to lift, no increase (not 80 for every student of the grade).
    QTest::newRow("none needed") << QList<double>{78, 75} << 0 << 0;
    QTest::newRow("negative need") << QList<double>{78} << -3 << 0;
    QTest::newRow("more needed than there are") << QList<double>{78, 66.5} << 5 << 14;
    QTest::newRow("no candidates") << QList<double>{} << 2 << 0;
  }
  void candidateWalk() {
    QFETCH(QList<double>, marks);
    QFETCH(int, limit);
    QFETCH(int, increase);
    QCOMPARE(HCAdvIncrease(80, marks, limit), increase);
  }

  // The grade table's lower marks replace 80, 60, 40 grade by grade.
  void bands() {
    const THCAdvBands b = THCAdvBands::From({{QStringLiteral("A"), 85, 100}, {QStringLiteral("C"), 45, 64}});
    QCOMPARE(b.MinA, 85.0);
    QCOMPARE(b.MinB, 60.0);
    QCOMPARE(b.MinC, 45.0);
  }

  // Standard 6 maps no paper to MATH: its A student gets no increase from standard 5's rate; a
  // standard without settings is skipped and named.
  void defaultRatePerStandard() {
    QList<THCAdvRow> rows = WorkedRows(QStringLiteral("5A")) + WorkedRows(QStringLiteral("6A"));
    THCAdvRow lost = rows.first();
    lost.Class = QStringLiteral("3A");
    lost.Standard = QStringLiteral("3");
    lost.StuID = QStringLiteral("LOST");
    rows.prepend(lost);
    const THCAdvPlan plan = PlanHeadCountAdvance(
        rows, {{QStringLiteral("5"), MathDef(QStringLiteral("5"))}, {QStringLiteral("6"), MathDef(QStringLiteral("6"), QStringLiteral("SAINS"))}},
        {});
    QCOMPARE(plan.SkippedStandards, QStringList{QStringLiteral("3")});
    QCOMPARE(TargetOf(plan, QStringLiteral("LOST")), -1.0);
    QCOMPARE(TargetOf(plan, QStringLiteral("5A-1")), 90.0);
    QCOMPARE(TargetOf(plan, QStringLiteral("6A-1")), 85.0);
    QCOMPARE(plan.Sheets.size(), 2);
  }

  // On a database: standard 4 of 2016 rebuilt from its starting grades; the 2015 sheet and
  // standard 5's sheet stay; a standard without starting grades is refused and nothing changes.
  void regenerate() {
    qvtest::School school(qvtest::School::RecordMessages);
    QVERIFY2(school.Create(QStringLiteral("hcadv.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    TdmMain& main = *school.main;
    AddSchoolYear(main, 2);
    Exec(main, QStringLiteral("UPDATE HeadCDef SET UPSRMSR = 10"));
    const QString sheet = QStringLiteral("INSERT INTO HeadCnt (Class, Subject, TestYear) VALUES (?, 'MATH', ?)");
    const QString line = QStringLiteral("INSERT INTO HeadCntD (Class, Subject, TestYear, ItemNo, StuID, TOV, ETR, Increase) "
                                        "VALUES (?, 'MATH', ?, 1, 'S01', 10, 20, 10)");
    for (const auto& [cls, year] : {std::pair{"4A", 2015}, std::pair{"4A", 2016}, std::pair{"5A", 2016}}) {
      Exec(main, sheet, {cls, year});
      Exec(main, line, {cls, year});
    }
    const QString grade = QStringLiteral("INSERT INTO StuHeadC (StuID, Subject, Standard, Class, TOV, TOVGrd) VALUES (?, 'MATH', '4', '4A', ?, ?)");
    Exec(main, grade, {"S01", 85, "A"});
    Exec(main, grade, {"S02", 30, "D"});
    Exec(main, grade, {"GONE", 50, "C"});  // not a student: a candidate, no line
    TdmHCAdv dm(*main.db, qvtest::SupervisorSession());
    int calls = 0;
    dm.OnProgress = [&](int, const QString&) { ++calls; };

    QString refusal;
    try {
      dm.Regenerate(5, 2016);
    } catch (const EQuorvelError& e) {
      refusal = e.Message();
    }
    QVERIFY2(refusal.contains(QStringLiteral("Standard 5 !")), qPrintable(refusal));
    QCOMPARE(Count(main, QStringLiteral("SELECT COUNT(*) FROM HeadCntD")), 3);
    QVERIFY(!dm.CheckRun(7, 2016).isEmpty());
    QVERIFY(!dm.CheckRun(0, 2016).isEmpty());  // 5A has a sheet of 2016 but no starting grades
    QVERIFY(dm.CheckRun(0, 2015).isEmpty());

    const THCAdvPlan plan = dm.Regenerate(4, 2016);
    QVERIFY(calls > 0);
    QCOMPARE(plan.Lines.size(), 2);
    QCOMPARE(Count(main, QStringLiteral("SELECT COUNT(*) FROM HeadCnt WHERE Class = '4A' AND TestYear = 2015")), 1);
    QCOMPARE(Count(main, QStringLiteral("SELECT COUNT(*) FROM HeadCntD WHERE Class = '5A'")), 1);
    QCOMPARE(Count(main, QStringLiteral("SELECT COUNT(*) FROM HeadCntD WHERE Class = '4A' AND TestYear = 2016")), 2);
    // A 85 at the default rate 10: 8.5 rounded up; D 30 with no pass needed keeps its starting mark.
    QCOMPARE(main.db->Scalar(QStringLiteral("SELECT ETR FROM HeadCntD WHERE TestYear = 2016 AND StuID = 'S01' AND Class = '4A'")).toDouble(), 94.0);
    QCOMPARE(main.db->Scalar(QStringLiteral("SELECT ETR FROM HeadCntD WHERE TestYear = 2016 AND StuID = 'S02' AND Class = '4A'")).toDouble(),
             30.0);
    QCOMPARE(main.db->Scalar(QStringLiteral("SELECT ItemNo FROM HeadCntD WHERE TestYear = 2016 AND StuID = 'S02'")).toInt(), 2);
  }

  // A run that fails after some of its inserts leaves every sheet as it was (one transaction);
  // the next run writes them all through the same prepared inserts, and a second run again.
  void failedRunChangesNothing() {
    qvtest::School school(qvtest::School::RecordMessages);
    QVERIFY2(school.Create(QStringLiteral("hcadvfail.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    TdmMain& main = *school.main;
    AddSheetToAdvance(main);
    TdmHCAdv dm(*main.db, qvtest::SupervisorSession());
    int lines = 0;
    dm.OnProgress = [&](int, const QString& text) {
      if (text.startsWith(QStringLiteral("Class:")) && ++lines == 2) throw EQuorvelError(QStringLiteral("stopped"));
    };
    QVERIFY_THROWS_EXCEPTION(EQuorvelError, dm.Regenerate(4, 2016));
    QCOMPARE(Count(main, QStringLiteral("SELECT COUNT(*) FROM HeadCntD WHERE TestYear = 2016")), 1);
    QCOMPARE(Count(main, QStringLiteral("SELECT COUNT(*) FROM HeadCntD WHERE StuID = 'OLD'")), 1);
    QCOMPARE(Count(main, QStringLiteral("SELECT COUNT(*) FROM HeadCnt WHERE TestYear = 2016")), 1);

    dm.OnProgress = nullptr;
    for (int run = 0; run < 2; ++run) {
      QCOMPARE(dm.Regenerate(4, 2016).Lines.size(), 3);
      QCOMPARE(Count(main, QStringLiteral("SELECT COUNT(*) FROM HeadCntD WHERE TestYear = 2016")), 3);
      QCOMPARE(Count(main, QStringLiteral("SELECT COUNT(*) FROM HeadCntD WHERE StuID = 'OLD'")), 0);
      QCOMPARE(Count(main, QStringLiteral("SELECT COUNT(*) FROM HeadCnt WHERE TestYear = 2016")), 1);
    }
  }
};
QV_REGISTER_TEST(tst_kdHCAdvDm)
#include "tst_kdHCAdvDm.moc"
