#pragma once
// TrepCrit, the criteria frame of the student and result report windows: a TrepRbRep whose
// criteria group a descriptor (TRepCritDef) lays out, with one set of defaults, checks and
// messages for every report built on it:
//
//   - the code ranges: the report's own ranges (the class range, or a religion, sport group ...
//     range) and the "Student ID" range, each a pair of lookup code edits preset from the table's
//     lowest and highest code; a code typed that is not on file gives "Code X Not Found !";
//   - "Status" (Current / Quit / ALL), "Check Date" with the registration-date range (the current
//     month when ticked), "Multi Selection" (students picked one by one in the search dialog of
//     the From code, kept in pick order), "Print Date", "Total Line", "Order By", "Report Type";
//   - Preview / Print: every range checked in order ("Starting X Cannot Be Blank !", "Ending X
//     Cannot Be Blank !", "Invalid Range For X"; "No Record to print !!!" for an empty pick), the
//     student query built by StudentStatementBuilder and opened behind the wait window ("No record
//     to print !" when empty), the report's builder run on it, the report variables Rep_Range,
//     Rep_Order, Company_State and Print_Date set, then the base print;
//   - the report key by the descriptor's policy (RepKeyFor).
//
// A report window only configures it:
//
//   class TrepXxx : public TrepCrit {
//     TrepXxx(TdmMain& main, QWidget* owner) : TrepCrit(main, XxxDef(), owner) {
//       AddPipeline(...);            // its work tables
//       CreateCriteria();            // last: the base create step, then the defaults
//     }
//     void BuildReportData(SqlQuery& students) override;  // fills the work tables
//   };
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

#include "LookCboDlg.h"
#include "StuStatement.h"
#include "kvRBRep.h"

class Dataset;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QSpinBox;
class SqlQuery;
class TdmMain;

// How a report names its key (printer settings and the layout chosen):
//   Base             "<form name>-<caption>"
//   ByOrder          "<caption> - By <order>"
//   ByType           "<caption> - <type>"
//   TypeAlone        "<type>"
//   BaseWithRepType  "<form name>-<type>" (empty while no type is chosen)
enum class TRepKeyPolicy { Base, ByOrder, ByType, TypeAlone, BaseWithRepType };
QString RepKeyFor(TRepKeyPolicy policy, const QString& formName, const QString& caption, const QString& choice);

// One validated code range of the criteria besides "Student ID".
struct TRepCritRange {
  QString Caption;                    // "Class": its label and the range messages
  QString Table;                      // the code table ("Class"): the defaults' lowest and highest code
  QString KeyField = QStringLiteral("Code");
  QString DefaultWhere;               // their condition, with bound values
  QVariantList DefaultParams;
  std::function<Dataset*(TdmMain&)> Lookup;  // the shared dataset the edits check and search
  QList<TLookupColumn> Columns;       // the search dialog's columns
  QString Column;                     // the student column it limits; "Class" is the class range
  QString FromName, ToName;           // the edits' object names
  QString FromParam, ToParam;         // the statement's placeholders (the class range's are fixed)
  int MaxLength = 0;
  bool Checked = true;                // false: limits the query but is not range-checked
  static TRepCritRange Class(const QString& defaultWhere = {});
};

struct TRepCritDef {
  enum class Multi { None, Hidden, Visible };
  enum class Status { None, Enabled, Disabled };
  QString FormName, Caption;
  QList<TRepCritRange> Ranges;        // checked in this order, before "Student ID"
  bool StudentRange = true;           // cboFromCode/cboToCode over the current students
  Multi MultiSelection = Multi::Visible;
  bool CheckDate = true;
  QString CheckDateCaption = QStringLiteral("Check Date");
  bool DateBeforeClass = false;
  Status StatusBox = Status::Enabled;
  bool Lines = false;                 // "Total Line"
  bool PrintDate = true;              // "Print Date"
  QStringList Orders;                 // "Order By" items (none: no order choice)
  QStringList OrderClauses;           // the order clause of each item
  QString OrderClause;                // without a choice
  bool OrderWhenPicked = true;
  int OrderAtShow = 0;                // the item chosen when the window shows
  QStringList RepTypes;               // "Report Type" items (none: no type choice)
  TRepKeyPolicy KeyPolicy = TRepKeyPolicy::Base;
  QString OwnClause;                  // the report's own clause (" AND ...") and its values
  QList<QPair<QString, QVariant>> OwnParams;
};

