#pragma once
// The criteria the result-sheet windows share (the monthly and semester result sheets and the
// top-ranking lists): the class and student ranges with their "Code X Not Found !" checks, the
// status, the report type, the test year, "Print not calculate as grade" and "Re-Calculate", their
// defaults (the classes of standards 1 to 6, the current students, the work year) and what they
// give the sheet builder; and TrepSheetRep, the window base they stand on.
#include <QString>
#include <QStringList>
#include <functional>

#include "framework/kvRBRep.h"
#include "results/ResultSheetData.h"

class DbConnection;
class QAbstractButton;
class QCheckBox;
class QComboBox;
class QSpinBox;
class QWidget;
class TCodeRange;
class TdmMain;

struct TSheetCriteria {
  TCodeRange *Class = nullptr, *Code = nullptr;  // cboFromClass/cboToClass, cboFromCode/cboToCode
  QComboBox *Status = nullptr, *RepType = nullptr;  // cboStatus, cboRepType ("Listing", "Form")
  QSpinBox* Year = nullptr;                      // spnYear
  QCheckBox *Grade = nullptr, *Calc = nullptr;   // chkGrade, chkCalc

  // The two check boxes (made first: the windows place their own boxes between them and the rest).
  void MakeChecks(QWidget* parent);
  // The ranges, status, type and year; `connection` answers the window's connection when a student
  // code is checked.
  void MakeRanges(QWidget* parent, const TdmMain& main, std::function<DbConnection*()> connection);
  // Offers the codes on file: the class range preset to the classes of standards 1 to 6.
  void LoadCodes(DbConnection& db) const;
  // Throws the first range fault.
  void Validate() const;
  TStudentSelection Selection() const;
  // Removes the report type or "Re-Calculate" from a window that has none (before the window's
  // create step: a window with a "cboRepType" is keyed by it). Without "Re-Calculate" the marks
  // are always live.
  void DropUnused(bool repType, bool calc);
  // The year, "Re-Calculate" and "Print not calculate as grade".
  void Apply(TSheetOptions& o) const;
};

// "No Result Default for Standard X ! Its students are not printed." when a build left standards out.
void ShowMissingResultDefaults(const QStringList& standards);
// "Semester 1 has no dates in the System Settings ! Its attendance is not printed." (both
// semesters named when both lack them) when a build met semesters without their dates.
void ShowUndatedSemesters(const QList<int>& semesters);

// The result-sheet window base: the criteria, the report variables the sheets print by and the
// print step. Each window checks its criteria and builds its rows in PrepareData.
class TrepSheetRep : public TrepRbRep {
  Q_OBJECT
 public:
  // Checks the criteria and builds the rows; true when there is something to print.
  virtual bool PrepareData() = 0;
  void btnPrintClick(QAbstractButton* sender) override;

 protected:
  TrepSheetRep(TdmMain& main, TSheetOptions::Kind kind, QWidget* owner);
  // The test box cboTestNo (1 to 6) and the period box cboPeriod (Semester 1, Semester 2, Yearly).
  QComboBox* MakeTestBox();
  QComboBox* MakePeriodBox();
  // Company_State and Print_Year, after Rep_Order when the window orders its rows by `order`.
  void AddSheetVariables(const QComboBox* order);
  // Offers the codes on file once the window is made.
  void LoadCodes();
  // Keys the window by `id` and picks the type's factory layout, unless the user chose one of the
  // school's own.
  void SelectTypeLayout(const QString& id);
  // The end of a build: the missing settings message, then, when `ok`, the title, order and year
  // for the layout. Answers `ok`.
  bool SheetBuilt(bool ok, const TSheetBuild& build, int year);

  TdmMain& main_;
  TSheetOptions::Kind kind_;
  TSheetCriteria crit_;

 private:
  const QComboBox* order_ = nullptr;
};
