/*
 * Keeps running mark statistics in StdSubj through UPDATE statements alone. A cycle has a fixed
 * order: ResetStdSubjStats sets the starting values, the HM, LM and AM updates run for the marks,
 * and FinishStdSubjAverages then divides the sums. Column names come from kColumns, while marks,
 * standards and subjects are bound.
 */
#include "kvStdStat.h"

#include <QStringList>
#include <array>

#include "platform/db/Connection.h"

namespace {
// Indexed by the value of TStdStat, so both lists must keep the same order.
constexpr std::array<const char*, 9> kColumns{"Test1", "Test2", "Test3", "Test4", "Test5", "Test6", "Smes1", "Smes2", "Yeary"};
}

QString StdStatColumn(TStdStat stat) { return QLatin1String(kColumns[std::size_t(stat)]); }

// Numbers out of range go to the nearest test: 0 gives Test1 and 9 gives Test6.
TStdStat StdStatOfTest(int testNo) { return TStdStat(std::clamp(testNo, 1, 6) - 1); }

void UpdateStdSubjHM(DbConnection& db, TStdStat stat, const QString& standard, const QString& subject, double mark) {
  const QString x = StdStatColumn(stat);
  db.ExecuteNonQuery(QStringLiteral("UPDATE StdSubj SET %1HM=? WHERE Standard=? AND Subject=? AND %1HM<?").arg(x),
                     {mark, standard, subject, mark});
}

void UpdateStdSubjLM(DbConnection& db, TStdStat stat, const QString& standard, const QString& subject, double mark) {
  const QString x = StdStatColumn(stat);
  db.ExecuteNonQuery(QStringLiteral("UPDATE StdSubj SET %1LM=? WHERE Standard=? AND Subject=? AND %1LM>?").arg(x),
                     {mark, standard, subject, mark});
}

void AddStdSubjAM(DbConnection& db, TStdStat stat, const QString& standard, const QString& subject, double mark) {
  const QString x = StdStatColumn(stat);
  db.ExecuteNonQuery(QStringLiteral("UPDATE StdSubj SET %1AM=%1AM+?, %1TS=%1TS+1 WHERE Standard=? AND Subject=?").arg(x),
                     {mark, standard, subject});
}

void ResetStdSubjStats(DbConnection& db, const QString& standard) {
  QStringList sets;
  for (const char* c : kColumns) {
    const QString x = QLatin1String(c);
    // LM starts at 100 so that the first lower mark replaces it.
    sets << x + QStringLiteral("HM=0") << x + QStringLiteral("LM=100") << x + QStringLiteral("AM=0") << x + QStringLiteral("TS=0");
  }
  QString sql = QStringLiteral("UPDATE StdSubj SET ") + sets.join(QStringLiteral(", "));
  if (standard == u"0")
    db.ExecuteNonQuery(sql);
  else
    db.ExecuteNonQuery(sql + QStringLiteral(" WHERE Standard=?"), {standard});
}

void FinishStdSubjAverages(DbConnection& db, const QString& standard) {
  for (const char* c : kColumns) {
    const QString x = QLatin1String(c);
    // Marks 60 and 80 leave AM 140 and TS 2, which gives 70. Run this once per cycle, as a second
    // run would divide the 70 by 2 again. The TS test also avoids a division by zero.
    QString sql = QStringLiteral("UPDATE StdSubj SET %1AM=%1AM/%1TS WHERE %1TS>0").arg(x);
    if (standard == u"0")
      db.ExecuteNonQuery(sql);
    else
      db.ExecuteNonQuery(sql + QStringLiteral(" AND Standard=?"), {standard});
  }
}
