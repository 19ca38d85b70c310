/*
 * Computes the ranking of students for a year and stores it in one table per period: the
 * semesters, the year and the single tests. Run reads students, settings, closed periods, class
 * percentages, omissions and marks, builds the rows in memory with TRankRowBuilder, lets
 * AssignPositions number them, and then replaces the stored rows, subject statistics and grades in
 * a single transaction. The other methods open, filter and close the same tables for editing and
 * check positions typed by hand. Table index t is shared throughout: the open flags, omissions,
 * rows, table names and group columns must all follow the same order.
 */
#include "kdRnkDm.h"

#include <QHash>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <cmath>
#include <memory>

#include "framework/ProcessRun.h"
#include "framework/kvStdFuc.h"
#include "framework/StdSettings.h"
#include "framework/YearMarks.h"
#include "framework/kvMainDm.h"
#include "framework/kvStdStat.h"
#include "marks/RankPositions.h"
#include "platform/data/Dataset.h"
#include "platform/db/Connection.h"

namespace {
// The parameter is the standard followed by a percent sign, so "3%" finds the students of 3A, 3B
// and so on. Run uses the same condition to select students and to delete their old rows, which
// keeps the two in step.
const QString kStudentsWhere = QStringLiteral("QDate IS NULL AND GYear=0 AND Class LIKE ?");

// A row without a position is stored as a typed null, which stays distinct from position 0.
QVariant PositionValue(const std::optional<int>& p) { return p ? QVariant(*p) : QVariant(QMetaType(QMetaType::Int)); }

// Index 0 reads as Semester 1. Tests are counted from kRankFirstTest, so the table at that index
// reads as Test 1.
QString PeriodLabel(int table) {
  if (table == 2) return QStringLiteral("Updating for Yearly Result");
  if (table < kRankFirstTest) return QStringLiteral("Updating for Semester %1 Result").arg(table + 1);
  return QStringLiteral("Updating for Test %1 Result").arg(table - kRankFirstTest + 1);
}
}  // namespace

TdmRank::TdmRank(TdmMain& main, QObject* owner) : TDataModule(main.db, owner), main_(main) {
  for (int t = 0; t < kRankTables; ++t) {
    const QString name = RankTableName(t);
    SqlTable* table = MakeTable(QStringLiteral("tbl%1").arg(name), name, QStringLiteral("CLASS;SEQNO"));
    // Both names are looked up in sqlStu by student code, which is why OpenRankTables opens that
    // dataset before the rank tables.
    table->AddLookupField(QStringLiteral("StuName"), FieldType::String, 70, QStringLiteral("STUID"), main_.sqlStu,
                          QStringLiteral("CODE"), QStringLiteral("NAME"));
    table->AddLookupField(QStringLiteral("StuCName"), FieldType::String, 12, QStringLiteral("STUID"), main_.sqlStu,
                          QStringLiteral("CODE"), QStringLiteral("CNAME"));
    table->FieldByName(QStringLiteral("MARK")).DisplayFormat = QStringLiteral("0.000");
    for (const char* f : {"CLSRANK", "STDRANK"}) table->FieldByName(QLatin1String(f)).OnValidate = &TdmRank::ValidatePosition;
    tblRank[std::size_t(t)] = table;
    dsRank[std::size_t(t)] = new DataSource(table, this);
  }
}

TdmRank::~TdmRank() = default;

// The callback is optional; without one the run simply goes unreported.
void TdmRank::Progress(int percent, const QString& text) const {
  if (OnProgress) OnProgress(percent, text);
}

// Null passes and clears the position. Otherwise whole numbers from 0 to 32767, the largest signed
// 16-bit value, are accepted: 2.5 fails because its floor is 2, and -1 and 40000 fail on the
// limits.
void TdmRank::ValidatePosition(Field& f) {
  const QVariant v = f.Value();
  if (v.isNull()) return;
  bool ok = false;
  const double d = v.toDouble(&ok);
  if (!ok || d < 0 || d != std::floor(d) || d > 32767)
    throw EQuorvelError(QStringLiteral("Position Must Be A Whole Number Of 0 Or More !"));
}

