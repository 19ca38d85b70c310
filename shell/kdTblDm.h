#pragma once
// The code-table data modules. TdmCodeTbl holds, for every code table of its kind in the
// definition list (kdTblDef), one writable table on the main connection in key order with its
// data source, and applies the list's rules:
//   - key fields are read-only except while a row is inserted (the data source's state change);
//   - a new key must be given and not stored yet; the description must not be blank;
//   - every check runs again before a post;
//   - a delete of a code still used where the definition says is refused, inside the delete's
//     transaction, with "Cannot Delete ! <kind> code <code> already in used.";
//   - after a post or delete the main module's copy of the table is re-read.
// The tables are opened by the windows that use them (Open).
//
// TdmTbl holds the general, student and teacher code tables, the next-year class plan NEWCLASS
// with its rebuild from CLASS, and the ranking exclusions OMITRNK; TdmCcTbl (kdCcTblDm) the
// co-curriculum tables.
#include <QHash>
#include <QObject>
#include <QString>

#include "framework/DataModule.h"
#include "framework/LoggedTable.h"
#include "shell/kdTblDef.h"

class DataSource;
class TdmMain;

class TdmCodeTbl : public TDataModule {
  Q_OBJECT
 public:
  TdmMain& Main() const { return main_; }
  // The table of a dataset name ("tblRace") and its data source ("dsRace"); nullptr when this
  // module does not hold it.
  TLoggedTable* Table(const QString& dataset) const;
  DataSource* Source(const QString& dataset) const;
  // Opens the table, or re-reads it when open.
  void OpenOrRefresh(const QString& dataset);
  // Refuses (EQuorvelError) the delete of a code still used where the definition says.
  void CheckCodeNotUsed(const TCodeTableDef& def, const QString& code);

 protected:
  TdmCodeTbl(TdmMain& main, TCodeModule module, QObject* owner);
  TdmMain& main_;

 private:
  void makeTable(const TCodeTableDef& def);
  QHash<QString, TLoggedTable*> tables_;
  QHash<QString, DataSource*> sources_;
};

class TdmTbl : public TdmCodeTbl {
  Q_OBJECT
 public:
  // Opens (or re-reads) the main module's copies of the tables it keeps.
  explicit TdmTbl(TdmMain& main, QObject* owner = nullptr);
  ~TdmTbl() override;

  // Replaces every NEWCLASS row by a copy of the CLASS rows (code, total, status, standard and
  // position) in one transaction: on a failure NEWCLASS keeps what it had.
  void RebuildNewClass();

  // Adds a comment code from the comment window's add-code panel (texts bound, committed at
  // once, the main module's COMEN copy re-read). A code blank after trimming is refused with
  // "Comment code cannot be blank!"; a stored code (typed exactly) is kept as it is: the answer
  // is false then, true when the code was added.
  bool AddCommentCode(const QString& code, const QString& chinese, const QString& malay);

 private:
  void addOwnRules();
};
