// The year end on a real school: a school of all six standards (quitters, a transfer copy, a real
// student whose ID ends in "T", the intake, reading, co-curriculum, fitness, ranking and mentor
// rows) run through it and its tables compared with a stored golden dump; checks that refuse with
// nothing changed and no archive copy; a failure in a late step, and an archive copy that cannot
// be made, leaving everything as it was; the promotion rule and the co-curricular marks by
// attendance; and the window, from its menu item to its messages.
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <algorithm>
#include <memory>
#include <chrono>
#include <csignal>
#include <thread>
#include <sys/stat.h>

#include "framework/FormFuc.h"
#include "framework/kvMainDm.h"
#include "platform/core/Errors.h"
#include "platform/db/Connection.h"
#include "records/RecordsForms.h"
#include "records/kdYearEnd.h"
#include "records/kdYearEndDm.h"
#include "shell/FormRegistry.h"
#include "shell/SecurDlg.h"
#include "shell/UserLock.h"
#include "shell/kdMain.h"
#include "framework/ProcessRun.h"
#include "framework/ResultCalc.h"
#include "framework/SharedFiles.h"
#include "framework/kvOpenDb.h"
#include "tests/framework/FrmTestSupport.h"
#include "tests/records/RecordsTestSupport.h"
#include "tests/support/SupervisorLogin.h"
#include "tests/support/KillChild.h"
#include "tests/support/TestRegistry.h"
#include "tests/support/TestSupport.h"

