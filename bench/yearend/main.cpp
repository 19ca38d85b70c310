// bench_yearend <students> [folder]
//
// The year end of a generated school of <students> students (bench/SchoolGen.h), in two parts
// timed apart, since the archive copy is the engine's own backup and restore:
//  - year-end-archive: the program's archive copy (CopyOpenDatabase: the engine's backup, its
//    restore under a name of its own, the restored tables' rows counted against the backup's,
//    the rename) against the plain code of the copy: the engine's backup and restore services
//    called straight.
//  - year-end: TdmYearEnd::ProcessYearEnd (without the result calculation), less the time of its
//    archive copy (from its progress at the copy's start to its progress at the copy's end),
//    against the plain code of the rest: in one transaction the reads each step needs, one
//    prepared statement per kind of row written (the history and co-curriculum lines, the
//    promotions and leavings, the new seats) and the same mentor update and purge.
// Each round of year-end starts from a fresh copy of the school file, made outside the timing.
// Prints the RESULT lines of both paths. Given a folder, the school is created there and left.
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSqlQuery>

#include "bench/SchoolGen.h"
#include "framework/SeatNumbers.h"
#include "platform/db/FbClient.h"
#include "records/kdYearEndDm.h"
#include "shell/DbBackup.h"

namespace {

QString Text(const QVariant& v) { return v.toString().trimmed(); }

// Rows of a statement of the plain code, every column read.
std::vector<std::vector<QVariant>> Rows(DbConnection& db, const QString& sql, const QVariantList& values = {}) {
  QSqlQuery& q = bench::Run(db, sql, values);
  std::vector<std::vector<QVariant>> rows;
  const int n = q.record().count();
  while (q.next()) {
    std::vector<QVariant> r(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) r[size_t(i)] = q.value(i);
    rows.push_back(std::move(r));
  }
  q.finish();
  return rows;
}

void Exec(DbConnection& db, const QString& sql, const QVariantList& values = {}) { bench::Run(db, sql, values).finish(); }

const char* const kPurged[] = {"StuNew",   "MarkSh",    "MarkShD",   "Absent",    "AbsentD",   "StuCome",  "StuComeD",
                               "StuGrow",  "StuGrowD",  "StuFee",    "StuFeeD",   "StuRank1",  "StuRank2", "StuRank3",
                               "StuTsRnk1", "StuTsRnk2", "StuTsRnk3", "StuTsRnk4", "StuTsRnk5", "StuTsRnk6", "OmitRnk",
                               "Holiday",  "ReadNm",    "ReadBk"};
const char* const kPurged2[] = {"HeadCnt", "HeadCntD", "MarkCc", "MarkCcD", "ExAbs", "ExAbsD", "StuSegk", "StuSegkD",
                                "TrxLog",  "MarkLog"};

// The archive copy, written straight: the engine's backup of the open database into a file, and
// its restore into the archive.
void PlainArchive(DbConnection& db, const QString& archive) {
  const QString backup = archive + QStringLiteral(".fbk");
  const QString password = db.Database().password();
  FbClient::Backup({}, db.UserName(), password, db.Target().path, backup);
  FbClient::Restore({}, db.UserName(), password, backup, archive, false);
  QFile::remove(backup);
}

// The rest of the year end, written straight.
void PlainYearEnd(DbConnection& db, int year, const QDate& endDate) {
  TransactionGuard trx(db);
  // The co-curriculum marks of the year's classes (every mark part from the sheet rows).
  QHash<QString, std::pair<QString, double>> cc;  // by student: class, mark
  for (const auto& r : Rows(db, QStringLiteral("SELECT s.Code, s.Class, s.ExBonus, c.MarkHd, c.MarkLb, c.MarkCp, c.MarkJw, "
                                               "c.MarkKm, c.MarkKd FROM Student s LEFT JOIN MarkCcD c ON s.Code=c.StuID "
                                               "WHERE s.GYear=0 AND s.QDate IS NULL ORDER BY s.Class, s.SeqNo, s.Code")))
    cc.insert(Text(r[0]), {Text(r[1]), r[2].toDouble() + r[3].toDouble() + r[4].toDouble() + r[5].toDouble() +
                                            r[6].toDouble() + r[7].toDouble() + r[8].toDouble()});
  // The history of the year and the promotion.
  QHash<QString, QString> formTeachers;
  for (const auto& r : Rows(db, QStringLiteral("SELECT Code, FormTch FROM Class"))) formTeachers.insert(Text(r[0]), Text(r[1]));
  std::array<QHash<QString, std::array<QVariant, 3>>, 9> ranks;
  for (int t = 0; t < 9; ++t)
    for (const auto& r : Rows(db, QStringLiteral("SELECT StuID, Mark, ClsRank, StdRank FROM %1")
                                      .arg(t < 6 ? QStringLiteral("StuTsRnk%1").arg(t + 1) : QStringLiteral("StuRank%1").arg(t - 5))))
      ranks[size_t(t)].insert(Text(r[0]), {r[1], r[2], r[3]});
  QSet<QString> written, classes;
  for (const auto& r : Rows(db, QStringLiteral("SELECT StuID FROM StuHisM WHERE SmesYear=?"), {year})) written.insert(Text(r[0]));
  for (auto it = formTeachers.cbegin(); it != formTeachers.cend(); ++it) classes.insert(it.key());
  QStringList columns{QStringLiteral("StuID"), QStringLiteral("SmesYear"), QStringLiteral("Class"), QStringLiteral("SeqNo"),
                      QStringLiteral("FormTch")};
  for (int t = 1; t <= 6; ++t) columns << QStringLiteral("Mark%1").arg(t) << QStringLiteral("CRankT%1").arg(t) << QStringLiteral("SRankT%1").arg(t);
  for (int s = 1; s <= 3; ++s) columns << QStringLiteral("MarkS%1").arg(s) << QStringLiteral("CRankS%1").arg(s) << QStringLiteral("SRankS%1").arg(s);
  const QString insert = QStringLiteral("INSERT INTO StuHisM (%1) VALUES (%2)")
                             .arg(columns.join(u','), QStringList(columns.size(), QStringLiteral("?")).join(u','));
  for (const auto& r : Rows(db, QStringLiteral("SELECT Class, SeqNo, Code, QDate, NewClass FROM Student WHERE GYear=0 "
                                               "ORDER BY Class, SeqNo, Code"))) {
    const QString cls = Text(r[0]), code = Text(r[2]), newClass = Text(r[4]);
    if (!written.contains(code)) {
      QVariantList values{code, year, cls, r[1], formTeachers.value(cls)};
      for (const auto& table : ranks) {
        const auto p = table.value(code, {0.0, 0, 0});
        values << p[0] << p[1] << p[2];
      }
      Exec(db, insert, values);
      written.insert(code);
    }
    if (r[3].isNull() && cls.left(1) != u"6") {
      const QString target = newClass.isEmpty() ? QString::number(cls.left(1).toInt() + 1) + cls.mid(1) : newClass;
      Exec(db, QStringLiteral("UPDATE Student SET Class=? WHERE Code=?"), {target, code});
      if (!classes.contains(target)) {
        Exec(db, QStringLiteral("INSERT INTO Class (Code, ClassStd) VALUES (?, ?)"), {target, target.left(1)});
        classes.insert(target);
      }
    } else if (!r[3].isNull()) {
      Exec(db, QStringLiteral("UPDATE Student SET GYear=? WHERE Code=?"), {year, code});
    } else {
      Exec(db, QStringLiteral("UPDATE Student SET GYear=?, QDate=? WHERE Code=?"), {year, endDate, code});
    }
  }
  // The reading, books, partners and fitness records (none in this school) and the intake.
  for (const char* sql : {"SELECT Class, StuID, YyMmW, R1_10, G1 FROM ReadNm", "SELECT Standard, CntPage, PageTot FROM NilamDef",
                          "SELECT Class, StuID, YyMmW, Mal_Bk FROM ReadBk", "SELECT Code, Marks FROM Activity",
                          "SELECT Class, StuID, Doc_Date, Activity FROM ReadRk", "SELECT Class, StuID, SmesYear, NTB FROM StuSegkD",
                          "SELECT Code, Class FROM StuNew"})
    Rows(db, QLatin1String(sql));
  // The co-curriculum history.
  QSet<QString> ccWritten;
  for (const auto& r : Rows(db, QStringLiteral("SELECT StuID FROM MarkCcH WHERE CcYear=?"), {year})) ccWritten.insert(Text(r[0]));
  for (auto it = cc.cbegin(); it != cc.cend(); ++it)
    if (!ccWritten.contains(it.key()))
      Exec(db, QStringLiteral("INSERT INTO MarkCcH (StuID, CcYear, Class, Marks) VALUES (?, ?, ?, ?)"),
           {it.key(), year, it->first, it->second});
  // The new seats of standards 2 to 6.
  for (const auto& s : Rows(db, QStringLiteral("SELECT Standard, ByGender, MainOrder FROM ResultDef ORDER BY Standard"))) {
    const QString standard = Text(s[0]);
    if (standard == u"1" || standard.isEmpty()) continue;
    Exec(db, QStringLiteral("UPDATE Student SET SeqNo = 0 WHERE Class STARTING WITH ?"), {standard});
    const QString order = SeatOrderClause(s[1].toInt(), s[2].toInt());
    for (const auto& c : Rows(db, QStringLiteral("SELECT Code FROM Class WHERE ClassStd = ? AND COALESCE(Closed, 0) = 0 "
                                                 "ORDER BY ClassPos"),
                              {standard})) {
      int seq = 0;
      for (const auto& st : Rows(db, QStringLiteral("SELECT Code FROM Student WHERE QDate is null and GYear=0 AND Class = ?") + order,
                                 {c[0]}))
        Exec(db, QStringLiteral("UPDATE Student SET SeqNo = ? WHERE Code = ?"), {++seq, st[0]});
    }
  }
  Exec(db, QStringLiteral("UPDATE Mentor m SET Class=COALESCE((SELECT s.Class FROM Student s WHERE s.Code=m.StuID AND s.GYear=0), '')"));
  // The purge.
  Exec(db, QStringLiteral("DELETE FROM Student d WHERE d.GYear<>0 AND d.GYear<=? AND d.Code LIKE '%T' AND d.OldCode<>'' "
                          "AND d.OldCode<>d.Code AND EXISTS (SELECT 1 FROM Student o WHERE o.Code=d.OldCode)"),
       {year});
  for (const char* t : kPurged) Exec(db, QStringLiteral("DELETE FROM ") + QLatin1String(t));
  Exec(db, QStringLiteral("DELETE FROM Mentor m WHERE NOT EXISTS (SELECT 1 FROM Student s WHERE s.Code=m.StuID AND s.GYear=0)"));
  Exec(db, QStringLiteral("DELETE FROM ReadRk"));
  Exec(db, QStringLiteral("DELETE FROM ReadBkH WHERE RdYear<=?"), {year - 6});
  for (const char* t : kPurged2) Exec(db, QStringLiteral("DELETE FROM ") + QLatin1String(t));
  Exec(db, QStringLiteral("UPDATE Class SET Monitor='', Monitor2=''"));
  Exec(db, QStringLiteral("UPDATE Student SET NewClass='', ExRem1='', ExRem1UD='', ExRem='', ExRemUD='', CcRem='', ExRemM='' "
                          "WHERE GYear=0"));
  Exec(db, QStringLiteral("UPDATE SysConfig SET StDate1=NULL, EnDate1=NULL, StDate2=NULL, EnDate2=NULL, StDateNY=NULL, "
                          "CloseSm1=0, CloseTs1=0, CloseTs2=0, CloseTs3=0, CloseTs4=0, CloseTs5=0, CloseTs6=0"));
  Exec(db, QStringLiteral("UPDATE TestFile SET Closed=0"));
  trx.Commit();
}

}  // namespace

