#pragma once
// The ranking tables (StuTsRnk1..6 for the tests, StuRank1..3 for the periods) read once: each
// student's mark and class and standard positions, the rows of each class and standard, and the marks of
// the first- and last-ranked student of each class and standard.
#include <QHash>
#include <QSet>
#include <QString>
#include <array>

class DbConnection;

struct TRankTable {
  struct TPosition {
    int Cls = 0, Std = 0;  // 0: no row or no position
    double Mark = 0;       // 0: no row or no mark
  };
  QHash<QString, TPosition> Positions;            // by StuID
  QHash<QString, int> ClassSizes, StandardSizes;  // rows of a class, of a standard
  QHash<QString, double> ClassFirst, ClassLast, StandardFirst, StandardLast;
  QHash<QString, QSet<QString>> RankedClasses;  // by standard: the classes with rows
  // By standard: the classes with current students (TResultRanks::Load fills it).
  QHash<QString, QSet<QString>> StudentClasses;
  void Load(DbConnection& db, const QString& table);
  TPosition Of(const QString& stuId) const { return Positions.value(stuId); }
  // Whether every class of the standard that has current students is ranked: a standard
  // position among the ranked classes alone is no position in the standard.
  bool StandardComplete(const QString& standard) const;
};

struct TResultRanks {
  std::array<TRankTable, 6> Tests;    // StuTsRnk1..6
  std::array<TRankTable, 3> Periods;  // StuRank1..3
  static TResultRanks Load(DbConnection& db);
};

// The students left out of the positions of one test (1..6) or one period (1 semester 1, 2
// semester 2, 3 the year) of a year (OmitRnk): they keep their marks and totals, have no
// position, and a list of the best placed leaves them out.
QSet<QString> RankingOmitted(DbConnection& db, int year, bool test, int number);
