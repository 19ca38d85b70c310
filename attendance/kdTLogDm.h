#pragma once
// TdmTchLog: the teacher sign-in log of one day. TCHLOG holds one row per teacher and moment
// (to the second) with the type "I" in, "O" out, "L" late, "A" a further clock state; TCHLOGH
// holds the remark of a whole day. The day's entries are shown in tblTchLogT (TCHID;LOGDATE
// order) and every posted row is written at once: the stored version (found by the moment the
// row had when its edit began) is replaced in one transaction with its audit entry, so a refused
// write keeps what was stored. Changes and deletions are audited (document "STL", reference the
// day); insertions are not.
//
// A new row starts at 00:00:00 of the day shown as "I"; it needs a serving teacher, a day that is
// no holiday of his calendar ("Holiday's Date entered !") and a moment the teacher has no entry
// at yet ("Record Already Exist !"). The teacher of a stored row cannot change.
#include <QDate>
#include <QDateTime>
#include <QString>

#include "framework/DataModule.h"

class TdmMain;
class TTrxLog;

class TdmTchLog : public TDataModule {
  Q_OBJECT
 public:
  explicit TdmTchLog(TdmMain& main, QObject* owner = nullptr);

  TIBClientDataSet* tblTchLogT = nullptr;
  TTrxLog* TrxLog = nullptr;

  void SetDate(const QDate& day);
  QDate LogDate() const { return logDate_; }
  // Loads the entries and the remark of the day.
  void LoadDay();
  // The remark of the day as loaded.
  QString DayRemark() const { return dayRemark_; }
  // Stores the remark of the day; a day without entries takes none (answers false).
  bool SaveDayRemark(const QString& text);
  // Writes the current row (called before the post).
  void SaveRow();

 private:
  void beforePost();
  void beforeDelete();
  TdmMain& main_;
  QDate logDate_;
  QDateTime keyDate_;
  bool editLogged_ = false;
  bool loading_ = false;
  QString dayRemark_;
};
