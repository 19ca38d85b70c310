/*
 * Works out the stored results of the current students in a range of classes and writes them to
 * Marksheet in one transaction. CalculateResults checks the user's right, asks before later
 * results are cleared, loads marks, ranks, weights and growth into memory, then takes the students
 * one by one through BuildResultWrites and WriteRows. Settings and attendance are fetched inside
 * that loop, the settings once per standard. InstallCalculator offers the same calculation to
 * callers that go through the framework.
 */
#include "kdExpDm.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <map>

#include "framework/ProcessRun.h"
#include "framework/kvStdFuc.h"
#include "framework/RankTables.h"
#include "framework/StdSettings.h"
#include "framework/YearMarks.h"
#include "framework/kvCalendar.h"
#include "framework/kvMainDm.h"
#include "marks/ResultRows.h"
#include "platform/data/Dataset.h"
#include "platform/db/Connection.h"

namespace {
// On a row that already exists only the listed columns change, so its period columns keep their
// stored values. The placeholders are 3 keys, 6 marks and 6 grades, 15 in all.
const QString kTestWrite = QStringLiteral(
    "UPDATE OR INSERT INTO Marksheet (StuID, Subject, SmesYear, T1M, T2M, T3M, T4M, T5M, T6M, "
    "T1G, T2G, T3G, T4G, T5G, T6G) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
    "MATCHING (StuID, Subject, SmesYear)");
const QString kPeriodWrite = QStringLiteral(
    "UPDATE OR INSERT INTO Marksheet (StuID, Subject, SmesYear, S1M, S2M, S3M, S1G, S2G, S3G) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) MATCHING (StuID, Subject, SmesYear)");
// The column order must stay as WriteRows binds it: 3 keys, 6 test marks, 6 test grades, 3 period
// marks, 3 period grades, 21 values in all.
const QString kRowWrite = QStringLiteral(
    "UPDATE OR INSERT INTO Marksheet (StuID, Subject, SmesYear, T1M, T2M, T3M, T4M, T5M, T6M, "
    "T1G, T2G, T3G, T4G, T5G, T6G, S1M, S2M, S3M, S1G, S2G, S3G) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) MATCHING (StuID, Subject, SmesYear)");

// The current students of the range: key (OldCode else Code), class and registration date.
struct TStudentRow {
  QString Key, Class;
  QDate RegDate;
};

QList<TStudentRow> LoadStudents(DbConnection& db, const QString& fromClass, const QString& toClass) {
  QList<TStudentRow> rows;
  QSqlQuery q = db.Execute(QStringLiteral("SELECT Code, OldCode, Class, RegDate FROM Student "
                                          "WHERE Class >= ? AND Class <= ? AND QDate IS NULL ORDER BY Class, SeqNo"),
                           {fromClass, toClass});
  while (q.next()) {
    const QString oldCode = q.value(1).toString().trimmed();
    rows.append({oldCode.isEmpty() ? q.value(0).toString() : oldCode, q.value(2).toString(), q.value(3).toDate()});
  }
  return rows;
}

// Index 0 is semester 1 and index 1 semester 2; a semester without a record stays 0.
struct TGrowth {
  std::array<double, 2> Height{}, Weight{};
};

// The position i is shared with the caller, so successive lists fill successive placeholders. A
// null QString would be bound as SQL NULL, hence the swap for empty text; the blank entries of
// BuildResultWrites are null.
void BindTexts(QSqlQuery& q, int& i, const QStringList& texts) {
  for (const QString& t : texts) q.bindValue(i++, t.isNull() ? QStringLiteral("") : t);
}

// Writes one student's rows. The two column sets of a row are independent, so a row that gets
// both is written by one statement; each set's values are the last write of that set.
void WriteRows(DbConnection& db, const QString& key, int year, const QList<TResultWrite>& writes) {
  // QHash has no fixed order, so this list keeps the subjects in the order of their first write.
  QStringList order;
  // The pointers lead into the caller's list, which must stay alive and unchanged until the last
  // statement has run. Slot 0 is the test set, slot 1 the period set.
  QHash<QString, std::array<const TResultWrite*, 2>> rows;
  for (const TResultWrite& w : writes) {
    auto it = rows.find(w.Subject);
    if (it == rows.end()) {
      order.append(w.Subject);
      it = rows.insert(w.Subject, {nullptr, nullptr});
    }
    (*it)[w.Set == TResultWrite::TestColumns ? 0 : 1] = &w;
  }
  for (const QString& subject : order) {
    const auto& [test, period] = rows.value(subject);
    // "TOTAL" comes with both sets and takes kRowWrite, while "HEIGHT" has only period columns and
    // takes kPeriodWrite with its 9 values.
    const QString& sql = test && period ? kRowWrite : test ? kTestWrite : kPeriodWrite;
    QSqlQuery& q = db.Prepared(sql);
    int i = 0;
    q.bindValue(i++, key);
    q.bindValue(i++, subject);
    q.bindValue(i++, year);
    // Test values go before period values, as in the column list of kRowWrite.
    for (const TResultWrite* w : {test, period}) {
      if (!w) continue;
      BindTexts(q, i, w->Marks);
      BindTexts(q, i, w->Grades);
    }
    if (!q.exec()) db.Fail(q.lastError(), sql);
  }
}
}  // namespace