namespace {

const QDate kYearEnd(2026, 11, 20);

void Exec(DbConnection& db, const QString& sql, const QVariantList& params = {}) { db.ExecuteNonQuery(sql, params); }

// A student of the school: code, name, class, seat, sex, next-year class; quit date and
// graduation year for those who left; the copy's OldCode.
void AddStudent(DbConnection& db, const char* code, const char* name, const char* cls, int seat, const char* sex,
                const char* newClass = "", const QDate& quit = {}, int gyear = 0, const char* oldCode = "") {
  Exec(db,
       QStringLiteral("INSERT INTO Student (Code, Name, Class, SeqNo, Sex, NewClass, QDate, GYear, OldCode, ExRem, ExRem1, "
                      "CcRem, ExBonus) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 'Pengawas', 'Rajin', 'Aktif', 0)"),
       {QLatin1String(code), QLatin1String(name), QLatin1String(cls), seat, QLatin1String(sex), QLatin1String(newClass),
        quit.isValid() ? QVariant(quit) : QVariant(QMetaType(QMetaType::QDate)), gyear, QLatin1String(oldCode)});
}

// The school at the end of 2026.
void BuildYearEndSchool(DbConnection& db) {
  for (const char* t : {"Student", "Class", "SysConfig", "ResultDef", "TestFile", "StuNew", "StuHisM", "StuRank1", "StuRank3",
                        "StuTsRnk1", "ReadNm", "ReadNmH", "ReadBk", "ReadBkH", "ReadRk", "NilamDef", "Activity", "MarkCcD",
                        "MarkCcH", "StuSegkD", "StuSegkH", "Mentor", "Holiday", "TrxLog", "MarkLog", "ExAbs", "ExAbsD",
                        "UserRights"})
    Exec(db, QStringLiteral("DELETE FROM ") + QLatin1String(t));
  Exec(db, QStringLiteral("INSERT INTO SysConfig (SecuChk, TESSSTU, StDate1, EnDate1, StDate2, EnDate2, StDateNY, CloseSm1, "
                          "CloseTs1, CloseTs6, CcAsses) VALUES (0, 0, ?, ?, ?, ?, ?, 1, 1, 1, 0)"),
       {QDate(2026, 1, 5), QDate(2026, 5, 29), QDate(2026, 6, 15), kYearEnd, QDate(2027, 1, 4)});
  // Result settings: standard 4 seats boys first, then by name; standard 5 by student ID and the
  // 110-mark co-curriculum; the others by name.
  for (int s = 1; s <= 6; ++s)
    Exec(db, QStringLiteral("INSERT INTO ResultDef (Standard, ByGender, MainOrder, CcM110) VALUES (?, ?, ?, ?)"),
         {QString::number(s), s == 4 ? 1 : 0, s == 5 ? 1 : 0, s == 5 ? 1 : 0});
  for (const char* t : {"1", "4"})
    Exec(db, QStringLiteral("INSERT INTO TestFile (Standard, TestNo, TDesc, Closed) VALUES (?, 1, 'Ujian 1', 1)"), {QLatin1String(t)});
  // Classes: 4B is missing (the promotion makes it).
  const char* classes[][4] = {{"1A", "1", "1", "T1"}, {"1B", "1", "2", "T2"}, {"2A", "2", "1", "T3"}, {"3A", "3", "1", "T4"},
                              {"3B", "3", "2", "T5"}, {"4A", "4", "1", "T6"}, {"5A", "5", "1", "T7"}, {"5C", "5", "3", "T8"},
                              {"6A", "6", "1", "T9"}};
  for (const auto& c : classes)
    Exec(db, QStringLiteral("INSERT INTO Class (Code, CDesc, ClassStd, ClassPos, FormTch, Monitor, Monitor2, Closed) "
                            "VALUES (?, ?, ?, ?, ?, 'M1', 'M2', 0)"),
         {QLatin1String(c[0]), QStringLiteral("Kelas ") + QLatin1String(c[0]), QLatin1String(c[1]),
          QString::fromLatin1(c[2]).toInt(), QLatin1String(c[3])});

  AddStudent(db, "S102", "Bala", "1A", 1, "M");
  AddStudent(db, "S101", "Ali", "1A", 2, "M");
  AddStudent(db, "S201", "Citra", "2A", 1, "F");
  AddStudent(db, "S301", "Chong", "3A", 1, "M");
  // 20020022 moved from 3A to 3B in June: his copy stays in 3A.
  AddStudent(db, "20020022T", "Zul", "3A", 2, "M", "", QDate(2026, 6, 15), 0, "20020022");
  AddStudent(db, "S302", "Devi", "3B", 1, "F", "");
  AddStudent(db, "S303", "Eng", "3B", 2, "M", "3A");
  AddStudent(db, "S304", "Farid", "3B", 3, "M", "5C");
  AddStudent(db, "20020022", "Zul", "3B", 4, "M");
  AddStudent(db, "S401", "Gopal", "4A", 1, "M");
  AddStudent(db, "S402", "Hana", "4A", 2, "F");
  AddStudent(db, "S403", "Ivan", "4A", 3, "M", "", QDate(2026, 5, 1));  // quit in May
  AddStudent(db, "S50T", "Kamal", "5A", 1, "M", "6A");                    // a real ID ending in "T"
  AddStudent(db, "S501", "Lina", "5A", 2, "F", "6A");
  AddStudent(db, "S601", "Mei", "6A", 1, "F", "7A");
  AddStudent(db, "S60T", "Nora", "6A", 2, "F");
  AddStudent(db, "S900", "Omar", "6A", 3, "M", "", QDate(2024, 11, 22), 2024);  // left two years ago
  AddStudent(db, "S80T", "Pak", "6A", 4, "M", "", QDate(2025, 11, 21), 2025, "S80T");  // his own OldCode

  // The intake: S101 is a current student's ID already.
  const char* intake[][4] = {{"N001", "Ina", "1A", "1"}, {"N002", "Jay", "1A", "2"}, {"N003", "Kiki", "1B", "1"},
                             {"S101", "Ali Baru", "1B", "2"}};
  for (const auto& n : intake)
    Exec(db, QStringLiteral("INSERT INTO StuNew (Code, Name, Class, SeqNo, Sex, RegStd, Relative, BDate) "
                            "VALUES (?, ?, ?, ?, 'F', '1', 1, '2020-03-04')"),
         {QLatin1String(n[0]), QLatin1String(n[1]), QLatin1String(n[2]), QString::fromLatin1(n[3]).toInt()});

  // Ranking: S301 has his history row of the year already.
  Exec(db, QStringLiteral("INSERT INTO StuHisM (StuID, SmesYear, Class, SeqNo, Mark1) VALUES ('S301', 2026, '3A', 9, 11)"));
  Exec(db, QStringLiteral("INSERT INTO StuTsRnk1 (StuID, Standard, Class, Mark, ClsRank, StdRank) VALUES ('S401', '4', '4A', 85.5, 1, 2)"));
  Exec(db, QStringLiteral("INSERT INTO StuTsRnk1 (StuID, Standard, Class, Mark, ClsRank, StdRank) VALUES ('S301', '3', '3A', 70, 1, 1)"));
  Exec(db, QStringLiteral("INSERT INTO StuRank1 (StuID, Standard, Class, Mark, ClsRank, StdRank) VALUES ('S401', '4', '4A', 78.25, 2, 3)"));
  Exec(db, QStringLiteral("INSERT INTO StuRank3 (StuID, Standard, Class, Mark, ClsRank, StdRank) VALUES ('S401', '4', '4A', 80, 1, 1)"));
  Exec(db, QStringLiteral("INSERT INTO StuRank3 (StuID, Standard, Class, Mark, ClsRank, StdRank) VALUES ('S601', '6', '6A', 91, 1, 1)"));

  // Reading: standards 1-5 take part, standard 4 counts pages (3 pages a book).
  for (int s = 1; s <= 5; ++s)
    Exec(db, QStringLiteral("INSERT INTO NilamDef (Standard, CntPage, PageTot) VALUES (?, ?, ?)"),
         {QString::number(s), s == 4 ? 1 : 0, s == 4 ? 3 : 0});
  Exec(db, QStringLiteral("INSERT INTO ReadNm (Class, YyMmW, ItemNo, StuID, R1_10, R1_20, G1, G5) VALUES ('3A', '26011', 1, 'S301', 1, 2, 3, 0)"));
  Exec(db, QStringLiteral("INSERT INTO ReadNm (Class, YyMmW, ItemNo, StuID, R1_10, R1_20, G1, G5) VALUES ('3A', '26012', 1, 'S301', 0, 0, 0, 1)"));
  Exec(db, QStringLiteral("INSERT INTO ReadNm (Class, YyMmW, ItemNo, StuID, R1_50) VALUES ('4A', '26011', 1, 'S401', 3)"));
  Exec(db, QStringLiteral("INSERT INTO ReadNmH (StuID, RdYear, Class, TotalRG) VALUES ('S401', 2026, '4A', 99)"));
  // 20020022 read in 3A before his move (45) and in 3B after it (46): 9 points for the year.
  Exec(db, QStringLiteral("INSERT INTO ReadNm (Class, YyMmW, ItemNo, StuID, R1_10, G1) VALUES ('3A', '26031', 2, '20020022', 4, 5)"));
  Exec(db, QStringLiteral("INSERT INTO ReadNm (Class, YyMmW, ItemNo, StuID, R1_20, G2) VALUES ('3B', '26071', 4, '20020022', 2, 3)"));
  Exec(db, QStringLiteral("INSERT INTO ReadBk (Class, YyMmW, ItemNo, StuID, Mal_Bk, Chi_Bk) VALUES ('4A', '26011', 1, 'S401', 6, 2)"));
  Exec(db, QStringLiteral("INSERT INTO ReadBk (Class, YyMmW, ItemNo, StuID, Mal_Bk, Chi_Bk) VALUES ('4A', '26021', 1, 'S401', 4, 0)"));
  Exec(db, QStringLiteral("INSERT INTO ReadBk (Class, YyMmW, ItemNo, StuID, Mal_Bk) VALUES ('4A', '26031', 1, 'S402', 3)"));
  Exec(db, QStringLiteral("INSERT INTO ReadBk (Class, YyMmW, ItemNo, StuID, Ing_Bk, Oth_nBk) VALUES ('5A', '25121', 1, 'S501', 2, 1)"));
  Exec(db, QStringLiteral("INSERT INTO ReadBk (Class, YyMmW, ItemNo, StuID, Mal_Bk) VALUES ('6A', '26011', 1, 'S601', 9)"));
  // S402's row of the year was written in another class: the year's books are added to it.
  Exec(db, QStringLiteral("INSERT INTO ReadBkH (StuID, RdYear, Class, Mal_Bk, Marks) VALUES ('S402', 2026, '3B', 1, 1)"));
  Exec(db, QStringLiteral("INSERT INTO ReadBkH (StuID, RdYear, Class, Mal_Bk) VALUES ('S900', 2020, '6A', 5)"));
  Exec(db, QStringLiteral("INSERT INTO ReadBkH (StuID, RdYear, Class, Mal_Bk) VALUES ('S900', 2021, '6A', 6)"));
  Exec(db, QStringLiteral("INSERT INTO Activity (Code, Description, Marks) VALUES ('CERITA', 'Bercerita', 3)"));
  Exec(db, QStringLiteral("INSERT INTO ReadRk (TchID, Doc_Date, Activity, ItemNo, Class, StuID, Listener, NumSess) "
                          "VALUES ('T6', '2026-03-02', 'CERITA', 1, '4A', 'S402', 5, 2)"));
  Exec(db, QStringLiteral("INSERT INTO ReadRk (TchID, Doc_Date, Activity, ItemNo, Class, StuID, Listener, NumSess) "
                          "VALUES ('T6', '2026-04-06', 'CERITA', 1, '4A', 'S402', 2, 2)"));
  Exec(db, QStringLiteral("INSERT INTO ReadRk (TchID, Doc_Date, Activity, ItemNo, Class, StuID, Listener, NumSess) "
                          "VALUES ('T6', '2026-04-06', 'TIADA', 2, '4A', 'S401', 4, 1)"));

  // Co-curriculum from the sheets: S302 U 30, C 45, S 20 and bonus 2; S501 under the 110-mark
  // scheme; S401 has a row of the year from another class; S601 leaves.
  Exec(db, QStringLiteral("UPDATE Student SET ExBonus=2 WHERE Code='S302'"));
  const char* cc[][4] = {{"S302", "U", "3B", "30"}, {"S302", "C", "3B", "45"}, {"S302", "S", "3B", "20"},
                         {"S501", "U", "5A", "33"}, {"S501", "C", "5A", "44"}, {"S501", "S", "5A", "11"},
                         {"S401", "C", "4A", "30"}, {"S401", "S", "4A", "10"}, {"S601", "U", "6A", "60"},
                         {"S601", "C", "6A", "40"}};
  int item = 0;
  for (const auto& r : cc)
    Exec(db, QStringLiteral("INSERT INTO MarkCcD (Class, CcType, CcYear, ItemNo, StuID, MarkHd, MarkKm) VALUES (?, ?, 2026, ?, ?, ?, 0)"),
         {QLatin1String(r[2]), QLatin1String(r[1]), ++item, QLatin1String(r[0]), QString::fromLatin1(r[3]).toDouble()});
  Exec(db, QStringLiteral("INSERT INTO MarkCcH (StuID, CcYear, Class, Marks) VALUES ('S401', 2026, '3A', 5)"));

  // Fitness: S401's first semester has a history row from another class already.
  Exec(db, QStringLiteral("INSERT INTO StuSegkD (Class, SmesYear, SmesNo, ItemNo, StuID, NTB, TKT, RTS, JKM) VALUES ('4A', 2026, 1, 1, 'S401', 5, 6, 7, 8)"));
  Exec(db, QStringLiteral("INSERT INTO StuSegkD (Class, SmesYear, SmesNo, ItemNo, StuID, NTB, TKT, RTS, JKM) VALUES ('4A', 2026, 2, 2, 'S402', 1, 2, 3, 4)"));
  Exec(db, QStringLiteral("INSERT INTO StuSegkH (StuID, SmesYear, SmesNo, Class, NTB, TKT, RTS, JKM) VALUES ('S401', 2026, 1, '3A', 1, 1, 1, 1)"));

  // Mentors, the calendar and the logs.
  // Mentors of pupils in standards 3 to 6: promoted ones, the pupil who moved from 3A to 3B (his
  // row still names 3A), a pupil who quit in May and the two who leave standard 6.
  const char* mentors[][4] = {{"T1", "1", "3A", "S301"},     {"T1", "2", "5A", "S501"}, {"T1", "3", "6A", "S601"},
                              {"T1", "4", "3A", "20020022"}, {"T1", "5", "4A", "S403"}, {"T7", "1", "5A", "S50T"},
                              {"T7", "2", "6A", "S60T"}};
  for (const auto& m : mentors)
    Exec(db, QStringLiteral("INSERT INTO Mentor (TchID, ItemNo, Class, StuID) VALUES (?, ?, ?, ?)"),
         {QLatin1String(m[0]), QString::fromLatin1(m[1]).toInt(), QLatin1String(m[2]), QLatin1String(m[3])});
  Exec(db, QStringLiteral("INSERT INTO Holiday (Standard, HDate, DateDesc) VALUES ('1', '2026-08-31', 'Merdeka')"));
  Exec(db, QStringLiteral("INSERT INTO TrxLog (LogDate, LogType, Remark, UserID) VALUES ('2026-11-01 10:00:00', 'E', 'Student', 'SUP')"));
  Exec(db, QStringLiteral("INSERT INTO MarkLog (Description, sStuID, eStuID) VALUES ('BM', 'S101', 'S601')"));
}

// One value as the dump writes it.
QString DumpValue(const QVariant& v) {
  if (v.isNull()) return QStringLiteral("<null>");
  switch (v.typeId()) {
    case QMetaType::QDate: return v.toDate().toString(Qt::ISODate);
    case QMetaType::QDateTime: return v.toDateTime().toString(Qt::ISODate);
    case QMetaType::Double: return QString::number(v.toDouble(), 'g', 10);
    default: return v.toString().trimmed();
  }
}

// The tables the year end touches: their rows (a header of column names, then one line per row in
// key order), and the row counts of the tables it empties.
QString Dump(DbConnection& db) {
  const QList<QPair<QString, QString>> tables = {
      {"Student", "SELECT Code, Name, Class, SeqNo, Sex, GYear, QDate, NewClass, OldCode, ExRem, ExRem1, CcRem FROM Student ORDER BY Code"},
      {"Class", "SELECT Code, CDesc, ClassStd, ClassPos, FormTch, Monitor, Monitor2 FROM Class ORDER BY Code"},
      {"StuHisM", "SELECT * FROM StuHisM ORDER BY StuID, SmesYear"},
      {"ReadNmH", "SELECT * FROM ReadNmH ORDER BY StuID, RdYear"},
      {"ReadBkH", "SELECT * FROM ReadBkH ORDER BY StuID, RdYear"},
      {"MarkCcH", "SELECT * FROM MarkCcH ORDER BY StuID, CcYear"},
      {"StuSegkH", "SELECT * FROM StuSegkH ORDER BY StuID, SmesYear, SmesNo"},
      {"Mentor", "SELECT * FROM Mentor ORDER BY TchID, ItemNo"},
      {"SysConfig", "SELECT StDate1, EnDate1, StDate2, EnDate2, StDateNY, CloseSm1, CloseTs1, CloseTs2, CloseTs3, CloseTs4, "
                    "CloseTs5, CloseTs6 FROM SysConfig"},
      {"TestFile", "SELECT Standard, TestNo, Closed FROM TestFile ORDER BY Standard, TestNo"},
  };
  QString out;
  for (const auto& [name, sql] : tables) {
    out += QStringLiteral("== ") + name + u'\n';
    QSqlQuery q = db.Execute(sql);
    QStringList header;
    for (int i = 0; i < q.record().count(); ++i) header << q.record().fieldName(i);
    out += header.join(u'|') + u'\n';
    while (q.next()) {
      QStringList row;
      for (int i = 0; i < q.record().count(); ++i) row << DumpValue(q.value(i));
      out += row.join(u'|') + u'\n';
    }
  }
  out += QStringLiteral("== rows\n");
  for (const char* t : {"StuNew", "StuRank1", "StuRank3", "StuTsRnk1", "ReadNm", "ReadBk", "ReadRk", "MarkCcD", "StuSegkD",
                        "Holiday", "TrxLog", "MarkLog"})
    out += QLatin1String(t) + u'=' + db.Scalar(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(t)).toString() + u'\n';
  return out;
}

// The rows of a table as "a|b|c" lines, in the order of the query.
QStringList Rows(DbConnection& db, const QString& sql) {
  QStringList out;
  QSqlQuery q = db.Execute(sql);
  while (q.next()) {
    QStringList row;
    for (int i = 0; i < q.record().count(); ++i) row << DumpValue(q.value(i));
    out << row.join(u'|');
  }
  return out;
}

QString GoldenFile() { return qvtest::SourceDir() + QStringLiteral("/tests/records/data/yearend.golden"); }

// Compares the dump with the golden file; on a difference writes the dump beside the test
// program (yearend.actual) for a look.
bool MatchesGolden(const QString& dump) {
  QFile f(GoldenFile());
  const QString golden = f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  if (golden == dump) return true;
  QFile actual(QDir::current().filePath(QStringLiteral("yearend.actual")));
  if (actual.open(QIODevice::WriteOnly | QIODevice::Truncate)) actual.write(dump.toUtf8());
  qWarning("The dump differs from %s; it is written to %s", qPrintable(GoldenFile()), qPrintable(actual.fileName()));
  return false;
}

// The kill test's child: runs the year end on the parent's school (path, data folder) and kills
// itself at the given progress call.
const char* const kKillEnv = "QUORVEL_YEAREND_KILL_CHILD";
[[noreturn]] void RunKillChild(const QStringList& args) {
  qvtest::RunProcessKillChild(args, [](qvtest::School& school, auto progress) {
    TdmYearEnd dm(*school.main);
    dm.OnProgress = progress;
    dm.ProcessYearEnd(false);
  });
}

// The child of the killed archive copy: runs the year end on the parent's school (connection
// string, data folder) and kills itself once the archive copy has begun writing
// "<archive>.copying" (the loopback server writes it on this computer too).
const char* const kCopyKillEnv = "QUORVEL_YEAREND_COPY_KILL_CHILD";
[[noreturn]] void RunCopyKillChild(const QStringList& args) {
  int status = 3;
  try {
    qvtest::School school;
    qvtest::OpenParentSchool(school, args[0], args[1]);
    const QString path = DbTarget::Parse(args[0]).path;
    SysMem->LockFolder = LockFolderFor(args[1], path);  // as the open of the school sets it
    const QString copying = QFileInfo(path).absolutePath() + QStringLiteral("/school2026.fdb.copying");
    std::thread watch;
    // The results calculation before the year end writes the school once (the marks module's
    // calculator is not linked here: a stand-in commits a change of its own).
    SetResultCalculator([](TdmMain& main, const QString&, const QString&, int, int, const TProgressFn&) {
      TransactionGuard guard(*main.db);
      main.db->ExecuteNonQuery(QStringLiteral("UPDATE Class SET FormTch = FormTch"));
      guard.Commit();
      return TResultRun{};
    });
    TdmYearEnd dm(*school.main);
    dm.OnProgress = [&](int, const QString& text) {
      if (!text.startsWith(QStringLiteral("Archive copy")) || watch.joinable()) return;
      watch = std::thread([copying] {
        for (;;) {
          if (QFileInfo(copying).size() > 0) std::raise(SIGKILL);
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
      });
    };
    dm.ProcessYearEnd(true);
    status = 5;  // the copy was over before the watch saw it
    watch.detach();
  } catch (...) {
    status = 4;
  }
  ::_exit(status);
}

QString ArchiveOf(const recordstest::School& school) {
  return QFileInfo(school.main->db->Target().path).absolutePath() + QStringLiteral("/school2026.fdb");
}

}  // namespace

class tst_kdYearEnd : public QObject {
  Q_OBJECT

