// bench_portal <students> [folder]
//
// A generated school: <students> students in 6 standards of 5 classes, 10 subjects (8 marked, 2
// graded), tests 1 to 3 with a mark sheet for every class, subject and test, every mark entered
// (30 mark-sheet lines a student). Prints the build of the portal's Result records for semester 1 (the
// three tests and the summary of every student, record files handed to a sink that keeps
// nothing) against the bare work of the same records: what the build reads read once, each
// class's exam and result rows made in memory and let go. Rounds alternate after a warm-up; prints
// the RESULT line of path portal.
// Given a folder, the school is created there and left for inspection.
#include <QApplication>
#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "bench/BenchSupport.h"
#include "exchange/kdPortalDm.h"
#include "framework/SysMems.h"
#include "framework/kvMainDm.h"
#include "platform/data/Dataset.h"
#include "platform/db/Connection.h"

namespace {
constexpr int kYear = 2026, kStandards = 6, kClasses = 5, kSubjects = 10, kTests = 3, kRuns = 5;

QString SubjectCode(int s) {
  static const char* codes[kSubjects] = {"BM", "BI", "MA01", "MA04", "SC", "SJ", "PM", "PJ", "PSV", "MZ"};
  return QLatin1String(codes[s]);
}
bool Graded(int s) { return s >= 8; }

void Generate(DbConnection& db, int students) {
  std::mt19937 rnd(20260101);
  std::uniform_int_distribution<int> mark(15, 100);
  const char* grades = "ABCDE";
  TransactionGuard trx(db);
  for (const char* t : {"Company", "ResultDef", "StdSubj", "GradeTbl", "TestFile", "Subject", "Student", "MarkSh", "MarkShD", "Class"})
    db.ExecuteNonQuery(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
  db.ExecuteNonQuery(QStringLiteral("INSERT INTO Company (Roc_No, Name) VALUES ('ABC1234', 'BENCH SCHOOL')"));
  for (int s = 0; s < kSubjects; ++s)
    db.ExecuteNonQuery(QStringLiteral("INSERT INTO Subject (Code, Description) VALUES (?, ?)"),
                       {SubjectCode(s), QStringLiteral("SUBJECT ") + SubjectCode(s)});
  const int defTest = 0x7 | (0x7 << 9) | (0x3F << 12);
  int item = 0;
  for (int st = 1; st <= kStandards; ++st) {
    const QString std = QString::number(st);
    db.ExecuteNonQuery(QStringLiteral("INSERT INTO ResultDef (Standard, DefTest) VALUES (?, ?)"), {std, defTest});
    for (int s = 0; s < kSubjects; ++s)
      db.ExecuteNonQuery(QStringLiteral("INSERT INTO StdSubj (Standard, Subject, SubType, Calc) VALUES (?, ?, ?, 1)"),
                         {std, SubjectCode(s), Graded(s) ? QStringLiteral("G") : QStringLiteral("M")});
    for (int t = 1; t <= kTests; ++t)
      db.ExecuteNonQuery(QStringLiteral("INSERT INTO TestFile (Standard, TestNo, TDesc) VALUES (?, ?, ?)"),
                         {std, t, QStringLiteral("UJIAN %1").arg(t)});
    const QList<std::tuple<const char*, int, int>> bands{{"A", 80, 100}, {"B", 65, 79}, {"C", 50, 64}, {"D", 40, 49}, {"E", 0, 39}};
    for (const auto& [g, from, to] : bands)
      db.ExecuteNonQuery(QStringLiteral("INSERT INTO GradeTbl (Standard, Grade, MarkFrom, MarkTo) VALUES (?, ?, ?, ?)"),
                         {std, QLatin1String(g), from, to});
    for (int c = 0; c < kClasses; ++c) {
      const QString cls = std + QChar(u'A' + c);
      db.ExecuteNonQuery(QStringLiteral("INSERT INTO Class (Code, CDesc, ClassStd, Closed) VALUES (?, ?, ?, 0)"),
                         {cls, QStringLiteral("Class ") + cls, std});
      for (int s = 0; s < kSubjects; ++s)
        for (int t = 1; t <= kTests; ++t)
          db.ExecuteNonQuery(QStringLiteral("INSERT INTO MarkSh (Class, Subject, TestYear, TestNo) VALUES (?, ?, ?, ?)"),
                             {cls, SubjectCode(s), kYear, t});
      const int k = (st - 1) * kClasses + c, classes = kStandards * kClasses;
      for (int n = 1; n <= students / classes + (k < students % classes ? 1 : 0); ++n) {
        const QString code = QStringLiteral("%1%2").arg(cls).arg(n, 3, 10, QChar(u'0'));
        db.ExecuteNonQuery(QStringLiteral("INSERT INTO Student (Code, Name, Class, SeqNo, GYear, Sex) VALUES (?, ?, ?, ?, 0, 'M')"),
                           {code, QStringLiteral("Student ") + code, cls, n});
        for (int s = 0; s < kSubjects; ++s)
          for (int t = 1; t <= kTests; ++t) {
            QSqlQuery& q = db.Prepared(QStringLiteral("INSERT INTO MarkShD (Class, Subject, TestYear, TestNo, ItemNo, StuID, Mark, "
                                                      "Grade) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
            q.bindValue(0, cls);
            q.bindValue(1, SubjectCode(s));
            q.bindValue(2, kYear);
            q.bindValue(3, t);
            q.bindValue(4, ++item);
            q.bindValue(5, code);
            q.bindValue(6, Graded(s) ? -1.0 : double(mark(rnd)) + (mark(rnd) % 3) / 3.0);
            q.bindValue(7, Graded(s) ? QString(QChar::fromLatin1(grades[mark(rnd) % 5])) : QString());
            if (!q.exec()) db.Fail(q.lastError());
            q.finish();
          }
      }
    }
  }
  trx.Commit();
}

// The bare work of the same records: what the build reads (the students of the range, the school's
// code, the subject names, every standard's settings, the mark sheets and the year's mark rows of
// the range) read once into memory, then for each class its records made in memory and let go:
// per student an exam row for each test with a mark sheet and one for the semester, and a result
// row per subject of each (a mark rounded to two decimals and graded, or a grade).
struct TBareCounts {
  qsizetype Lines = 0;
  int Exams = 0, Results = 0;
};

TBareCounts BareRecords(DbConnection& db) {
  TBareCounts out;
  std::vector<std::pair<QString, QString>> students;  // code, class
  {
    QSqlQuery q = db.Execute(QStringLiteral("SELECT Code, Class, SeqNo, Name, FIcno, MIcno, GIcno FROM Student WHERE Class >= ? "
                                            "AND Class <= ? AND QDate IS NULL AND GYear = 0 ORDER BY Class, SeqNo"),
                             {QStringLiteral("1A"), QStringLiteral("6Z")});
    while (q.next()) students.emplace_back(q.value(0).toString(), q.value(1).toString());
  }
  const QString school = db.Scalar(QStringLiteral("SELECT FIRST 1 Roc_No FROM Company")).toString();
  QHash<QString, QString> names;
  {
    QSqlQuery q = db.Execute(QStringLiteral("SELECT Code, Description FROM Subject"));
    while (q.next()) names.insert(q.value(0).toString(), q.value(1).toString());
  }
  for (const char* t : {"ResultDef", "StdSubj", "GradeTbl", "TestFile"}) bench::ReadAll(db, QStringLiteral("SELECT * FROM %1").arg(QLatin1String(t)));
  bench::ReadAll(db, QStringLiteral("SELECT Class, Subject, TestNo FROM MarkSh WHERE TestYear = ? AND Class >= ? AND Class <= ? "
                             "ORDER BY Class, Subject, TestNo"),
          {kYear, QStringLiteral("1A"), QStringLiteral("6Z")});
  struct Held {
    std::array<double, kTests> Marks{};
    std::array<QString, kTests> Grades;
  };
  QHash<QString, Held> held;  // student TAB subject
  {
    QSqlQuery q = db.Execute(QStringLiteral("SELECT StuID, Subject, TestNo, Mark, Grade FROM MarkShD WHERE TestYear = ? "
                                            "AND Class >= ? AND Class <= ?"),
                             {kYear, QStringLiteral("1A"), QStringLiteral("6Z")});
    while (q.next()) {
      const int t = q.value(2).toInt();
      if (t < 1 || t > kTests) continue;
      Held& h = held[q.value(0).toString() + u'\t' + q.value(1).toString()];
      h.Marks[std::size_t(t - 1)] = q.value(3).toDouble();
      h.Grades[std::size_t(t - 1)] = q.value(4).toString();
      ++out.Lines;
    }
  }
  const auto grade = [](double m) {
    return m >= 80 ? QStringLiteral("A") : m >= 65 ? QStringLiteral("B") : m >= 50 ? QStringLiteral("C") : m >= 40 ? QStringLiteral("D") : QStringLiteral("E");
  };
  std::vector<QStringList> exams, results;
  for (std::size_t at = 0; at < students.size();) {
    const QString cls = students[at].second;
    exams.clear();
    results.clear();
    for (; at < students.size() && students[at].second == cls; ++at) {
      const QString& code = students[at].first;
      for (int t = 0; t <= kTests; ++t) {  // the tests, then the semester
        const QString exam = t < kTests ? QStringLiteral("T%1").arg(t + 1) : QStringLiteral("S1");
        exams.push_back({code + exam, school, cls, code, QStringLiteral("KEY"), exam, QStringLiteral("UJIAN")});
        for (int s = 0; s < kSubjects; ++s) {
          const Held h = held.value(code + u'\t' + SubjectCode(s));
          if (Graded(s)) {
            results.push_back({code + exam, names.value(SubjectCode(s)), QString(), h.Grades[std::size_t(t < kTests ? t : kTests - 1)]});
            continue;
          }
          const double m = t < kTests ? h.Marks[std::size_t(t)] : (h.Marks[0] + h.Marks[1] + h.Marks[2]) / 3;
          const double rounded = std::round(m * 100) / 100;
          results.push_back({code + exam, names.value(SubjectCode(s)), QString::number(rounded, 'f', 2), grade(rounded)});
        }
      }
    }
    out.Exams += int(exams.size());
    out.Results += int(results.size());
  }
  return out;
}
}  // namespace

int main(int argc, char** argv) {
  if (const int rc = bench::RunGrowth(argc, argv); rc >= 0) return rc;
  QTemporaryDir config;
  bench::UseOwnSettings(config);
  QApplication app(argc, argv);
  bench::QuietDatabaseUi();

  const int students = bench::StudentsArg(app.arguments());

  QTemporaryDir tmp;
  const QString root = app.arguments().size() > 2 ? QDir(app.arguments().at(2)).absolutePath() : tmp.path();
  const QString dbPath = bench::NewSchoolFile(root, QStringLiteral("portal.fdb"));
  if (dbPath.isEmpty()) return 2;
  TSysMem mem(nullptr, [&](const QString&) { return root; });
  SysMem = &mem;
  mem.CompanyName = QStringLiteral("Bench School");
  TdmMain dm;
  if (!bench::OpenNewSchool(dm, dbPath)) return 1;
  DbConnection& db = *dm.db;
  const double generate = bench::TimeMs([&] { Generate(db, students); });
  std::printf("school: %d students, %d subjects, %d tests, %d mark lines (generated in %.0f ms)\n", students, kSubjects, kTests,
              db.Scalar(QStringLiteral("SELECT COUNT(*) FROM MarkShD")).toInt(), generate);

  TPortalCriteria c;
  c.FromClass = QStringLiteral("1A");
  c.ToClass = QStringLiteral("6Z");
  c.Year = kYear;
  c.Period = 1;
  c.Title = QStringLiteral("SEMESTER 1");
  int files = 0, exams = 0, details = 0;
  TBareCounts counts;
  bench::Compare("portal", students, kRuns,
                 [&] {
                   files = exams = details = 0;
                   TdmPortal portal(db);
                   portal.Export(TPortalKind::Result, c, [&](const TPortalFile& f) {
                     ++files;
                     exams += f.Master->RecordCount();
                     details += f.Detail1->RecordCount();
                   });
                 },
                 [&] { counts = BareRecords(db); });
  std::printf("Result records, classes 1A to 6Z, semester 1: %d files, %d exams, %d results; plain: %d exams, %d results from "
              "%lld mark rows\n",
              files, exams, details, counts.Exams, counts.Results, static_cast<long long>(counts.Lines));
  dm.CloseDataSets();
  db.Disconnect();
  SysMem = nullptr;
  return 0;
}
