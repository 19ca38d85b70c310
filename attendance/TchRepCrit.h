#pragma once
// TrepTchCrit, the criteria block the staff-time report windows share: a TrepRbRep whose criteria
// group holds, as its descriptor (TTchCritDef) asks,
//
//   - the teacher range "Teacher ID" ... "To" (lookup code edits over the serving teachers, preset
//     to the lowest and highest code on file; checked with the range messages before printing);
//   - the type list (checkable: "Guru Besar", "Teacher", "Staff", "JuruTeknik", "Guard"; the first
//     two checked);
//   - the sessions, as a checkable list ("<code>: <description>"; a double click inverts every
//     check) or as a drop-down ("ALL" then the sessions);
//   - one date (today) or a period (the current month);
//   - "Order By" and, on the daily log, "View all log time".
//
// A window configures it and prints through Print(): the range check, the builder behind the wait
// window ("No record to print !" when its work table is empty), the report variables Rep_Title,
// Rep_Order, Rep_Range and Rep_Sess, then the base print.
#include <QStringList>
#include <functional>

#include "attendance/TchRepCriteria.h"
#include "framework/kvRBRep.h"

class Dataset;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QListWidget;
class TCritCodeEdit;
class TdmMain;

struct TTchCritDef {
  QString FormName, Caption;
  int TypeCount = 5;  // the first n items of the type list
  enum class Sessions { List, Combo };
  Sessions SessionKind = Sessions::List;
  bool FirstSessionChecked = false;
  bool SessionDblClick = true;  // a double click on the session list inverts every check
  bool Period = false;  // two dates (the current month) instead of one (today)
  QStringList Orders;   // none: no order choice
  int OrderAtShow = 0;
  bool ViewAll = false;
};

class TrepTchCrit : public TrepRbRep {
  Q_OBJECT
 public:
  TrepTchCrit(TdmMain& main, TTchCritDef def, QWidget* owner = nullptr);
  ~TrepTchCrit() override;

  TdmMain& Main() const { return main_; }
  const TTchCritDef& Def() const { return def_; }

  TCritCodeEdit *cboFromCode = nullptr, *cboToCode = nullptr;
  QListWidget *clbType = nullptr, *clbSession = nullptr;
  QComboBox *cboSession = nullptr, *cboOrderBy = nullptr;
  QDateEdit *dtpStaDate = nullptr, *dtpEndDate = nullptr;
  QCheckBox* chkViewAll = nullptr;

  TTchRepCriteria Criteria() const;
  // The descriptions of the checked sessions joined by ";" (the drop-down: its shown text).
  QString SessionText() const;
  // Inverts every session check.
  void clbSessionDblClick();

 protected:
  // The last step of a window's constructor: report variables, the base create step, the lists
  // and the defaults.
  void CreateCriteria();
  // Checks the range, runs build behind the wait window and prints what it filled.
  void Print(QAbstractButton* sender, const std::function<void(const TTchRepCriteria&)>& build, Dataset* master,
             const QString& title);
  void showEvent(QShowEvent* e) override;

 private:
  TdmMain& main_;
  TTchCritDef def_;
};