  static void Begin(recordstest::School& school) {
    BuildYearEndSchool(*school.main->db);
    recordstest::LogInSupervisor(school);
    school.main->Session = SysMem->Session();
  }

 private Q_SLOTS:
  void initTestCase() {
    if (qEnvironmentVariableIsSet(kKillEnv)) RunKillChild(qvtest::KillChildArgs(kKillEnv));
    if (qEnvironmentVariableIsSet(kCopyKillEnv)) RunCopyKillChild(qvtest::KillChildArgs(kCopyKillEnv));
    RegisterRecordsForms();
  }

  // The whole year end on the fixture school, compared with the golden dump; the must-shows
  // asserted on their own as well.
  void goldenState_data() { qvtest::AddDbModes(); }
  void goldenState() {
    QV_TEST_SCHOOL(school);
    Begin(school);
    DbConnection& db = *school.main->db;
    TdmYearEnd dm(*school.main);
    QCOMPARE(dm.YearEndDate(), kYearEnd);
    QStringList steps;
    dm.OnProgress = [&](int, const QString& text) { steps << text.section(u'\n', 0, 0); };
    const TdmYearEnd::TYearEndRun run = dm.ProcessYearEnd(false);
    QCOMPARE(run.Archive, ArchiveOf(school));
    QVERIFY(QFileInfo(run.Archive).size() > 0);
    QCOMPARE(run.Promoted, 12);
    QCOMPARE(run.Left, 4);  // the copy, the quitter and the two of standard 6
    QCOMPARE(run.Admitted, 3);
    steps.removeDuplicates();
    QVERIFY(steps.contains(QStringLiteral("Append to history......")));
    QVERIFY(steps.contains(QStringLiteral("Ko-kurikulum......")));

    auto value = [&](const char* sql) { return db.Scalar(QLatin1String(sql)).toString(); };
    // 3B with no next-year class or "3A" goes to 4B, with "5C" to 5C; 4B is made in standard 4,
    // described as 3B was with the new standard, after 4A, open, with no form teacher yet.
    QCOMPARE(value("SELECT Class FROM Student WHERE Code='S302'"), QStringLiteral("4B"));
    QCOMPARE(value("SELECT Class FROM Student WHERE Code='S303'"), QStringLiteral("4B"));
    QCOMPARE(value("SELECT Class FROM Student WHERE Code='S304'"), QStringLiteral("5C"));
    QSqlQuery c = db.Execute(QStringLiteral("SELECT ClassStd, CDesc, FormTch, ClassPos, Closed FROM Class WHERE Code='4B'"));
    QVERIFY(c.next());
    QCOMPARE(c.value(0).toString(), QStringLiteral("4"));
    QCOMPARE(c.value(1).toString(), QStringLiteral("Kelas 4B"));
    QVERIFY(c.value(2).isNull());
    QCOMPARE(c.value(3).toInt(), 2);
    QCOMPARE(c.value(4).toInt(), 0);
    // U 30, C 45, S 20 and bonus 2: (45 + 30) / 2 + 2.
    QCOMPARE(db.Scalar(QStringLiteral("SELECT Marks FROM MarkCcH WHERE StuID='S302' AND CcYear=2026")).toDouble(), 39.5);
    // The transfer copy is gone; the real IDs ending in "T" stay.
    QCOMPARE(value("SELECT COUNT(*) FROM Student WHERE Code='20020022T'"), QStringLiteral("0"));
    QCOMPARE(value("SELECT COUNT(*) FROM Student WHERE Code IN ('S50T', 'S60T', 'S80T')"), QStringLiteral("3"));

    QVERIFY(MatchesGolden(Dump(db)));
  }