TdmExp::TdmExp(TdmMain& main, QObject* owner) : TDataModule(main.db, owner), main_(main) {}

QString TdmExp::LaterResultsQuestion(int year) {
  return QStringLiteral("The stored results of %1 hold Semester 2 or yearly values, which a Semester 1 "
                        "calculation clears. Continue ?")
      .arg(year);
}

// HADIR, HEIGHT and WEIGHT are left out because a first-semester run fills their semester 2
// columns too; counting them would bring up the question after any such run. COALESCE makes NULL
// and empty text both count as no value. A null answer means that no row matched.
bool TdmExp::HasLaterResults(const QString& fromClass, const QString& toClass, int year) {
  const QVariant found = Db().Scalar(
      QStringLiteral("SELECT FIRST 1 1 FROM Marksheet m WHERE m.SmesYear = ? "
                     "AND m.Subject NOT IN ('HADIR', 'HEIGHT', 'WEIGHT') "
                     "AND (COALESCE(m.T4M, '') <> '' OR COALESCE(m.T5M, '') <> '' OR COALESCE(m.T6M, '') <> '' "
                     "OR COALESCE(m.T4G, '') <> '' OR COALESCE(m.T5G, '') <> '' OR COALESCE(m.T6G, '') <> '' "
                     "OR COALESCE(m.S2M, '') <> '' OR COALESCE(m.S3M, '') <> '' "
                     "OR COALESCE(m.S2G, '') <> '' OR COALESCE(m.S3G, '') <> '') "
                     "AND EXISTS (SELECT 1 FROM Student s WHERE s.Class >= ? AND s.Class <= ? AND s.QDate IS NULL "
                     "AND m.StuID = CASE WHEN COALESCE(TRIM(s.OldCode), '') <> '' THEN s.OldCode ELSE s.Code END)"),
      {year, fromClass, toClass});
  return !found.isNull();
}

