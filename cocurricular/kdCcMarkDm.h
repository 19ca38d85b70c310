#pragma once
// TdmCcMark: the co-curricular mark sheet of one class, one type of group (U uniformed body,
// C club or society, S sport) and one year, a batch-entry document (TdmBatchDoc): the header
// MARKCC (Class, CcType, CcYear) and one MARKCCD row per student with the six marks, up to four
// commitment items (ExKmm) and one service item (ExKdm).
//
// Particulars of the kind:
//   - the sheet takes a current student of the class only when his group of the sheet's type
//     (ExC1 for U, ExC2 for C, ExC3 for S) is neither blank nor "A00"; a new row's marks are 0;
//   - a new sheet takes the year of the first semester's start (SYSCONFIG.STDATE1), else the year
//     of the work date;
//   - the marks are checked as they are typed and again when the sheet is saved: attendance 0 to
//     40 when the standard's CcM110 is 1 (the six marks then add up to 110), else 0 to 50;
//     participation and achievement 0 to 20; position, commitment and service 0 to 10; a
//     commitment item may not be given twice in a row ("Same Commitment enter twice! ");
//   - the marks of the chosen items (MarkKm1 .. MarkKm4, MarkKdm) are shown beside them;
//   - no class-level right is asked (any user with the window's rights enters any class);
//   - the sheet is entered only when its standard has its result settings (RequireResultDef).
#include <QString>
#include <memory>

#include "framework/StdSettings.h"
#include "framework/kvBatchDoc.h"

class TdmMain;

class TdmCcMark : public TdmBatchDoc {
  Q_OBJECT
 public:
  explicit TdmCcMark(TdmMain& main, QObject* owner = nullptr);
  ~TdmCcMark() override;

  // The student column holding the group of a sheet type ("ExC1" for U ...; empty for another).
  static QString GroupField(const QString& ccType);
  // Whether a group code takes the student onto a sheet: neither blank nor "A00".
  static bool InGroup(const QString& groupCode);
  // The checks of one mark; a null mark passes. cc110: the standard's CcM110 is 1.
  static void CheckMark(const QString& field, const QVariant& mark, bool cc110);

  // The header's standard (the class's first character) and its settings (read once per
  // standard; again for a new sheet).
  QString Standard() const;
  const TStandardSettings& Settings();
  // "Standard <s> has no result settings !" when the header's standard has no RESULTDEF row.
  void RequireResultDef();

  static constexpr const char* kListSQL = "SELECT Class,CcType,CcYear FROM MarkCc ORDER BY Class,CcType,CcYear";

  struct TSettingsCache;

 private:
  TdmCcMark(TdmMain& main, std::shared_ptr<TSettingsCache> cache, QObject* owner);
  static TBatchDocDef Definition(std::shared_ptr<TSettingsCache> cache);
  std::shared_ptr<TSettingsCache> cache_;
};