  // Every mentor row and every reading total before and after the year end: the promoted pupils
  // keep their mentors in their new classes (standard 5 into 6 included) and only the leavers'
  // rows go; the pupil who moved from 3A to 3B gets the points of both classes.
  void mentorsAndReadingAcrossClasses_data() {
    QTest::addColumn<QString>("mode");
    QTest::newRow("embedded") << QStringLiteral("embedded");
  }
  void mentorsAndReadingAcrossClasses() {
    QV_TEST_SCHOOL(school);
    Begin(school);
    DbConnection& db = *school.main->db;
    const QString mentors = QStringLiteral("SELECT TchID, ItemNo, Class, StuID FROM Mentor ORDER BY TchID, ItemNo");
    const QString reading = QStringLiteral("SELECT StuID, RdYear, Class, TotalRG FROM ReadNmH ORDER BY StuID, RdYear");
    QCOMPARE(Rows(db, mentors), (QStringList{"T1|1|3A|S301", "T1|2|5A|S501", "T1|3|6A|S601", "T1|4|3A|20020022",
                                             "T1|5|4A|S403", "T7|1|5A|S50T", "T7|2|6A|S60T"}));
    QCOMPARE(Rows(db, reading), (QStringList{"S401|2026|4A|99"}));
    TdmYearEnd dm(*school.main);
    dm.ProcessYearEnd(false);
    QCOMPARE(Rows(db, mentors),
             (QStringList{"T1|1|4A|S301", "T1|2|6A|S501", "T1|4|4B|20020022", "T7|1|6A|S50T"}));
    // 3A's 45 and 3B's 46 make 9 points, under the class he read in last; S401's row of the
    // year, stored before, stays as it was.
    QCOMPARE(Rows(db, reading), (QStringList{"20020022|2026|3B|9", "S301|2026|3A|5", "S401|2026|4A|99"}));
  }

