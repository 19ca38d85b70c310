#pragma once
// TfrmMark, "Mark Sheet Processing" (form name "frmMark"): the marks of a class in a subject for
// one test of a year, on TdmMark. The header (class, subject with its names, the class
// description, year, test) above the grid of the class's students: entering the grid of a new
// sheet lists the class's current students, absent (-1); "Re-Generate" ticked before Edit adds
// the students who joined a stored sheet. The mark column follows the subject's type in the
// class's standard: "Mark" (0 to 100, two decimals), "TP Mark" (a level 1 to 6), "Grade" (a
// letter); a subject the standard does not hold shows no mark column. A closed test or one the
// teacher may not enter refuses the entry into the grid.
//
// Under the class-level switch a teacher is offered his form classes first, then the classes he
// teaches in, and in a class only the subjects he teaches there. Print saves a sheet being edited
// first, then shows the Mark Sheet Listing of the sheet.
#include <functional>

#include "framework/BatchDocFrm.h"

class TdmMain;
class TdmMark;
class TLookupComboDlg;
class QSpinBox;
namespace qv::widgets {
class DBEdit;
}

class TfrmMark : public TfrmBatchDoc {
  Q_OBJECT
 public:
  explicit TfrmMark(TdmMain& main, QWidget* owner = nullptr);
  ~TfrmMark() override;

  TdmMark* dm = nullptr;

  // The grid's columns for the sheet's subject.
  void SetupDetailGrid() override;
  // Saves a sheet being edited, then shows its listing (nothing when the save fails).
  void sBtnPrintClick();

  // How Print shows the listing of one sheet (the Mark Sheet Listing, modal).
  using TShowListing = std::function<void(TdmMain& main, QWidget* owner, const QString& cls,
                                          const QString& subject, int testNo, int testYear, bool modal)>;
  TShowListing ShowListing;

 protected:
  void CreateDataModule() override;
  bool EntryRefused() override;
  void SetEditMode(bool editing, DataSetState state) override;

 private:
  // The subjects the subject lookup offers: under the class-level switch those the teacher
  // teaches in the class chosen, else all.
  void cboClassExit();

  TdmMain& main_;
  bool limited_ = false;  // the class-level switch applies to this login
  TLookupComboDlg* cboSubject = nullptr;
  qv::widgets::DBEdit *edtSubjName = nullptr, *edtSubjCName = nullptr, *edtCDesc = nullptr, *edtTestYear = nullptr;
  QSpinBox* spnTestNo = nullptr;
};
