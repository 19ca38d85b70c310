#pragma once
// TdmNewClass: the new-class process. A run clears the next-year class (STUDENT.NEWCLASS) of the
// current students of one standard or of all ("0"), works out each student's class of the coming
// year with the chosen method (ClassPlacement) from the year's ranking (StuRank3, best first) and
// the plan of next year's classes (NEWCLASS), and writes it; all in one transaction, so a run
// that fails leaves the previous plan. Direct needs no ranking: it takes every current student.
// Standard 6 gets no next-year class.
#include <QObject>
#include <QString>

#include "framework/DataModule.h"
#include "framework/WhereUsed.h"

class TdmMain;

class TdmNewClass : public TDataModule {
  Q_OBJECT
 public:
  explicit TdmNewClass(TdmMain& main, QObject* owner = nullptr);
  ~TdmNewClass() override;

  // The size of a class for the Ranking method when the first class of the plan has none.
  int StudentsPerClass = 50;
  // Told how far a run has got.
  TProgressFn OnProgress;

  // Runs the method of `promotionType` (a code of PromotionTypeOfCode) for standard "1".."6" or
  // "0" for all; answers how many students got a next-year class. EQuorvelError for an unknown
  // method or standard; a database error rolls the whole run back.
  int GenerateNewClass(const QString& promotionType, const QString& standard);

 private:
  void Progress(int percent, const QString& text) const;
  TdmMain& main_;
};
