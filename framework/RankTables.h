#pragma once
// The ranking tables (StuTsRnk1..6 for the tests, StuRank1..3 for the periods) read once: each
// student's mark and class and standard positions, the rows of each class and standard, and the marks of
// the first- and last-ranked student of each class and standard.
#include <QHash>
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
  void Load(DbConnection& db, const QString& table);
  TPosition Of(const QString& stuId) const { return Positions.value(stuId); }
};

struct TResultRanks {
  std::array<TRankTable, 6> Tests;    // StuTsRnk1..6
  std::array<TRankTable, 3> Periods;  // StuRank1..3
  static TResultRanks Load(DbConnection& db);
};
