#pragma once
// TrepReadRep, the base of the reading reports' windows: the report criteria frame (TrepCrit)
// with what the reading reports add to it, and their one print sequence.
//
// Criteria: the class range "Class" .. "To" (cboFromClass, cboToClass; preset to the lowest and
// highest class code; a code not on file gives "Code X Not Found !"), or one class with the "To"
// box hidden; and, as each report asks:
//   - the half-year (cboMonth: "1-6", "7-12"), AddHalfYear;
//   - a year, month or week spin, AddSpin (spnYear, spnMonth, spnWeek ...);
//   - the month run "Year/Mon." spnYearFrom/spnMonFrom "To" SpnYearTo/spnMonTo, AddMonthRun,
//     preset to the work date's month;
//   - "Order By" (cboOrderBy): each order re-keys the report, caption + " - By " + order, so
//     each order keeps its own printer setting and layout.
// The reading reports make no range check on the class pair: a reversed range finds nothing.
//
// Print sequence (Preview and Print): the report's builder runs behind the wait window
// (BuildData; a database error is shown and nothing prints); when it says its main query found
// nothing, "No record to print !"; else Rep_Title and the report's own variables are set
// (SetOwnVariables), the print dialog is switched off and the base prints.
#include <QString>
#include <QStringList>

#include "framework/RepCrit.h"

class QComboBox;
class QLabel;
class QSpinBox;

struct TReadRepDef {
  QString FormName, Caption;
  QString Title;             // Rep_Title
  bool ClassRange = true;    // the class boxes
  bool OneClass = false;     // the "To" box hidden
  QStringList Orders;        // "Order By" items
};

class TrepReadRep : public TrepCrit {
  Q_OBJECT
 public:
  TrepReadRep(TdmMain& main, const TReadRepDef& def, QWidget* owner = nullptr);
  ~TrepReadRep() override;

  QComboBox* cboMonth = nullptr;  // the half-year
  QSpinBox *spnYearFrom = nullptr, *spnMonFrom = nullptr, *SpnYearTo = nullptr, *spnMonTo = nullptr;
  QLabel *lblFromYM = nullptr, *lblToYM = nullptr;

  QString FromClass() const;
  QString ToClass() const;
  // The work date of the session (today without one).
  QDate WorkDate() const;

  // Builds behind the wait window; false after the message when there is nothing to print.
  bool PrepareReport();
  void btnPrintClick(QAbstractButton* sender) override;

 protected:
  // A spin box of the criteria, on a row of its own or beside the last one.
  QSpinBox* AddSpin(const QString& name, const QString& caption, int low, int high, int value, bool sameRow = false);
  void AddHalfYear();
  void AddMonthRun();
  // The report's builder: fills the work tables; false when its main query found nothing.
  virtual bool BuildData() = 0;
  void SetOwnVariables() override {}
  void BuildReportData(SqlQuery&) final {}

 private:
  TReadRepDef rdef_;
  int spinRow_ = -1, spinCol_ = 0;
};
