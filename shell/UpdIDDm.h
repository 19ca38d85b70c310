#pragma once
// TdmUpdID, the common part of the ID changes (TdmUpdStuID, TdmUpdTchID): one person's code (a
// student's or a teacher's) replaced by another in every table that carries it, in one
// transaction, step by step through a fixed list of tables and columns. Every statement is
//   UPDATE <table> SET <column>=? WHERE <column>=? [AND <fixed condition>]
// with the table and column names from the list and both codes bound. The change reports each
// step (percent, text) through OnProgress before its statements run; a failing statement rolls
// the whole change back and reaches the caller. After the commit the person's photo is renamed;
// a photo that cannot be renamed leaves the change in place and is reported in the result.
#include <QString>
#include <functional>
#include <span>
#include <vector>

#include "framework/DataModule.h"

class SqlQuery;
class TdmMain;

// One column that carries the person's code, with an optional fixed condition on the row.
struct TIdColumn {
  const char* Table;
  const char* Column;
  const char* Condition = nullptr;  // e.g. "TrxType<>'S'"; never built from input
};

// One step of a change: its progress line and its columns, updated in this order.
struct TIdStep {
  const char* Text;
  std::vector<TIdColumn> Columns;
};

// A column that holds a person's code but is left as it is by the change, and why.
struct TIdColumnKept {
  const char* Table;
  const char* Column;
  const char* Reason;
};

// What a change that committed leaves to say.
struct TIdChangeResult {
  QString PhotoProblem;  // why the photo could not be renamed; empty when renamed or none
};

class TdmUpdID : public TDataModule {
  Q_OBJECT
 public:
  using TProgress = std::function<void(int percent, const QString& text)>;

  // current: the main data module's query of the people whose code may change (current students
  // or serving teachers), opened or refreshed now.
  TdmUpdID(TdmMain& main, SqlQuery* current, std::span<const TIdStep> steps, QObject* owner = nullptr);
  ~TdmUpdID() override;

  TProgress OnProgress;

  // The steps of the change, in order.
  std::span<const TIdStep> Steps() const { return steps_; }
  // The text of the statement that moves one column (both codes are bound, old code last).
  static QString UpdateStatement(const TIdColumn& column);
  // The percent shown at step n (1-based) of count: Trunc(n / count * 100).
  static int StepPercent(int n, int count) { return n * 100 / count; }

  // Whether a current person has the code (the query as it was last read).
  bool IsCurrent(const QString& id) const;
  // The change is for the service user only: ERightsError "Access Denied !" for anyone else.
  void RequireServiceUser() const;
  // The photo file of a code in the school's data folder.
  QString PhotoFile(const QString& id) const;

 protected:
  // Checks the codes ("Record not exist" for an old code no current person has, "Record already
  // exist" for a new one a current person has), runs every step in one transaction, then renames
  // the photo and reads the current people again.
  TIdChangeResult ChangeID(const QString& oldId, const QString& newId);

 private:
  TdmMain& main_;
  SqlQuery* current_;
  std::span<const TIdStep> steps_;
};