TResultRun TdmExp::CalculateResults(const QString& fromClass, const QString& toClass, int year, int period) {
  DbConnection& db = Db();
  // The result sheet's own right, or the year end's, which calculates the year's results.
  if (!MayRunProcess(db, main_.Session, QStringLiteral("frmYearEnd")))
    RequireProcessRight(db, main_.Session, QStringLiteral("frmResht"));
  // The object needs its name: an unnamed temporary would be destroyed at the end of this line
  // instead of at the end of the run.
  const TProcessRun running(db, main_.Session, QStringLiteral("The result calculation"));
  TResultRun run;
  const QList<TStudentRow> students = LoadStudents(db, fromClass, toClass);
  // An empty range answers with neither Declined nor Calculated set by this method.
  if (students.isEmpty()) return run;
  // The tests run from left to right, so a whole-year run does not query for later results, and
  // the user is asked only when some exist. A missing callback counts as a refusal.
  if (period != 2 && HasLaterResults(fromClass, toClass, year) && !(OnConfirm && OnConfirm(LaterResultsQuestion(year)))) {
    run.Declined = true;
    return run;
  }
  // Calling an empty std::function throws, so the callback is tested here once for all reports.
  const auto progress = [this](int percent, const QString& text) {
    if (OnProgress) OnProgress(percent, text);
  };
  progress(0, QStringLiteral("Retreive data...... (Please wait)"));

  // Everything read once, before the writing starts.
  MemDataset marks;
  LoadYearMarksOfClasses(marks, db, year, fromClass, toClass);
  const TYearMarkIndex markIndex(marks);
  // Positions are taken from the ranking tables as stored and are not worked out here, so marks
  // changed since the last ranking run do not show in them. Index 0 holds test 1 or semester 1.
  std::array<TRankTable, 6> testRanks;
  std::array<TRankTable, 3> periodRanks;
  for (int n = 0; n < 6; ++n) testRanks[std::size_t(n)].Load(db, QStringLiteral("StuTsRnk%1").arg(n + 1));
  for (int p = 0; p < 3; ++p) periodRanks[std::size_t(p)].Load(db, QStringLiteral("StuRank%1").arg(p + 1));
  // Keyed by class, then subject. A pair without a row later reads as 0, which BuildResultWrites
  // takes as no weighting.
  QHash<QString, QHash<QString, int>> classPercents;
  {
    QSqlQuery q = db.Execute(QStringLiteral("SELECT Code, Subject, Percent FROM ClassD WHERE Code >= ? AND Code <= ?"),
                             {fromClass, toClass});
    while (q.next()) classPercents[q.value(0).toString()].insert(q.value(1).toString(), q.value(2).toInt());
  }
  QHash<QString, TGrowth> growth;
  {
    QSqlQuery q = db.Execute(
        QStringLiteral("SELECT StuID, SmesNo, Height, Weight FROM StuGrowD WHERE SmesYear = ? AND SmesNo IN (1, 2)"), {year});
    QSet<QString> seen;
    while (q.next()) {
      const QString id = q.value(0).toString();
      const int s = q.value(1).toInt();
      // The semester number becomes an array index below, so anything but 1 or 2 must not pass.
      if (s < 1 || s > 2) continue;
      const QString once = id + u'|' + QString::number(s);  // the first record of a semester counts
      if (seen.contains(once)) continue;
      seen.insert(once);
      TGrowth& g = growth[id];
      g.Height[std::size_t(s - 1)] = q.value(2).toDouble();
      g.Weight[std::size_t(s - 1)] = q.value(3).toDouble();
    }
  }
  // Filled on demand: the first student of a standard loads its settings and the others reuse
  // them.
  std::map<QString, TStandardSettings> settings;
  TAttendanceCounter attendance(db);

  progress(0, QStringLiteral("Updating......"));
  // Covers all students of the run. An exception before the Commit leaves none of the new rows
  // stored.
  TransactionGuard guard(db);
  int handled = 0;
  for (const TStudentRow& row : students) {
    const QString standard = row.Class.left(1);
    auto it = settings.find(standard);
    if (it == settings.end()) it = settings.emplace(standard, TStandardSettings::Load(db, standard)).first;
    // Counted before the skip below, so students of a skipped standard still move the percentage
    // on: the 10th of 40 reports 25.
    ++handled;
    // Without result settings nothing is calculated, and the student's stored rows stay as they
    // were. The standard is named once, however many students it has.
    if (!it->second.HasResultDef) {
      if (!run.SkippedStandards.contains(standard)) run.SkippedStandards.append(standard);
      continue;
    }
    progress(int(handled * 100LL / students.size()), QStringLiteral("Student ID: ") + row.Key);

    TResultStudent s;
    s.Key = row.Key;
    s.Class = row.Class;
    const auto position = [&](const TRankTable& t) {
      const TRankTable::TPosition at = t.Of(row.Key);
      return TRankPosition{at.Cls, at.Std};
    };
    for (std::size_t n = 0; n < 6; ++n) s.TestRanks[n] = position(testRanks[n]);
    for (std::size_t p = 0; p < 3; ++p) {
      s.PeriodRanks[p] = position(periodRanks[p]);
      // The sizes count rows of the ranking table, not students on the register. They follow the
      // slash in the position text, so place 3 among 35 becomes "3/35".
      s.ClassSizes[p] = periodRanks[p].ClassSizes.value(row.Class);
      s.StandardSizes[p] = periodRanks[p].StandardSizes.value(standard);
    }
    s.ClassPercents = classPercents.value(row.Class);
    // These register figures are a fallback: BuildResultWrites prefers the days present from the
    // HADIR marks where there are any.
    s.PresentDays[0] = attendance.PresentDaysSem1(standard, row.Key, s.SchoolDays[0], row.RegDate, row.Class);
    s.PresentDays[1] = attendance.PresentDaysSem2(standard, row.Key, s.SchoolDays[1], row.RegDate, row.Class);
    // A semester without dates leaves its own attendance figure and that of the year blank.
    s.Dated = {attendance.SemesterDated(1), attendance.SemesterDated(2)};
    const TGrowth g = growth.value(row.Key);
    s.Height = g.Height;
    s.Weight = g.Weight;

    // The temporary list lives until WriteRows returns, which keeps the pointers held there valid.
    WriteRows(db, row.Key, year, BuildResultWrites(it->second, markIndex, s, period));
    ++run.Students;
  }
  guard.Commit();
  // Set only once the commit is through. It is also true when every standard was skipped, so
  // Students tells whether anyone was calculated.
  run.Calculated = true;
  return run;
}

void TdmExp::InstallCalculator() {
  SetResultCalculator([](TdmMain& main, const QString& fromClass, const QString& toClass, int year, int period,
                         const TProgressFn& progress) {
    // A new module serves each call. OnConfirm stays unset, so a first-semester run that meets
    // later results comes back with Declined set and writes nothing.
    TdmExp dm(main);
    dm.OnProgress = progress;
    return dm.CalculateResults(fromClass, toClass, year, period);
  });
}
