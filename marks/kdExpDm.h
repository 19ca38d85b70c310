#pragma once
// TdmExp: the result calculation. For the current students of a range of classes it turns the
// marks of a school year (the year's mark table), the per-standard settings, the class-subject
// weights, the ranking tables, the attendance register and the growth records into the stored
// results of table Marksheet (the rows of marks/ResultRows), written in one transaction with two
// prepared statements (one per column set, inserting or updating the row), every value bound.
//
// The standards without result settings are left out and named in the run's answer. A
// first-semester run over stored second-semester or year values of the same students and year
// (which it writes empty) is asked first through OnConfirm. The module shows nothing; long work
// reports through OnProgress.
#include <QObject>
#include <QString>
#include <functional>

#include "framework/DataModule.h"
#include "framework/ResultCalc.h"
#include "framework/WhereUsed.h"

class TdmMain;

class TdmExp : public TDataModule {
  Q_OBJECT
 public:
  explicit TdmExp(TdmMain& main, QObject* owner = nullptr);

  // Told how far a calculation has got.
  TProgressFn OnProgress;
  // The question before a first-semester run writes over stored second-semester or year values;
  // answering false (or no callback set) keeps them and the run does nothing.
  std::function<bool(const QString& question)> OnConfirm;

  // Calculates and stores the results of the current students (QDate empty) of the classes
  // fromClass..toClass (inclusive, compared as text) for a school year; period 2 the whole year,
  // any other the first semester. Database errors roll the whole run back and reach the caller.
  TResultRun CalculateResults(const QString& fromClass, const QString& toClass, int year, int period);

  // Whether stored result rows of the year of the range's current students hold values of tests
  // 4-6, semester 2 or the year (the attendance and growth rows not counted).
  bool HasLaterResults(const QString& fromClass, const QString& toClass, int year);

  // The question OnConfirm is asked.
  static QString LaterResultsQuestion(int year);

  // Installs CalculateResults as the framework's result calculator (framework/ResultCalc).
  static void InstallCalculator();

 private:
  TdmMain& main_;
};