  // Checks that fail change nothing and make no archive copy; each names what is wrong.
  void refusesBeforeAnything_data() {
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("message");
    QTest::newRow("no last school date") << "UPDATE SysConfig SET EnDate2=NULL"
                                         << "Last School Date not set ! Please check against the Default Setup.";
    QTest::newRow("next-year class of a letter")
        << "UPDATE Student SET NewClass='A3' WHERE Code='S201'"
        << "The Next Year Class of these students is not a class of a standard: S201 (A3) !\n"
           "Please correct it before the Year End Process.";
    QTest::newRow("standards without result settings")
        << "DELETE FROM ResultDef WHERE Standard IN ('3', '5')"
        << "No Result Setting for Standard 3, 5 !\nPlease define it before the Year End Process: Setup > Standard "
           "Maintenance > Result Default > Generate ALL.";
    QTest::newRow("intake ID of a former student")
        << "INSERT INTO StuNew (Code, Name, Class, SeqNo) VALUES ('S900', 'Baru', '1B', 3)"
        << "These new student IDs belong to former students: S900 !\nPlease change them before the Year End Process.";
    QTest::newRow("student without a class")
        << "UPDATE Student SET Class='' WHERE Code='S402'"
        << "These students are not in a class of a standard: S402 !\nPlease correct their class before the Year End Process.";
    QTest::newRow("another user") << "" << "More than one users is connected to the database !\n"
                                           "Please logout those users and try again.\n\nLogged in now (1): ALI.";
  }
  void refusesBeforeAnything() {
    QFETCH(QString, setup);
    QFETCH(QString, message);
    recordstest::School school;
    QVERIFY2(school.Create(QStringLiteral("school.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    Begin(school);
    DbConnection& db = *school.main->db;
    TUserLockFile other;
    if (setup.isEmpty()) {
      QDir().mkpath(SysMem->LockFolder);
      QVERIFY(other.Acquire(UserLockFileName(SysMem->LockFolder, QStringLiteral("ALI"))));
    } else {
      db.ExecuteNonQuery(setup);
    }
    const QString before = Dump(db);
    TdmYearEnd dm(*school.main);
    try {
      dm.ProcessYearEnd(false);
      QFAIL("the year end ran");
    } catch (const EQuorvelError& e) {
      QCOMPARE(e.Message(), message);
    }
    QCOMPARE(Dump(db), before);
    QVERIFY(!QFileInfo::exists(ArchiveOf(school)));
  }

  // A failure in a late step rolls the whole transaction back: every table as before. The
  // archive copy, made before, stays.
  void lateFailureChangesNothing_data() {
    QTest::addColumn<int>("failingStep");
    QTest::newRow("intake") << 13;
    QTest::newRow("purge") << 16;
  }
  void lateFailureChangesNothing() {
    QFETCH(int, failingStep);
    recordstest::School school;
    QVERIFY2(school.Create(QStringLiteral("school.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    Begin(school);
    DbConnection& db = *school.main->db;
    const QString before = Dump(db);
    TdmYearEnd dm(*school.main);
    dm.OnStep = [&](int step) {
      if (step == failingStep) db.ExecuteNonQuery(QStringLiteral("INSERT INTO Class (Code) VALUES ('1A')"));  // a key clash
    };
    try {
      dm.ProcessYearEnd(false);
      QFAIL("the year end ran");
    } catch (const EQuorvelError& e) {
      QVERIFY2(e.Message().startsWith(QStringLiteral("Year End Process Error ! Please Restore back your data.\n\n")),
               qPrintable(e.Message()));
    }
    QVERIFY(!db.InTransaction());
    QCOMPARE(Dump(db), before);
    QVERIFY(QFileInfo::exists(ArchiveOf(school)));
  }

  // The program killed at several points of the year end (the archive copy made, the history,
  // the intake, the purge): the school is as before it (one transaction), and the next open of
  // the school says what happened.
  void killedYearEnd_data() {
    QTest::addColumn<int>("call");
    for (int call : {2, 3, 5, 10, 15}) QTest::addRow("at progress call %d", call) << call;
  }
  void killedYearEnd() {
    QFETCH(int, call);
    recordstest::School school;
    QVERIFY2(school.Create(QStringLiteral("school.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    Begin(school);
    DbConnection& db = *school.main->db;
    const QString path = school.db->Path(), data = SysMem->DataPath;
    QDir().mkpath(data);
    const QStringList before = qvtest::AllRows(db);
    db.Disconnect();  // the embedded engine opens the file for one process at a time
    QString output;
    QVERIFY2(qvtest::RunKilledChild(kKillEnv, {path, data, QString::number(call)}, QStringLiteral("tst_kdYearEnd"), QStringLiteral("killedYearEnd"), &output),
             qPrintable(output));
    db.Connect();
    QCOMPARE(qvtest::AllRows(db), before);
    const QStringList told = InterruptedProcesses(LockFolderFor(data, path));
    QCOMPARE(told.size(), 1);
    QVERIFY2(told[0].startsWith("The Year End Process, begun ") && told[0].contains("the school is as it was before it"),
             qPrintable(told[0]));
    // Run again, the year end is done whole, as if the first run had never been.
    TdmYearEnd again(*school.main);
    const TdmYearEnd::TYearEndRun run = again.ProcessYearEnd(false);
    QVERIFY(QFileInfo(run.Archive).size() > 0);
    QCOMPARE(run.Promoted, 12);
    QCOMPARE(run.Left, 4);
    QCOMPARE(run.Admitted, 3);
    QVERIFY(MatchesGolden(Dump(db)));
  }

  // A year end killed while its archive copy is written leaves part of the school beside the
  // database ("<archive>.copying", on a server too) and the school's whole backup in a temporary
  // folder, and ends the backup program with it; the next open of the school removes both, with
  // their mark, and no file under the archive's own name is there. The finished archive copy is
  // made for the school's group only (0660).
  void killedArchiveCopyRemovedAtNextOpen_data() { qvtest::AddDbModes(); }
  void killedArchiveCopyRemovedAtNextOpen() {
    QV_TEST_SCHOOL(school);
    Begin(school);
    DbConnection& db = *school.main->db;
    const QString target = db.Target().ToString(), path = school.db->Path(), data = SysMem->DataPath;
    QDir().mkpath(data);
    db.Disconnect();  // the embedded engine opens the file for one process at a time
    QString output;
    QVERIFY2(qvtest::RunKilledChild(kCopyKillEnv, {target, data}, QStringLiteral("tst_kdYearEnd"),
                                    QStringLiteral("killedArchiveCopyRemovedAtNextOpen"), &output),
             qPrintable(output));
    const QString copying = ArchiveOf(school) + QStringLiteral(".copying");
    QVERIFY(QFileInfo::exists(copying));
    QVERIFY(!QFileInfo::exists(ArchiveOf(school)));
    // The backup program ended with the program that ran it.
    QTRY_COMPARE_WITH_TIMEOUT(qvtest::ProcessesNaming(copying), QStringList(), 20000);
    const QString lockFolder = LockFolderFor(data, path);
    const QStringList marked = qvtest::MarkedFiles(lockFolder);
    const auto backup = std::find_if(marked.begin(), marked.end(),
                                     [](const QString& f) { return f.endsWith(QStringLiteral("/copy.FBK")); });
    QVERIFY2(backup != marked.end() && QFileInfo::exists(*backup), qPrintable(marked.join(u' ')));
    const QString backupFile = *backup;

    // The next open.
    const QStringList removed = RemoveLeftovers(lockFolder, QStringLiteral("SYSDBA"), school.db->Password());
    QVERIFY2(removed.contains(copying) && removed.contains(backupFile), qPrintable(removed.join(u' ')));
    QVERIFY(!QFileInfo::exists(copying));
    QVERIFY(!QFileInfo::exists(ArchiveOf(school)));
    QVERIFY(!QFileInfo::exists(backupFile));
    QVERIFY(!QFileInfo::exists(QFileInfo(backupFile).path()));
    QCOMPARE(QDir(lockFolder).entryList({QStringLiteral("*.mark")}, QDir::Files), QStringList());
    QCOMPARE(RemoveLeftovers(lockFolder, QStringLiteral("SYSDBA"), school.db->Password()), QStringList());
    // What was written: the results calculation, not the year end.
    const QStringList told = InterruptedProcesses(lockFolder);
    QCOMPARE(told.size(), 1);
    QVERIFY2(told[0].contains(QStringLiteral("was ended after it had finished the results calculation but not the year "
                                             "end itself (the students' histories, their promotion and the new year)")),
             qPrintable(told[0]));

    // The year end run whole: its archive copy is the group's, and a whole school.
    db.Connect();
    const mode_t saved = ::umask(022);
    TdmYearEnd dm(*school.main);
    const QString archive = dm.ProcessYearEnd(false).Archive;
    ::umask(saved);
    QCOMPARE(archive, ArchiveOf(school));
    QVERIFY(!QFileInfo::exists(copying));
    if (!school.db->IsServer()) {
      struct stat st {};
      QCOMPARE(::stat(QFile::encodeName(archive).constData(), &st), 0);
      QCOMPARE(QString::number(st.st_mode & 07777, 8), QStringLiteral("660"));
    }
    DbTarget copy = db.Target();
    copy.path = archive;
    DbConnection c;
    c.SetDatabaseName(copy.ToString());
    c.SetUserName(db.UserName());
    c.SetPassword(db.Database().password());
    c.Connect();
    QVERIFY(c.Scalar(QStringLiteral("SELECT COUNT(*) FROM Student")).toInt() > 0);
  }

  // An archive copy that cannot be made stops the year end before it changes anything.
  void archiveFailureChangesNothing() {
    recordstest::School school;
    QVERIFY2(school.Create(QStringLiteral("school.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    Begin(school);
    DbConnection& db = *school.main->db;
    const QString before = Dump(db);
    TdmYearEnd dm(*school.main);
    dm.ArchiveFolder = school.folder.filePath(QStringLiteral("no/such/folder"));
    bool stepped = false;
    dm.OnStep = [&](int) { stepped = true; };
    try {
      dm.ProcessYearEnd(false);
      QFAIL("the year end ran");
    } catch (const EQuorvelError& e) {
      QVERIFY2(e.Message().startsWith(QStringLiteral("The archive copy ")), qPrintable(e.Message()));
    }
    QVERIFY(!stepped);
    QCOMPARE(Dump(db), before);
  }

  // A second archive copy of the same year takes the next free name; an earlier one is kept.
  void archiveNeverOverwrites() {
    recordstest::School school;
    QVERIFY2(school.Create(QStringLiteral("school.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    Begin(school);
    QFile taken(ArchiveOf(school));
    QVERIFY(taken.open(QIODevice::WriteOnly));
    taken.write("older archive");
    taken.close();
    TdmYearEnd dm(*school.main);
    const TdmYearEnd::TYearEndRun run = dm.ProcessYearEnd(false);
    QCOMPARE(QFileInfo(run.Archive).fileName(), QStringLiteral("school2026_2.fdb"));
    QVERIFY(taken.open(QIODevice::ReadOnly));
    QCOMPARE(taken.readAll(), QByteArray("older archive"));
  }

  // Seats are counted as whole numbers: a class of 120 gets 1 .. 120 (standard 5 by student ID).
  void renumbersLargeClasses() {
    recordstest::School school;
    QVERIFY2(school.Create(QStringLiteral("school.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    Begin(school);
    DbConnection& db = *school.main->db;
    db.ExecuteNonQuery(QStringLiteral("DELETE FROM Student WHERE Class='5A'"));
    for (int i = 120; i >= 1; --i)
      AddStudent(db, qPrintable(QStringLiteral("L%1").arg(i, 3, 10, QLatin1Char('0'))),
                 qPrintable(QStringLiteral("Murid %1").arg(i, 3, 10, QLatin1Char('0'))), "5A", 0, "M");
    TdmYearEnd dm(*school.main);
    QVERIFY(dm.RenumberStandard(QStringLiteral("5")));
    QSqlQuery q = db.Execute(QStringLiteral("SELECT Code, SeqNo FROM Student WHERE Code STARTING WITH 'L' AND Class='5A' ORDER BY Name"));
    int seat = 0;
    while (q.next()) {
      ++seat;
      QCOMPARE(q.value(1).toInt(), seat);
      QCOMPARE(q.value(0).toString(), QStringLiteral("L%1").arg(seat, 3, 10, QLatin1Char('0')));
    }
    QCOMPARE(seat, 120);
  }

  void promotedClass_data() {
    QTest::addColumn<QString>("cls");
    QTest::addColumn<QString>("newClass");
    QTest::addColumn<QString>("target");
    QTest::newRow("no next-year class") << "3B" << "" << "4B";
    QTest::newRow("same standard") << "3B" << "3A" << "4B";
    QTest::newRow("lower standard") << "3B" << "2C" << "4B";
    QTest::newRow("higher standard") << "3B" << "5C" << "5C";
    QTest::newRow("next standard") << "1A" << "2D" << "2D";
  }
  void promotedClass() {
    QFETCH(QString, cls);
    QFETCH(QString, newClass);
    QFETCH(QString, target);
    QCOMPARE(TdmYearEnd::PromotedClass(cls, newClass), target);
  }

  // The description of a class the promotion makes.
  void promotedClassDesc_data() {
    QTest::addColumn<QString>("oldClass");
    QTest::addColumn<QString>("oldDesc");
    QTest::addColumn<QString>("newClass");
    QTest::addColumn<QString>("desc");
    QTest::newRow("figure") << "1B" << "1 Bestari" << "2B" << "2 Bestari";
    QTest::newRow("code") << "1B" << "1B" << "2B" << "2B";
    QTest::newRow("word") << "3A" << "Tiga Amanah" << "4A" << "Empat Amanah";
    QTest::newRow("word in capitals") << "5C" << "LIMA CERDIK" << "6C" << "ENAM CERDIK";
    QTest::newRow("no description") << "2B" << "" << "3B" << "Tahun 3B";
    QTest::newRow("another letter") << "3B" << "3 Bestari" << "5C" << "Tahun 5C";
    QTest::newRow("nothing to change") << "2A" << "Amanah" << "3A" << "Tahun 3A";
  }
  void promotedClassDesc() {
    QFETCH(QString, oldClass);
    QFETCH(QString, oldDesc);
    QFETCH(QString, newClass);
    QFETCH(QString, desc);
    QCOMPARE(TdmYearEnd::PromotedClassDesc(oldClass, oldDesc, newClass), desc);
  }

  // Co-curricular marks from the attendance of the groups (SYSCONFIG.CCASSES = 1): U met 20
  // times with 5 absences, C 20 with 10, S 20 with 20; the limit of days attended decides U's
  // ratio; the 110-mark scheme takes 40 for attendance and divides by 1.1; the title's mark is
  // the bonus.
  void coCurriculumByAttendance_data() {
    QTest::addColumn<int>("maxDaysU");
    QTest::addColumn<int>("ccm110");
    QTest::addColumn<QString>("title");
    QTest::addColumn<double>("marks");
    QTest::newRow("attended above the limit") << 12 << 0 << "" << (50.0 + 25.0) / 2;
    QTest::newRow("no limit") << 0 << 0 << "" << (37.5 + 25.0) / 2;
    QTest::newRow("110-mark scheme") << 12 << 1 << "" << (40.0 / 1.1 + 20.0 / 1.1) / 2;
    QTest::newRow("title bonus") << 12 << 0 << "JP" << (50.0 + 25.0) / 2 + 4;
  }
  void coCurriculumByAttendance() {
    QFETCH(int, maxDaysU);
    QFETCH(int, ccm110);
    QFETCH(QString, title);
    QFETCH(double, marks);
    recordstest::School school;
    QVERIFY2(school.Create(QStringLiteral("school.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    Begin(school);
    DbConnection& db = *school.main->db;
    db.ExecuteNonQuery(QStringLiteral("UPDATE SysConfig SET CcAsses=1"));
    db.ExecuteNonQuery(QStringLiteral("DELETE FROM MarkCcD"));
    db.ExecuteNonQuery(QStringLiteral("UPDATE ResultDef SET MaxDays_U=?, MaxDays_C=0, MaxDays_S=0, CcM110=? WHERE Standard='2'"),
                       {maxDaysU, ccm110});
    db.ExecuteNonQuery(QStringLiteral("INSERT INTO ExTitle (Code, Description, Mark) VALUES ('JP', 'Johan', 4)"));
    db.ExecuteNonQuery(QStringLiteral("UPDATE Student SET ExC1='PANDU', ExC2='KELAB', ExC3='BOLA', ExTitle=? WHERE Code='S201'"),
                       {title});
    const QDate first(2026, 2, 2);
    for (int d = 0; d < 20; ++d)
      for (const auto& [group, absent] : {std::pair{"PANDU", 5}, std::pair{"KELAB", 10}, std::pair{"BOLA", 20}}) {
        db.ExecuteNonQuery(QStringLiteral("INSERT INTO ExAbs (Class, AbsDate) VALUES (?, ?)"), {QLatin1String(group), first.addDays(d)});
        if (d < absent)
          db.ExecuteNonQuery(QStringLiteral("INSERT INTO ExAbsD (Class, AbsDate, ItemNo, StuID, AbsType) VALUES (?, ?, 1, 'S201', 'A')"),
                             {QLatin1String(group), first.addDays(d)});
      }
    TdmYearEnd dm(*school.main);
    const QList<TdmYearEnd::TCcHistory> rows = dm.CoCurriculumHistory(2026);
    const auto s201 = std::find_if(rows.begin(), rows.end(), [](const auto& r) { return r.StuID == u"S201"; });
    QVERIFY(s201 != rows.end());
    QCOMPARE(s201->Class, QStringLiteral("2A"));
    QCOMPARE(s201->Year, 2026);
    QVERIFY2(qAbs(s201->Marks - marks) < 1e-9, qPrintable(QString::number(s201->Marks)));
  }

  // The window opens from Tools > Year End Process while the user is alone.
  void opensFromItsMenuItem() {
    qvtest::School school;
    QVERIFY2(school.Create(QStringLiteral("yearendmenu.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    qvtest::MessageRecorder msgs;
    {
      TfrmMain main;
      school.db->Configure(main.db());
      main.db().Connect();
      BuildYearEndSchool(main.db());
      SysMem->UserCode = QStringLiteral("MANAGER");
      SysMem->Supervisor = true;
      main.MainModule()->Session = SysMem->Session();
      main.SecurityDlg()->ApplyMenuRights(false);
      QVERIFY(main.MenuItemAvailable(main.MenuItem(QStringLiteral("frmYearEnd"))));
      main.RunMenuItem(QStringLiteral("frmYearEnd"));
      auto* w = qobject_cast<TfrmYearEnd*>(FindFormByName(QStringLiteral("frmYearEnd")));
      QVERIFY(w);
      QCOMPARE(w->windowTitle(), QStringLiteral("Year End Process"));
      QCOMPARE(w->edtYearEnd->text(), QStringLiteral("20/11/2026"));
      QVERIFY(w->btnStart->isEnabled());
      QVERIFY(msgs.Texts.isEmpty());
      CloseAllForms(false);
      main.db().Disconnect();
    }
  }

  // Cancel pressed while the year end runs, as it shows, while the year's results are calculated
  // and inside the year end's own transaction: it stops, the clerk is told so and what was kept,
  // and the school is whole: as before the year end, with the results calculation kept only once
  // it had been stored. The window stays open and no completion is announced.
  void windowCancelStops() {
    recordstest::School school(recordstest::School::RecordMessages);
    QVERIFY2(school.Create(QStringLiteral("school.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    Begin(school);
    DbConnection& db = *school.main->db;
    qvtest::MessageRecorder& msgs = *school.msgs;
    // The results calculation (a stand-in: the marks module is not linked here) writes and
    // commits a change of its own.
    SetResultCalculator([](TdmMain& main, const QString&, const QString&, int, int, const TProgressFn& progress) {
      TransactionGuard guard(*main.db);
      if (progress) progress(50, QStringLiteral("Calculating......"));
      main.db->ExecuteNonQuery(QStringLiteral("UPDATE Class SET CDesc = 'Calculated' WHERE Code = '3B'"));
      guard.Commit();
      return TResultRun{true, false, 1, {}};
    });
    const auto unset = qScopeGuard([] { SetResultCalculator({}); });
    school.main->Session.ServiceUser = false;  // the results are always calculated first
    const auto classOf = [&] { return db.Scalar(QStringLiteral("SELECT Class FROM Student WHERE Code='S302'")).toString(); };
    const auto calculated = [&] { return db.Scalar(QStringLiteral("SELECT CDesc FROM Class WHERE Code='3B'")).toString() == u"Calculated"; };
    const QString nothing = QStringLiteral("Year End Process Stopped. Nothing was changed: the school is as it was before.");
    struct Case {
      const char* at;
      bool resultsKept;
    };
    for (const Case c : {Case{"", false}, Case{"Calculating", false}, Case{"Append to history", true}}) {
      auto w = qobject_cast<TfrmYearEnd*>(FindFormClass(QStringLiteral("frmYearEnd"), *school.main)(nullptr));
      std::unique_ptr<TfrmYearEnd> own(w);
      w->setAttribute(Qt::WA_DeleteOnClose, false);
      w->show();
      msgs.Texts.clear();
      qvtest::CancelClerk clerk(QLatin1String(c.at));
      w->btnStart->click();
      QVERIFY2(clerk.presses == 1, c.at);
      QCOMPARE(msgs.Texts.size(), 2);
      if (c.resultsKept) {
        QVERIFY2(msgs.Texts[1].startsWith(QStringLiteral("Year End Process Stopped. The year's results were calculated and "
                                                          "stored, and are kept; the year end itself was not done")),
                 qPrintable(msgs.Texts[1]));
        QVERIFY2(msgs.Texts[1].contains(QStringLiteral("The archive copy ")), qPrintable(msgs.Texts[1]));
      } else {
        QCOMPARE(msgs.Texts[1], nothing);
        QVERIFY(!QFile::exists(ArchiveOf(school)));
      }
      QCOMPARE(calculated(), c.resultsKept);
      QCOMPARE(classOf(), QStringLiteral("3B"));
      QVERIFY(w->isVisible());
      QVERIFY(!TProgressDlg::Current());
    }
  }

  // The window: the date shown, the calculation choice only for the service login, Start refused
  // without a Last School Date; Start asks, runs, says so and closes; an error keeps it open.
  void windowRunsAndReports() {
    recordstest::School school(recordstest::School::RecordMessages);
    QVERIFY2(school.Create(QStringLiteral("school.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    Begin(school);
    DbConnection& db = *school.main->db;
    qvtest::MessageRecorder& msgs = *school.msgs;
    auto open = [&] {
      std::unique_ptr<TfrmYearEnd> w(qobject_cast<TfrmYearEnd*>(FindFormClass(QStringLiteral("frmYearEnd"), *school.main)(nullptr)));
      if (w) w->setAttribute(Qt::WA_DeleteOnClose, false);
      return w;
    };

    db.ExecuteNonQuery(QStringLiteral("UPDATE SysConfig SET EnDate2=NULL"));
    {
      auto w = open();
      QVERIFY(w);
      QCOMPARE(msgs.Texts, QStringList({"Last School Date not set ! Please check against the Default Setup."}));
      QVERIFY(!w->btnStart->isEnabled());
      QVERIFY(w->edtYearEnd->text().isEmpty());
    }
    db.ExecuteNonQuery(QStringLiteral("UPDATE SysConfig SET EnDate2=?"), {kYearEnd});
    msgs.Texts.clear();

    school.main->Session.ServiceUser = true;
    QVERIFY(open()->chkCalcResult->isEnabled());
    school.main->Session.ServiceUser = false;
    auto w = open();
    QVERIFY(w->chkCalcResult->isChecked());
    QVERIFY(!w->chkCalcResult->isEnabled());
    w->chkCalcResult->setChecked(false);  // as the service login may
    w->show();

    // Mid-year (the work date before the Last School Date) the clerk is asked first; No: nothing
    // happens.
    msgs.Answer = [](const QString&) { return QMessageBox::No; };
    const QDate work = school.main->Session.WorkDate;
    school.main->Session.WorkDate = QDate(2026, 2, 27);
    w->btnStart->click();
    QCOMPARE(msgs.Texts, QStringList({"The work date 27/02/2026 is before the Last School Date 20/11/2026: the school year has "
                                      "not ended.\nDo you still wish to run the Year End Process ?"}));
    QCOMPARE(db.Scalar(QStringLiteral("SELECT Class FROM Student WHERE Code='S302'")).toString(), QStringLiteral("3B"));
    school.main->Session.WorkDate = work;
    msgs.Texts.clear();

    // No: nothing happens.
    w->btnStart->click();
    QCOMPARE(msgs.Texts, QStringList({"Please make sure you have backup your data ! \nDo you wish to continue ?"}));
    QCOMPARE(db.Scalar(QStringLiteral("SELECT Class FROM Student WHERE Code='S302'")).toString(), QStringLiteral("3B"));
    msgs.Answer = {};
    msgs.Texts.clear();

    // An error: shown, the window stays.
    db.ExecuteNonQuery(QStringLiteral("UPDATE Student SET NewClass='A3' WHERE Code='S201'"));
    w->btnStart->click();
    QCOMPARE(msgs.Texts.size(), 2);
    QVERIFY(msgs.Texts[1].startsWith(QStringLiteral("The Next Year Class of these students")));
    QVERIFY(w->isVisible());
    db.ExecuteNonQuery(QStringLiteral("UPDATE Student SET NewClass='' WHERE Code='S201'"));
    msgs.Texts.clear();

    w->btnStart->click();
    QCOMPARE(msgs.Texts, QStringList({"Please make sure you have backup your data ! \nDo you wish to continue ?",
                                      "Year End Process Completed."}));
    QVERIFY(!w->isVisible());
    QCOMPARE(db.Scalar(QStringLiteral("SELECT Class FROM Student WHERE Code='S302'")).toString(), QStringLiteral("4B"));
  }
};

QV_REGISTER_TEST(tst_kdYearEnd)
#include "tst_kdYearEnd.moc"