int main(int argc, char** argv) {
  if (const int rc = bench::RunGrowth(argc, argv); rc >= 0) return rc;
  bench::TBenchSchool school(argc, argv);
  if (!school.Make(QStringLiteral("yearend.fdb"))) return 1;
  const QString base = school.Db().Target().path;
  const QString folder = QFileInfo(base).absolutePath();
  school.Close();
  // A fresh copy of the school for a round, connected; its archive copy and itself removed after.
  int round = 0;
  auto fresh = [&]() -> QString {
    const QString file = folder + QStringLiteral("/round%1.fdb").arg(++round);
    QFile::remove(file);
    if (!QFile::copy(base, file) || !school.Open(file)) {
      std::fprintf(stderr, "no copy of the school for round %d\n", round);
      std::exit(1);
    }
    return file;
  };
  auto done = [&](const QString& file) {
    school.Close();
    for (const QString& f : QDir(folder).entryList({QStringLiteral("round*")}, QDir::Files)) QFile::remove(folder + u'/' + f);
    (void)file;
  };
  const int year = bench::kEnDate2.year();
  // The archive copy, of one copy of the school: each round's copy removed after it.
  {
    const QString file = fresh();
    int copy = 0;
    bench::CompareRounds(
        "year-end-archive", school.Students, 5,
        [&] {
          const QString archive = folder + QStringLiteral("/archive%1.fdb").arg(++copy);
          const double ms = bench::TimeMs([&] { CopyOpenDatabase(school.Db(), archive); });
          QFile::remove(archive);
          return ms;
        },
        [&] {
          const QString archive = folder + QStringLiteral("/archive%1.fdb").arg(++copy);
          const double ms = bench::TimeMs([&] { PlainArchive(school.Db(), archive); });
          QFile::remove(archive);
          return ms;
        });
    done(file);
  }
  bench::CompareRounds(
      "year-end", school.Students, 5,
      [&] {
        const QString file = fresh();
        TdmYearEnd ye(*school.Main);
        ye.LockFolder.clear();
        // The archive copy's time, from its progress at 0 to its progress at 100.
        QElapsedTimer archive;
        double archiveMs = 0;
        ye.OnProgress = [&](int percent, const QString& text) {
          if (!text.startsWith(QStringLiteral("Archive copy"))) return;
          if (percent == 0) archive.start();
          else if (archive.isValid()) archiveMs = double(archive.nsecsElapsed()) / 1e6;
        };
        const double ms = bench::TimeMs([&] { ye.ProcessYearEnd(false); });
        if (archiveMs <= 0) std::fprintf(stderr, "the archive copy's end was not seen\n");
        done(file);
        return ms - archiveMs;
      },
      [&] {
        const QString file = fresh();
        const double ms = bench::TimeMs([&] { PlainYearEnd(school.Db(), year, bench::kEnDate2); });
        done(file);
        return ms;
      });
  return 0;
}
