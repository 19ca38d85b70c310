#pragma once
// TLoggedTable: a writable table whose every write is one transaction holding the row, the rows
// that depend on it and its audit rows. A data module makes its main table one of these, starts
// the audit entry when an edit or a delete begins (StartLog, from AfterEdit or BeforeDelete), and
// lets the table do the rest:
//
//   write:  begin transaction
//           BeforeWrite...   checks that must see the same transaction (where-used)
//           the row's own INSERT / UPDATE / DELETE
//           ...Dependants    the rows that go with it (aid rows, a login account, rights rows)
//           the audit rows   ("New" image of an edit, then one TrxLog row per table)
//           commit
//
// Anything that throws on the way rolls the whole write back: the row, its dependants and its
// audit rows are stored together or not at all, and the dataset stays in its edit state (a failed
// delete leaves the row in place). The module's AfterPost / AfterDelete run after the commit and
// are where outside systems (the portal) are told. A started entry survives a failed post, so the
// post can be tried again; CancelLog (from AfterCancel) drops it. Inserts are not logged.
#include <QString>
#include <functional>

#include "framework/TrxLog.h"
#include "platform/data/SqlDataset.h"

class TLoggedTable : public SqlTable {
  Q_OBJECT
 public:
  using SqlTable::SqlTable;
  using Step = std::function<void(const Record& row)>;

  // The audit trail and the table name its rows carry ("STUDENT").
  void SetTrxLog(TTrxLog* log, const QString& logTable);
  TTrxLog* TrxLog() const { return log_; }

  // Starts the audit entry of an edit ("E") or a delete ("D"): the header (the log's LogMsg,
  // TrxSource and TrxType with this reference and card) and the before-image of the current row.
  void StartLog(const QString& logType, const QString& refNo, const QString& cardId);
  void CancelLog();
  bool Logging() const { return logging_; }

  // Steps inside the write's transaction (see above).
  Step BeforeWriteInsert, BeforeWriteUpdate, BeforeWriteDelete;
  Step InsertDependants, UpdateDependants, DeleteDependants;

 protected:
  void WriteInsert(Record& row) override;
  void WriteUpdate(const Record& before, Record& row) override;
  void WriteDelete(const Record& row) override;

 private:
  // Runs one write in its transaction; `image` adds the "New" line of an edit to the entry.
  void Write(const Record& row, const Step& check, const std::function<void()>& write, const Step& dependants,
             bool image);
  TTrxLog* log_ = nullptr;
  QString logTable_;
  bool logging_ = false;
};
