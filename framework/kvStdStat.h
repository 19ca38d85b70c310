#pragma once
// Standard-subject statistics: while the ranking walks through a standard's students it keeps,
// per standard and subject, the highest, lowest and average mark of each test, each semester and
// the year in table StdSubj. Each call is one conditional UPDATE, so no row is read.
#include <QString>

class DbConnection;

// The nine statistic columns of StdSubj: <X>HM highest, <X>LM lowest, <X>AM sum then average,
// <X>TS number of marks.
enum class TStdStat { Test1, Test2, Test3, Test4, Test5, Test6, Smes1, Smes2, Yeary };
QString StdStatColumn(TStdStat stat);  // "Test1" .. "Yeary"
// The column of test n (1..6).
TStdStat StdStatOfTest(int testNo);

// Raises <X>HM to the mark when it is higher.
void UpdateStdSubjHM(DbConnection& db, TStdStat stat, const QString& standard, const QString& subject, double mark);
// Lowers <X>LM to the mark when it is lower.
void UpdateStdSubjLM(DbConnection& db, TStdStat stat, const QString& standard, const QString& subject, double mark);
// Adds the mark to <X>AM and one to <X>TS.
void AddStdSubjAM(DbConnection& db, TStdStat stat, const QString& standard, const QString& subject, double mark);
// Starts a cycle: HM 0, LM 100, AM 0, TS 0 for every column of the standard ("0": every standard).
void ResetStdSubjStats(DbConnection& db, const QString& standard);
// Turns the sums into averages where a mark was counted; standard "0" means every standard.
void FinishStdSubjAverages(DbConnection& db, const QString& standard);
