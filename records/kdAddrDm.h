#pragma once
// TdmUpdAddr: the batch corrections of the parent and student addresses, on the main connection.
// - UpdateParentAddress: every current student, in code order, fills the empty address lines
//   (only when all three are empty), postcode, district, state and home telephone of his
//   guardian, father and mother (so the first child in code order decides);
// - VerifyParentData: every parent's card number and telephones lose their blanks and hyphens; a
//   changed card number is carried into the students pointing to it, unless another parent
//   already has the clean number;
// - ConvertStudentAddress: the free-text home address of every current student without a
//   postcode is split into three lines, postcode and district (AddrFuc's SplitAddress); a
//   student whose update the database refuses keeps his address, is written to the update log
//   and reported through OnStudentError, and the run goes on.
// A run commits after every 1001 records and at its end; a run that fails rolls back what was not
// committed yet (the batches committed before stay) and throws EQuorvelError with the run's
// message and the cause as details. Every value is a bound parameter. The parent address run is
// for supervisors and the service user, the other two for the service user only (ERightsError).
//
// The update log "UpdateError.Log" lives in the school's data folder (the session's DataPath):
// UTF-8, starting with a byte-order mark when it is created, one line per entry.
#include <QObject>
#include <QString>
#include <functional>

#include "framework/DataModule.h"
#include "framework/WhereUsed.h"

class TdmMain;

class TdmUpdAddr : public TDataModule {
  Q_OBJECT
 public:
  explicit TdmUpdAddr(TdmMain& main, QObject* owner = nullptr);
  ~TdmUpdAddr() override;

  // Records per transaction.
  static constexpr int kBatchRecords = 1001;

  void UpdateParentAddress();
  void VerifyParentData();
  void ConvertStudentAddress();

  // Appends text as one line to the update log.
  void WriteUpdateLog(const QString& text);
  QString LogFileName() const;

  // Told how far a run has got ("Student ID: ..." / "Parent I/C: ...").
  TProgressFn OnProgress;
  // A student's converted address was refused ("Error in Address for Student code 'S1'").
  std::function<void(const QString& message)> OnStudentError;

 private:
  void RequireRight(bool serviceUser) const;
  // Runs record(i) for i in [0, total) in transactions of kBatchRecords records.
  void RunInBatches(int total, const std::function<void(int)>& record, const QString& failure);

  TdmMain& main_;
};
