#pragma once
// The school the path benchmarks share (their measuring is in bench/BenchSupport.h). A school of N
// students (the first argument of every program) in classes of about 40 that grow in number with
// the school (19, 38, 75 and 150 classes at 750, 1,500, 3,000 and 6,000 students), spread over 6
// standards: 10 subjects, 6 tests
// (open) with every mark entered, a school year of holidays (the weekends, the semester break, a
// few public holidays), a class register on every school day with about one student in twenty
// absent, two honours per student (one marked for the report card), and the nine ranking tables
// filled by the program's own ranking run (TdmRank). The rows the ranking and the reports start
// from are written with prepared statements in one transaction, as the mark sheet and register
// windows store them.
//
// Each program times its path and its plain code alternately over several rounds and prints
//   RESULT path=<name> students=<N> ratio_min=<x> ratio_med=<x> peak_mb=<x>
// ratio_min is the fastest path round over the fastest plain round, ratio_med the medians'
// ratio; peak_mb the highest resident memory seen during a path round.
#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "bench/BenchSupport.h"
#include "framework/SysMems.h"
#include "framework/kvMainDm.h"
#include "marks/kdRnkDm.h"
#include "platform/db/Connection.h"

namespace bench {

inline constexpr int kYear = 2026, kStandards = 6, kPupilsPerClass = 40, kSubjects = 10, kTests = 6;
inline const QDate kStDate1(kYear, 1, 5), kEnDate1(kYear, 5, 29), kStDate2(kYear, 6, 15), kEnDate2(kYear, 11, 20);
// Registers are taken up to here: the work date of the benchmarks.
inline const QDate kWorkDate(kYear, 11, 20);

inline QString SubjectCode(int s) {
  static const char* codes[kSubjects] = {"BM", "BI", "MA01", "MA04", "SC", "SJ", "PM", "PJ", "PSV", "MZ"};
  return QLatin1String(codes[s]);
}

inline QString ClassCode(int standard, int c) { return QString::number(standard) + QChar(u'A' + c); }

// The number of classes of a school of N students: about 40 a class, at least one a standard.
inline int ClassCount(int students) { return std::max(kStandards, (students + kPupilsPerClass / 2) / kPupilsPerClass); }

// The standard and the letter's place of class k (0-based) of a school of n classes: each
// standard holds n / 6 classes, the lower standards one more while n is not a multiple of 6.
inline std::pair<int, int> ClassPlace(int k, int n) {
  for (int st = 1, first = 0; st <= kStandards; ++st) {
    const int size = n / kStandards + (st - 1 < n % kStandards ? 1 : 0);
    if (k < first + size) return {st, k - first};
    first += size;
  }
  return {kStandards, 0};
}

// ---- The school.


namespace gen {
inline void Run(DbConnection& db, const QString& sql, const QVariantList& v) { bench::Run(db, sql, v).finish(); }
inline bool Weekend(const QDate& d) { return d.dayOfWeek() >= 6; }
}  // namespace gen

// The holidays of every standard: weekends from the first semester's start to the second's end,
// the days between the semesters, and three public holidays.
inline QList<std::pair<QDate, QString>> Holidays() {
  QList<std::pair<QDate, QString>> days;
  const QList<std::pair<QDate, QString>> publicDays{{QDate(kYear, 2, 17), QStringLiteral("Tahun Baru Cina")},
                                                   {QDate(kYear, 5, 1), QStringLiteral("Hari Pekerja")},
                                                   {QDate(kYear, 8, 31), QStringLiteral("Hari Kebangsaan")}};
  for (QDate d = kStDate1; d <= kEnDate2; d = d.addDays(1)) {
    if (gen::Weekend(d)) days.append({d, QString()});
    else if (d > kEnDate1 && d < kStDate2) days.append({d, QStringLiteral("Cuti Penggal")});
    else
      for (const auto& [day, desc] : publicDays)
        if (day == d) days.append({d, desc});
  }
  return days;
}

// Creates the school in the open, empty database of dm.
inline void GenerateSchool(TdmMain& dm, int students) {
  DbConnection& db = *dm.db;
  std::mt19937 rnd(20260101);
  std::uniform_int_distribution<int> mark(15, 100), percent(0, 99);
  const int classes = ClassCount(students);
  {
    TransactionGuard trx(db);
    gen::Run(db,
             QStringLiteral("INSERT INTO SysConfig (StDate1, EnDate1, StDate2, EnDate2, StDateNY, SecuChk, AbsInit) "
                            "VALUES (?, ?, ?, ?, ?, 0, 0)"),
             {kStDate1, kEnDate1, kStDate2, kEnDate2, QDate(kYear + 1, 1, 4)});
    for (int s = 0; s < kSubjects; ++s)
      gen::Run(db, QStringLiteral("INSERT INTO Subject (Code, Description, OrdSeq) VALUES (?, ?, ?)"),
               {SubjectCode(s), QStringLiteral("Subject ") + SubjectCode(s), s + 1});
    // Tests 1-3 in semester 1, 4-6 in semester 2, all six in the year; every ranking switch on.
    const int defTest = 0x7 | (0x38 << 6) | (0x3F << 12) | (0x3F << 18);
    const QList<std::pair<QDate, QString>> holidays = Holidays();
    for (int st = 1; st <= kStandards; ++st) {
      const QString std = QString::number(st);
      gen::Run(db,
               QStringLiteral("INSERT INTO ResultDef (Standard, DefTest, AllTest, AllTestS, AllTestP, SubjTYAvr, TopSubj, "
                              "PrioSubj, SubjHLM, PassLev, PassGrd) VALUES (?, ?, 0, 0, 0, 0, 1, 1, 1, 40, 'ABCD')"),
               {std, defTest});
      for (int s = 0; s < kSubjects; ++s)
        gen::Run(db,
                 QStringLiteral("INSERT INTO StdSubj (Standard, Subject, SubType, Calc, TopSubj, UPSRSub, NoAnlys, PrioOrd) "
                                "VALUES (?, ?, 'M', 1, ?, 1, 0, ?)"),
                 {std, SubjectCode(s), s < 3 ? 1 : 0, s < 5 ? s + 1 : 0});
      const QList<std::tuple<const char*, int, int>> bands{{"A", 80, 100}, {"B", 65, 79}, {"C", 50, 64}, {"D", 40, 49}, {"E", 0, 39}};
      for (const auto& [g, from, to] : bands)
        gen::Run(db, QStringLiteral("INSERT INTO GradeTbl (Standard, Grade, MarkFrom, MarkTo) VALUES (?, ?, ?, ?)"),
                 {std, QLatin1String(g), from, to});
      for (const auto& [d, desc] : holidays)
        gen::Run(db, QStringLiteral("INSERT INTO Holiday (Standard, HDate, DateDesc) VALUES (?, ?, ?)"), {std, d, desc});
      for (int t = 1; t <= kTests; ++t)
        gen::Run(db, QStringLiteral("INSERT INTO TestFile (Standard, TestNo, TDesc, Percent, Closed) VALUES (?, ?, ?, 0, 0)"),
                 {std, t, QStringLiteral("Ujian %1").arg(t)});
    }
    // The classes with their form teachers and subject teachers; the students spread evenly, seat
    // by seat, with a few registered late and a few who left during the year.
    int code = 0;
    for (int k = 0; k < classes; ++k) {
      const auto [st, place] = ClassPlace(k, classes);
      const QString cls = ClassCode(st, place);
      const QString tch = QStringLiteral("T") + cls;
      gen::Run(db, QStringLiteral("INSERT INTO Teacher (Code, Name, CName, RegDate) VALUES (?, ?, ?, ?)"),
               {tch, QStringLiteral("Cikgu ") + cls, QStringLiteral("Guru ") + cls, QDate(2020, 1, 2)});
      gen::Run(db,
               QStringLiteral("INSERT INTO Class (Code, CDesc, FormTch, ClassStd, ClassPos) VALUES (?, ?, ?, ?, ?)"),
               {cls, QStringLiteral("Kelas ") + cls, tch, QString::number(st), place + 1});
      for (int s = 0; s < kSubjects; ++s)
        gen::Run(db, QStringLiteral("INSERT INTO ClassD (Code, Subject, SubjTch, Percent) VALUES (?, ?, ?, 100)"),
                 {cls, SubjectCode(s), tch});
      const int size = students / classes + (k < students % classes ? 1 : 0);
      QStringList roll;
      for (int n = 1; n <= size; ++n) {
        const QString id = QStringLiteral("S%1").arg(++code, 5, 10, QChar(u'0'));
        roll << id;
        const QDate reg = code % 40 == 0 ? QDate(kYear, 3, 16) : kStDate1;
        const QVariant quit = code % 50 == 0 ? QVariant(QDate(kYear, 8, 14)) : QVariant(QMetaType::fromType<QDate>());
        gen::Run(db,
                 QStringLiteral("INSERT INTO Student (Code, Name, CName, Class, SeqNo, GYear, Sex, RegDate, QDate, IcNo, "
                                "BCert, RegNo) VALUES (?, ?, ?, ?, ?, 0, ?, ?, ?, ?, ?, ?)"),
                 {id, QStringLiteral("Murid ") + id, QStringLiteral("Nama ") + id, cls, n,
                  n % 2 ? QStringLiteral("M") : QStringLiteral("F"), reg, quit, QStringLiteral("IC") + id,
                  QStringLiteral("BC") + id, QString::number(code)});
        for (int h = 0; h < 2; ++h)
          gen::Run(db,
                   QStringLiteral("INSERT INTO HonourD (StuID, HnrYear, ItemNo, CcType, HnrDesc, AwdDesc, ExRepCd) "
                                  "VALUES (?, ?, ?, 'K', ?, ?, ?)"),
                   {id, kYear, h + 1, QStringLiteral("Pertandingan %1").arg(h + 1), QStringLiteral("Johan"), h == 0 ? 1 : 0});
      }
      // Every mark of every sheet.
      for (int s = 0; s < kSubjects; ++s)
        for (int t = 1; t <= kTests; ++t) {
          gen::Run(db, QStringLiteral("INSERT INTO MarkSh (Class, Subject, TestYear, TestNo) VALUES (?, ?, ?, ?)"),
                   {cls, SubjectCode(s), kYear, t});
          for (int n = 0; n < roll.size(); ++n)
            gen::Run(db,
                     QStringLiteral("INSERT INTO MarkShD (Class, Subject, TestYear, TestNo, ItemNo, StuID, Mark) "
                                    "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                     {cls, SubjectCode(s), kYear, t, n + 1, roll[n], double(mark(rnd))});
        }
      // A register on every school day, about one student in twenty away.
      const QString stdCode = QString::number(st);
      QSet<QDate> off;
      for (const auto& [d, desc] : holidays) off.insert(d);
      for (QDate d = kStDate1; d <= kWorkDate; d = d.addDays(1)) {
        if (off.contains(d)) continue;
        gen::Run(db, QStringLiteral("INSERT INTO Absent (Class, AbsDate) VALUES (?, ?)"), {cls, d});
        int item = 0;
        for (const QString& id : roll) {
          const int p = percent(rnd);
          if (p >= 5) continue;
          gen::Run(db,
                   QStringLiteral("INSERT INTO AbsentD (Class, AbsDate, ItemNo, StuID, AbsType) VALUES (?, ?, ?, ?, ?)"),
                   {cls, d, ++item, id, p == 0 ? QStringLiteral("L") : p == 1 ? QStringLiteral("S") : p == 2 ? QStringLiteral("K") : QStringLiteral("0")});
        }
      }
    }
    trx.Commit();
  }
  // The ranking tables, by the program's ranking run.
  TdmRank rank(dm);
  rank.Run(kYear, QStringLiteral("0"));
}

// Opens a new school of N students under root (after saying where and how big) and connects dm.
inline bool MakeSchool(TdmMain& dm, const QString& root, const QString& fileName, int students);

// What every path benchmark starts with and ends with: its own settings, the application, the
// number of students (the first argument), the folder of the school (the second, else a
// temporary one), the system memory and the main module connected to a new generated school,
// logged in as the supervisor on the work date.
class TBenchSchool {
 public:
  TBenchSchool(int& argc, char** argv) {
    UseOwnSettings(config_);
    app_ = std::make_unique<QApplication>(argc, argv);
    QuietDatabaseUi();
    Students = StudentsArg(app_->arguments());
    Root = app_->arguments().size() > 2 ? QDir(app_->arguments().at(2)).absolutePath() : tmp_.path();
    mem_ = std::make_unique<TSysMem>(nullptr, [this](const QString&) { return Root; });
    SysMem = mem_.get();
    mem_->CompanyName = QStringLiteral("Bench School");
    Main = std::make_unique<TdmMain>();
  }
  ~TBenchSchool() {
    Main->CloseDataSets();
    Main->db->Disconnect();
    Main.reset();
    SysMem = nullptr;
  }
  TBenchSchool(const TBenchSchool&) = delete;
  TBenchSchool& operator=(const TBenchSchool&) = delete;
  // Makes the school file `fileName`; false (after saying so) when it could not be made.
  bool Make(const QString& fileName) {
    // The supervisor on the work date: the processes of the generation check the login's rights.
    Main->Session.Supervisor = true;
    Main->Session.UserCode = QStringLiteral("SUP");
    Main->Session.WorkDate = kWorkDate;
    return MakeSchool(*Main, Root, fileName, Students);
  }
  // Disconnects the school; Open connects the main module to a school file that exists.
  void Close() {
    Main->CloseDataSets();
    Main->db->Disconnect();
  }
  bool Open(const QString& file) {
    TDBTableList list;
    Main->DefineTables(list);
    return OpenCompanyDatabase(*Main->db, QFileInfo(file).absolutePath(), file, list);
  }
  DbConnection& Db() { return *Main->db; }
  TSysMem& Mem() { return *mem_; }
  QString TempPath(const QString& name) const { return tmp_.filePath(name); }

  int Students = 0;
  QString Root;
  std::unique_ptr<TdmMain> Main;

 private:
  QTemporaryDir config_;
  std::unique_ptr<QApplication> app_;
  QTemporaryDir tmp_;
  std::unique_ptr<TSysMem> mem_;
};

inline bool MakeSchool(TdmMain& dm, const QString& root, const QString& fileName, int students) {
  const QString dbPath = NewSchoolFile(root, fileName);
  if (dbPath.isEmpty() || !OpenNewSchool(dm, dbPath)) return false;
  const double ms = TimeMs([&] { GenerateSchool(dm, students); });
  std::printf("school: %d students in %d classes, %d mark lines, %d absences (generated in %.0f ms)\n", students,
              ClassCount(students), dm.db->Scalar(QStringLiteral("SELECT COUNT(*) FROM MarkShD")).toInt(),
              dm.db->Scalar(QStringLiteral("SELECT COUNT(*) FROM AbsentD")).toInt(), ms);
  std::fflush(stdout);
  return true;
}

}  // namespace bench
