/*
 * Reads the students into memory grouped by standard, loads the class plan for the standard each
 * group moves to, and lets PlaceNextYearClasses choose a class for each student. Rights and
 * arguments are checked before the transaction opens. The order of the rows read carries meaning:
 * grouping relies on it, and the results are matched to the students by position.
 */
#include "kdPromDm.h"

#include <QList>
#include <QSqlQuery>

#include "framework/kvStdFuc.h"
#include "framework/kvMainDm.h"
#include "platform/db/Connection.h"
#include "records/ClassPlacement.h"

namespace {
// Consecutive students of one standard. The order in Students is the order handed to the
// placement.
struct TStandardRun {
  QString Standard;
  QList<TPlaceStudent> Students;
};

// The students of the run grouped by standard, in the order read.
QList<TStandardRun> ReadStudents(DbConnection& db, bool direct, const QString& standard) {
  // "0" drops both the standard condition and its bound value; the two choices must stay in step,
  // or the placeholder count no longer matches.
  const bool all = standard == u"0";
  QString sql;
  // Direct takes the standard from the first character of the class, so "3B" belongs to "3". The
  // other methods take it from StuRank3, and the join leaves out students without a ranking row.
  // Rows with no rank come last, and the ID settles equal ranks.
  if (direct)
    sql = QStringLiteral("SELECT Code, Class, Sex, SUBSTRING(Class FROM 1 FOR 1) FROM Student "
                         "WHERE QDate IS NULL AND GYear=0") +
          (all ? QString() : QStringLiteral(" AND Class STARTING WITH ?")) + QStringLiteral(" ORDER BY Class, SeqNo, Code");
  else
    // The ranked students still at school, best first; their class is the one they sit in now.
    sql = QStringLiteral("SELECT r.StuID, s.Class, s.Sex, r.Standard FROM StuRank3 r JOIN Student s ON s.Code=r.StuID "
                         "WHERE s.QDate IS NULL AND s.GYear=0") +
          (all ? QString() : QStringLiteral(" AND r.Standard=?")) +
          QStringLiteral(" ORDER BY r.Standard, r.StdRank NULLS LAST, r.StuID");
  QList<TStandardRun> runs;
  QSqlQuery q = db.Execute(sql, all ? QVariantList{} : QVariantList{standard});
  while (q.next()) {
    const QString std = q.value(3).toString().trimmed();
    // A group starts whenever the standard changes: 1, 1, 2 gives two groups. Both queries
    // therefore sort so that a standard's rows stand together; otherwise it would be split and
    // each part placed against the full plan.
    if (runs.isEmpty() || runs.last().Standard != std) runs.append({std, {}});
    runs.last().Students.append({q.value(0).toString().trimmed(), q.value(1).toString().trimmed(), q.value(2).toString()});
  }
  return runs;
}

QList<TNewClassRow> ReadPlan(DbConnection& db, const QString& standard) {
  QList<TNewClassRow> rows;
  QSqlQuery q = db.Execute(
      QStringLiteral("SELECT Code, TotStu, Status, ClassPos FROM NewClass WHERE ClassStd=? ORDER BY ClassPos, Code"),
      {standard});
  while (q.next()) rows.append({q.value(0).toString().trimmed(), q.value(1).toInt(), q.value(2).toString(), q.value(3).toInt()});
  return rows;
}
}  // namespace

TdmNewClass::TdmNewClass(TdmMain& main, QObject* owner) : TDataModule(main.db, owner), main_(main) {}

TdmNewClass::~TdmNewClass() = default;

void TdmNewClass::Progress(int percent, const QString& text) const {
  // The callback is optional, and calling an empty std::function would throw.
  if (OnProgress) OnProgress(percent, text);
}

int TdmNewClass::GenerateNewClass(const QString& promotionType, const QString& standardText) {
  RequireProcessRight(Db(), main_.Session, QStringLiteral("frmNewClass"));
  const std::optional<TPromotionType> type = PromotionTypeOfCode(promotionType.trimmed().toUpper());
  if (!type) throw EQuorvelError(QStringLiteral("Invalid Promotion Type !"));
  const QString standard = standardText.trimmed();
  // Exactly one digit from 0 to 6 passes. This also keeps an empty prefix away from STARTING WITH,
  // which would match every class.
  if (standard.size() != 1 || standard[0] < u'0' || standard[0] > u'6')
    throw EQuorvelError(QStringLiteral("Invalid Standard !"));
  DbConnection& db = Db();

  TransactionGuard guard(db);
  Progress(0, QStringLiteral("Preparing......"));
  // Clearing comes first because students who get no class are skipped in the loop below and would
  // otherwise keep an earlier value.
  if (standard == u"0")
    db.ExecuteNonQuery(QStringLiteral("UPDATE Student SET NewClass='' WHERE GYear=0"));
  else
    db.ExecuteNonQuery(QStringLiteral("UPDATE Student SET NewClass='' WHERE GYear=0 AND Class STARTING WITH ?"), {standard});

  Progress(0, QStringLiteral("Promoting......"));
  const QList<TStandardRun> runs = ReadStudents(db, *type == TPromotionType::Direct, standard);
  int total = 0;
  for (const TStandardRun& r : runs) total += int(r.Students.size());
  int done = 0, placed = 0;
  for (const TStandardRun& run : runs) {
    const QString next = NextStandard(run.Standard);
    const QList<TNewClassRow> plan = next.isEmpty() ? QList<TNewClassRow>{} : ReadPlan(db, next);
    // The result must hold one entry per student in the same order, since the loop below indexes
    // both lists with i.
    const QStringList classes = PlaceNextYearClasses(*type, run.Standard, run.Students, plan, StudentsPerClass);
    for (int i = 0; i < run.Students.size(); ++i) {
      const TPlaceStudent& s = run.Students[i];
      // Skipped students count as progress too: the 40th of 160 reports 25, and the last one 100.
      Progress(total > 0 ? ++done * 100 / total : 100, QStringLiteral("Class: %1, Student ID: %2").arg(s.Class, s.Code));
      if (classes[i].isEmpty()) continue;
      db.ExecuteNonQuery(QStringLiteral("UPDATE Student SET NewClass=? WHERE Code=?"), {classes[i], s.Code});
      ++placed;
    }
  }
  guard.Commit();
  return placed;
}
