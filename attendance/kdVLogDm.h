#pragma once
// TdmVstLog: the parents' visits of one day (VSTLOG rows whose IC number is a parent's), shown in
// tblVstLogT (VICNO;LOGDATE order). Only the remark code can be changed; a changed visit is
// written back in one transaction with its audit entry (the stored visit found by the moment it
// had when the edit began), so a refused write keeps what was stored. Changes and deletions are
// audited (document "SVL", reference the day). Visits reach VSTLOG from outside the program; the
// rules of a new row are those a new visit has to pass (a parent's IC number, no visit of his at
// that moment yet).
#include <QDate>
#include <QDateTime>
#include <QString>

#include "framework/DataModule.h"

class TdmMain;
class TTrxLog;

class TdmVstLog : public TDataModule {
  Q_OBJECT
 public:
  explicit TdmVstLog(TdmMain& main, QObject* owner = nullptr);

  TIBClientDataSet* tblVstLogT = nullptr;
  TTrxLog* TrxLog = nullptr;

  void SetLogDate(const QDate& day);
  QDate LogDate() const { return logDate_; }
  void LoadDayVisits();
  // Writes the current row back (called before the post).
  void SaveVisitRow();

 private:
  void beforePost();
  void beforeDelete();
  TdmMain& main_;
  QDate logDate_;
  QDateTime keyDate_;
  bool editLogged_ = false;
  bool loading_ = false;
};