void TdmRank::OpenRankTables() {
  main_.OpenOrRefresh({main_.sqlStu, main_.tblClass});
  for (SqlTable* t : tblRank) {
    // A table that is already open may still carry the filter of an earlier class, so the filter
    // is switched off in either case.
    t->SetFiltered(false);
    if (!t->Active()) t->Open();
  }
}

// An empty class shows the whole table. The checked at() throws on a table index out of range
// instead of reading past the array.
void TdmRank::FilterRankTable(int table, const QString& cls) {
  SqlTable* t = tblRank.at(std::size_t(table));
  if (cls.isEmpty()) {
    t->SetFiltered(false);
    t->SetFilter({});
  } else {
    // Quotes in the class code are doubled to keep the filter text well formed: O'B becomes
    // CLASS='O''B'.
    t->SetFilter(QStringLiteral("CLASS='%1'").arg(QString(cls).replace(u'\'', QStringLiteral("''"))));
    t->SetFiltered(true);
  }
  t->Refresh();
  t->First();
}

void TdmRank::CloseRankTables() {
  for (SqlTable* t : tblRank) {
    t->SetFiltered(false);
    t->SetFilter({});
    t->Close();
  }
}

QString TdmRank::CompletionMessage(const TRunResult& result) {
  QString text = QStringLiteral("Ranking Process Completed.");
  if (!result.Skipped.isEmpty())
    text += QStringLiteral("\n\nNot ranked, no Result Default: Standard ") + result.Skipped.join(QStringLiteral(", "));
  return text;
}