// The lookup code edit of a criteria range: its search dialog picks several rows in pick order
// while MultiPick is on.
class TCritCodeEdit : public TLookupComboDlg {
  Q_OBJECT
 public:
  using TLookupComboDlg::TLookupComboDlg;
  bool MultiPick = false;
  std::function<void(const QStringList&)> OnPicked;
  bool DropDown() override;
};

class TrepCrit : public TrepRbRep {
  Q_OBJECT
 public:
  TrepCrit(TdmMain& main, TRepCritDef def, QWidget* owner = nullptr);
  ~TrepCrit() override;

  const TRepCritDef& Def() const { return def_; }
  TdmMain& Main() const { return main_; }

  // ---- the controls (tests find them by these object names)
  TCritCodeEdit *cboFromCode = nullptr, *cboToCode = nullptr;
  QList<QPair<TCritCodeEdit*, TCritCodeEdit*>> RangeEdits;  // per Def().Ranges
  QComboBox* cboStatus = nullptr;
  QCheckBox *chkDate = nullptr, *chkMultiSel = nullptr;
  QDateEdit *dtpStaDate = nullptr, *dtpEndDate = nullptr, *dtpPrintDate = nullptr;
  QSpinBox* spnTotLin = nullptr;
  QComboBox *cboOrderBy = nullptr, *cboRepType = nullptr;

  // The students picked (multi selection), in pick order.
  QStringList Picked;
  // What closing the From code's search dialog with these rows picked does.
  void cboFromCodeCloseDialog(const QStringList& codes);
  void chkDateClick();
  void chkMultiSelClick();

  // Each range checked in order (the first fault shown): true when all pass.
  bool CheckCriteria();
  // The statement of the criteria as they stand (throws "No Record to print !!!").
  TStuStatementCriteria StatementCriteria() const;
  TStuStatement Statement() const { return StudentStatementBuilder::Build(StatementCriteria()); }
  // Checks, builds and opens the student query behind the wait window, then runs the builder;
  // false after the message when there is nothing to print.
  bool PrepareData();
  SqlQuery* sqlMaster() const { return students_.get(); }
  void btnPrintClick(QAbstractButton* sender) override;

 protected:
  // The last step of a report window's constructor: the base create step, then the defaults.
  void CreateCriteria();
  // The report's builder: fills its work tables from the open student query.
  virtual void BuildReportData(SqlQuery& students) = 0;
  // The report's own part of the statement (clauses and values its other controls give, or a
  // statement of its own), on top of the frame's criteria.
  virtual void OwnStatementCriteria(TStuStatementCriteria& c) const { Q_UNUSED(c); }
  // The report's own range check, after its ranges and before "Student ID": the message of the
  // first fault, or empty.
  virtual QString OwnRangeError() const { return {}; }
  // The report's own variables, after the frame's (Rep_Range, Rep_Order, Company_State,
  // Print_Date).
  virtual void SetOwnVariables() {}
  void showEvent(QShowEvent* e) override;

 private:
  void setDefaults();
  void rekey();
  QString rangeCode(const TCritCodeEdit* edit) const;
  // Whether the range's table holds no code its defaults would take.
  bool noCodeOnFile(const TRepCritRange& r) const;
  TdmMain& main_;
  TRepCritDef def_;
  std::unique_ptr<SqlQuery> students_;
};
