#pragma once
// The rows of a ranking run, built without the database: for each student, one row per period
// (semester 1, semester 2, the year) and per test (1 to 6) in which at least one subject gave a
// figure, each with its group letter, overall mark and the five priority-subject marks; with them
// the per-subject statistics of the run (highest, lowest, sum and count of the marks of every
// test, semester and the year) and the year grades of MA01 and MA04 in standards 4 to 6.
//
// The builder reads the year's marks (YearMarks: StuID;Subject;TestNo), the settings snapshot of
// the student's standard, the class-subject weights (ClassD.Percent) and the closed periods of
// the school. It writes nothing; the ranking data module stores what it built.
#include <QHash>
#include <QMap>
#include <QString>
#include <array>
#include <optional>
#include <vector>

#include "framework/YearMarks.h"
#include "framework/kvMarkFuc.h"

class Dataset;
struct TStandardSettings;

// The nine ranking tables, in this order: semester 1, semester 2, the year, tests 1 to 6.
inline constexpr int kRankTables = 9;
inline constexpr int kRankFirstTest = 3;  // table index of test 1
QString RankTableName(int table);         // "StuRank1".."StuRank3", "StuTsRnk1".."StuTsRnk6"
QString RankGroupColumn(int table);       // "Group1".."Group3", then "Group1".."Group6"
// The OmitRnk flag of a table: "SmesNo1".."SmesNo3", "TestNo1".."TestNo6".
QString RankOmitColumn(int table);

struct TRankStudent {
  QString Class;
  int SeqNo = 0;
  QString Code;
  QString Standard() const { return Class.left(1); }
};

// One row of a ranking table.
struct TRankRow {
  QString StuID;
  QString Standard;
  QString Class;
  int SeqNo = 0;
  QString Group = QStringLiteral("A");
  double Mark = 0;                 // rounded to 3 decimals
  std::array<double, 5> Prio{};    // PrioSubj1..5
  std::optional<int> ClsRank;      // empty: no position
  std::optional<int> StdRank;
};

// The closed periods of the school (SysConfig): a closed table keeps its stored rows.
struct TRankClosed {
  bool Sm1 = false;          // CloseSm1: semester 1 and tests 1 to 3
  std::array<bool, 6> Ts{};  // CloseTs1..CloseTs6
  bool TableClosed(int table) const;
};

// The statistics of one subject in one period, as the StdSubj columns <X>HM, <X>LM, <X>AM, <X>TS
// hold them: a cycle starts at highest 0, lowest 100, sum 0, count 0.
struct TStatFigures {
  double HM = 0;
  double LM = 100;
  double AM = 0;  // the sum while marks are added
  int TS = 0;
  void Add(double mark);
  double Average() const { return TS > 0 ? AM / TS : AM; }  // the value the AM column keeps
};
// The nine periods of a subject, indexed as TStdStat (tests 1..6, semester 1, semester 2, year).
using TSubjectStats = std::array<TStatFigures, 9>;

// A year grade for the student record: column M1Gred4..M4Gred6.
struct TGradeWrite {
  QString StuID;
  QString Column;
  QString Grade;
  bool operator==(const TGradeWrite&) const = default;
};

class TRankRowBuilder {
 public:
  // marks: the year's marks (YearMarks), read once here into an index by student and subject.
  // classSubjectPercents: ClassD.Percent by ClassSubjectKey(class, subject), rows with 0 left out.
  TRankRowBuilder(Dataset& marks, TRankClosed closed, QHash<QString, int> classSubjectPercents);
  static QString ClassSubjectKey(const QString& cls, const QString& subject);

  // Adds the rows, statistics and grades of one student under his standard's settings (which
  // must have their ResultDef row).
  void Add(const TRankStudent& student, const TStandardSettings& settings);

  std::array<std::vector<TRankRow>, kRankTables> Rows;
  // standard -> subject -> figures, for the subjects that added a mark.
  QMap<QString, QMap<QString, TSubjectStats>> Stats;
  std::vector<TGradeWrite> Grades;

 private:
  void AddPeriods(const TRankStudent& student, const TStandardSettings& settings);
  void AddTests(const TRankStudent& student, const TStandardSettings& settings);
  double Weight(const QString& cls, const QString& subject) const;
  const TTestMarks& MarksOf(const QString& stuId, const QString& subject) const;

  TYearMarkIndex marks_;
  TRankClosed closed_;
  QHash<QString, int> percents_;
};