// Everything up to the transaction only reads the database and works in memory, so an early return
// or an exception there leaves the stored ranking untouched.
TdmRank::TRunResult TdmRank::Run(int year, const QString& standardText) {
  RequireProcessRight(Db(), main_.Session, QStringLiteral("frmRank"));
  // Stays in scope until Run returns or throws, and so spans the reading as well as the storing.
  const TProcessRun running(Db(), main_.Session, QStringLiteral("The Ranking Process"));
  const QString standard = standardText.trimmed();
  // The length is tested first, so the first character of an empty text is never read. "12" and
  // "7" are both refused.
  if (standard.size() != 1 || standard[0] < u'0' || standard[0] > u'6')
    throw EQuorvelError(QStringLiteral("Invalid Standard !"));
  const bool all = standard == u"0";
  DbConnection& db = Db();
  TRunResult result;

  // The students, in class and seat order.
  Progress(0, QStringLiteral("Preparing......"));
  std::vector<TRankStudent> students;
  {
    QSqlQuery q = all ? db.Execute(QStringLiteral("SELECT Class, SeqNo, Code FROM Student WHERE QDate IS NULL AND GYear=0 "
                                                  "AND Class >= '1A' AND Class <= '6Z' ORDER BY Class, SeqNo"))
                      : db.Execute(QStringLiteral("SELECT Class, SeqNo, Code FROM Student WHERE ") + kStudentsWhere +
                                       QStringLiteral(" ORDER BY Class, SeqNo"),
                                   {standard + u'%'});
    while (q.next()) students.push_back({q.value(0).toString(), q.value(1).toInt(), q.value(2).toString()});
  }
  // Set before the early return, so the caller receives the count even when it is 0.
  result.Students = int(students.size());
  if (students.empty()) return result;

  // Each standard its own settings; one without ResultDef is left as it was.
  QMap<QString, TStandardSettings> settings;
  if (all)
    settings = TStandardSettings::LoadAll(db);
  else
    settings.insert(standard, TStandardSettings::Load(db, standard));
  // Needed to report a standard as skipped only when it has students who miss out on a ranking.
  QSet<QString> withStudents;
  for (const TRankStudent& s : students) withStudents.insert(s.Standard());
  QSet<QString> prioStandards;
  for (auto it = settings.cbegin(); it != settings.cend(); ++it) {
    // Settings stored under any key other than a single character from 1 to 6 are ignored.
    if (it.key().size() != 1 || it.key() < u"1" || it.key() > u"6") continue;
    if (it->HasResultDef) {
      result.Ranked << it.key();
      if (it->PrioSubj == 1) prioStandards.insert(it.key());
    } else if (withStudents.contains(it.key())) {
      result.Skipped << it.key();
    }
  }
  // With nothing to rank, the run ends before any old row is deleted.
  if (result.Ranked.isEmpty()) return result;

  // What the rows are built from.
  Progress(0, QStringLiteral("Opening......"));
  TRankClosed closed;
  {
    QSqlQuery q = db.Execute(
        QStringLiteral("SELECT CloseSm1, CloseTs1, CloseTs2, CloseTs3, CloseTs4, CloseTs5, CloseTs6 FROM SysConfig"));
    // Column 0 is the semester flag, so test t is read from column t + 1. Without a configuration
    // row, closed keeps its initial state.
    if (q.next()) {
      closed.Sm1 = q.value(0).toInt() == 1;
      for (int t = 0; t < 6; ++t) closed.Ts[std::size_t(t)] = q.value(t + 1).toInt() == 1;
    }
  }
  QHash<QString, int> percents;
  {
    // Only percentages other than 0 are loaded, so a class and subject missing from the hash has
    // none set.
    QSqlQuery q = db.Execute(QStringLiteral("SELECT Code, Subject, Percent FROM ClassD WHERE Percent <> 0"));
    while (q.next()) percents.insert(TRankRowBuilder::ClassSubjectKey(q.value(0).toString(), q.value(1).toString()), q.value(2).toInt());
  }
  std::array<QSet<QString>, kRankTables> omitted;
  {
    // Column 0 is the student and the flags follow in table order, so table t reads column t + 1:
    // table 0 takes SmesNo1. Changing the order of these columns would omit students from the
    // wrong period.
    QSqlQuery q = db.Execute(QStringLiteral("SELECT StuID, SmesNo1, SmesNo2, SmesNo3, TestNo1, TestNo2, TestNo3, TestNo4, "
                                            "TestNo5, TestNo6 FROM OmitRnk WHERE SmesYear=?"),
                             {year});
    while (q.next())
      for (int t = 0; t < kRankTables; ++t)
        if (q.value(t + 1).toInt() == 1) omitted[std::size_t(t)].insert(q.value(0).toString());
  }
  Progress(0, QStringLiteral("Loading Records......"));
  const std::unique_ptr<MemDataset> marks = YearMarks(db, year, standard);

  // The rows, in memory.
  TRankRowBuilder builder(*marks, closed, std::move(percents));
  const int total = int(students.size());
  int done = 0;
  for (const TRankStudent& s : students) {
    // Counted before the skip below, so the percentage relates to all students read and not just
    // to those ranked.
    ++done;
    const auto st = settings.constFind(s.Standard());
    if (st == settings.cend() || !st->HasResultDef) continue;
    // Reports every sixteenth student to keep the display cheap: of 200 students, numbers 1, 17,
    // 33 and so on, and the last, with number 17 showing 8 percent.
    if (done % 16 == 1 || done == total)
      Progress(done * 100 / total, QStringLiteral("Class: %1, Student ID: %2").arg(s.Class, s.Code));
    builder.Add(s, *st);
  }
  // One decision per table, used for numbering, deleting and inserting alike. If a closed period
  // were deleted but not inserted, its stored ranking would be lost.
  std::array<bool, kRankTables> open{};
  for (int t = 0; t < kRankTables; ++t) {
    open[std::size_t(t)] = !closed.TableClosed(t);
    if (!open[std::size_t(t)]) continue;
    // Numbering waits until every student has been added, because a position depends on the other
    // rows. The same rows are numbered twice, within the class and within the standard.
    AssignPositions(builder.Rows[std::size_t(t)], TRankScope::Class, prioStandards, omitted[std::size_t(t)]);
    AssignPositions(builder.Rows[std::size_t(t)], TRankScope::Standard, prioStandards, omitted[std::size_t(t)]);
  }

  // Stored in one transaction.
  TransactionGuard trx(db);
  // A whole table may be emptied only when all standards were asked for and none was skipped; this
  // also removes rows of students no longer selected. If standard 4 was skipped, the others are
  // deleted one by one and the rows of 4 stay.
  const bool everything = all && result.Skipped.isEmpty();
  for (int t = 0; t < kRankTables; ++t) {
    if (!open[std::size_t(t)]) continue;
    const QString table = RankTableName(t);
    if (everything) {
      db.ExecuteNonQuery(QStringLiteral("DELETE FROM %1").arg(table));
      continue;
    }
    for (const QString& s : std::as_const(result.Ranked)) {
      db.ExecuteNonQuery(QStringLiteral("DELETE FROM %1 WHERE Standard=?").arg(table), {s});
      // A student who moved from another standard since the last run.
      db.ExecuteNonQuery(QStringLiteral("DELETE FROM %1 WHERE StuID IN (SELECT Code FROM Student WHERE %2)").arg(table, kStudentsWhere),
                         {s + u'%'});
    }
  }

  Progress(100, QStringLiteral("Updating Subject Statistics"));
  {
    QStringList sets;
    // Nine columns with four figures each give 36 placeholders, and the standard and subject make
    // 38. The values appended below must keep the order HM, LM, AM, TS.
    for (int i = 0; i < 9; ++i) {
      const QString x = StdStatColumn(TStdStat(i));
      sets << x + QStringLiteral("HM=?") << x + QStringLiteral("LM=?") << x + QStringLiteral("AM=?") << x + QStringLiteral("TS=?");
    }
    const QString sql = QStringLiteral("UPDATE StdSubj SET ") + sets.join(u',') + QStringLiteral(" WHERE Standard=? AND Subject=?");
    // Written for a subject that gathered no figures in this run, so that statistics of an earlier
    // run do not linger.
    const TSubjectStats fresh{};
    for (const QString& s : std::as_const(result.Ranked)) {
      const auto standardStats = builder.Stats.value(s);
      for (const TStdSubject& subject : settings[s].Subjects) {
        const auto found = standardStats.constFind(subject.Subject);
        const TSubjectStats& stats = found == standardStats.cend() ? fresh : *found;
        QVariantList values;
        for (const TStatFigures& f : stats) values << f.HM << f.LM << f.Average() << f.TS;
        values << s << subject.Subject;
        db.ExecutePrepared(sql, values);
      }
    }
  }
  // A column name cannot be bound as a parameter, so it is placed in the statement text while
  // grade and student are bound.
  for (const TGradeWrite& g : builder.Grades)
    db.ExecutePrepared(QStringLiteral("UPDATE Student SET %1=? WHERE Code=?").arg(g.Column), {g.Grade, g.StuID});

  for (int t = 0; t < kRankTables; ++t) {
    if (!open[std::size_t(t)]) continue;
    Progress(100, PeriodLabel(t));
    // Only the table name and its group column differ between periods; the thirteen values below
    // follow the order of this column list.
    const QString sql = QStringLiteral("INSERT INTO %1 (StuID, Standard, Class, SeqNo, %2, Mark, PrioSubj1, PrioSubj2, PrioSubj3, "
                                       "PrioSubj4, PrioSubj5, ClsRank, StdRank) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)")
                            .arg(RankTableName(t), RankGroupColumn(t));
    for (const TRankRow& r : builder.Rows[std::size_t(t)])
      db.ExecutePrepared(sql,
                   {r.StuID, r.Standard, r.Class, r.SeqNo, r.Group, r.Mark, r.Prio[0], r.Prio[1], r.Prio[2], r.Prio[3], r.Prio[4],
                    PositionValue(r.ClsRank), PositionValue(r.StdRank)});
  }
  // Nothing is kept until this line. An exception before it, such as the abort after a Cancel,
  // leaves the transaction uncommitted, and the old ranking, statistics and grades remain.
  trx.Commit();
  return result;
}
