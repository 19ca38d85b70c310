#pragma once
// TStandardSettings: one standard's result settings as plain values, read once from the school
// database and handed to what computes or prints results (mark sheets, ranking, the result
// calculation, report cards, result sheets and analyses): the RESULTDEF row (the part the mark
// functions read is its TResultDef base), the subjects of the standard (STDSUBJ) in subject
// order, its tests (TESTFILE) with their weights and closed flags, and its grade bands for marks
// (GRADETBL) and TP levels (TPGRADETBL) in grade order. GradeFromTable and GradeOrdinal
// (kvMarkFuc) take the bands.
#include <QList>
#include <QMap>
#include <QString>
#include <array>

#include "framework/kvMarkFuc.h"

class DbConnection;

// A subject of a standard and how it is assessed.
struct TStdSubject {
  QString Subject;
  QString SubType;  // "M" mark, "G" grade letter, "T" TP level
  int Calc = 0;     // 1: counts in totals, averages and ranking
  int TopSubj = 0;  // 1: takes part in top-subject ranking
  int UPSRSub = 0;  // 1: a national-examination subject
  int NoAnlys = 0;  // 1: left out of the analyses and of ranking
  int PrioOrd = 0;  // priority 1-5 of the ranking tie-break, 0 none
  std::array<int, 6> TestNo{};  // 1: test n+1 is held for the subject
  bool operator==(const TStdSubject&) const = default;
};

// A test of a standard (1-6; 7 and 8 the semester rows).
struct TTestSetting {
  int TestNo = 0;
  QString TDesc;
  int Percent = 0;  // the test's weight, 0 unweighted
  bool Closed = false;
  bool operator==(const TTestSetting&) const = default;
};

struct TStandardSettings : TResultDef {
  QString Standard;
  bool HasResultDef = false;  // the standard has its RESULTDEF row
  // The rest of the RESULTDEF row.
  int AllTest = 0;
  int AllTestS = 0;
  int TopSubj = 0;
  int PrioSubj = 0;
  int SubjHLM = 0;
  int PassLev = 0;
  QString PassGrd;
  int PassLevTP = 0;
  int MainOrder = 0;
  int ByGender = 0;
  int CcM110 = 0;
  int MaxDays_U = 0;
  int MaxDays_C = 0;
  int MaxDays_S = 0;

  QList<TStdSubject> Subjects;  // subject order
  QList<TTestSetting> Tests;    // test number order
  QList<TGradeBand> Grades;     // grade order
  QList<TGradeBand> TPGrades;   // grade order

  // The subject's row, or null.
  const TStdSubject* FindSubject(const QString& subject) const;
  // The weights of tests 1-6 (as LoadTestPercents), and whether a test is closed.
  std::array<double, 6> TestPercents() const;
  bool TestClosed(int testNo) const;

  // Whether a subject's result passes: a mark ("M") from PassLev, a TP level ("T") from
  // PassLevTP, a grade letter ("G") when PassGrd holds it. `mark` is the mark or level as given
  // (below 0: absent, no pass); `letter` the grade of a grade subject.
  bool Passes(const QString& subType, double mark, const QString& letter) const;
  // The subjects whose grades make a student's grade counts, grade point index and pass
  // categories on the result sheets: the national-examination subjects; in a standard that marks
  // none of its subjects so, every subject that counts in the totals (the attendance excepted).
  bool CoreSubject(const TStdSubject& subject) const;

  bool operator==(const TStandardSettings& o) const;

  static TStandardSettings Load(DbConnection& db, const QString& standard);
  // Every standard, by standard ("1" to "6" always, with or without rows).
  static QMap<QString, TStandardSettings> LoadAll(DbConnection& db);
};
