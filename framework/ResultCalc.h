#pragma once
// The stored results of a school year: the one rule that turns a mark into the text and grade the
// result rows, report cards and result sheets show (FormatMarkAndGrade), and the result
// calculation offered to the modules that may not link the marks module (the year-end rollover):
// the marks module installs its calculator at start-up, the others call CalculateResults.
#include <QString>
#include <QStringList>
#include <functional>

#include "framework/General.h"
#include "framework/WhereUsed.h"

struct TStandardSettings;
class TdmMain;

// ---- Mark and grade

// A mark as results show it: rounded to four decimals (an exact half to the even neighbour),
// then to two with halves away from zero.
Currency RoundResultMark(double mark);

// The mark of a standard with its grade. Grade: the grade band's letter, "*" before it when the
// mark is below the standard's pass level; MarkText: the rounded mark in its shortest form with at
// most two decimals ("85", "85.5"), "*" before it below the pass level ("*39.25"). A TP subject
// (subType "T") holds a performance level: it is graded by the standard's TP bands and starred
// below its TP pass level, so level 6 prints as "6" with the grade of level 6, never as a failed
// mark. Every card, sheet, list and stored result grades through here.
struct TMarkAndGrade {
  QString Grade;
  QString MarkText;
  // The letter a result row stores: the last character of Grade ("" for none).
  QString StoredGrade() const { return Grade.isEmpty() ? QString() : Grade.right(1); }
};
TMarkAndGrade FormatMarkAndGrade(const TStandardSettings& standard, double mark, const QString& subType = QStringLiteral("M"));

// ---- The result calculation

// What a run did. Calculated is false when no current student's class lies in the range (the
// caller says "No record to print !") or when the user kept the stored results (Declined).
struct TResultRun {
  bool Calculated = false;
  bool Declined = false;
  int Students = 0;               // students whose rows were written
  QStringList SkippedStandards;   // standards without result settings: their students left out
};

// Calculates and stores the results of the current students of the classes fromClass..toClass
// (inclusive) for a school year; period 2 the whole year, any other the first semester only.
using TResultCalculator = std::function<TResultRun(TdmMain& main, const QString& fromClass, const QString& toClass,
                                                   int year, int period, const TProgressFn& progress)>;
// Installed by the marks module at start-up; an empty one removes it.
void SetResultCalculator(TResultCalculator calculator);
bool HasResultCalculator();
// Runs the installed calculator; EQuorvelError when none is installed. A first-semester run
// through here keeps stored second-semester and year values (nobody is asked).
TResultRun CalculateResults(TdmMain& main, const QString& fromClass, const QString& toClass, int year, int period,
                            const TProgressFn& progress = {});
