#pragma once
// TfrmComen, "Comment Processing" (form name "frmComen"): the semester comments of a class on
// TdmComen. The header (class, year, semester, the class description) above the grid of the
// class's students: entering the grid of a new document lists the class's active students in
// seat order; comment 1 is typed in the grid, comments 1 to 3 also through the comment lookups
// below it, whose "+ New" button adds a comment code on the spot, and a row's student through
// the student lookup. Posting, unposting and generating show their progress in the progress
// window. Print opens the Student Comment Listing. The window has no "Re-Generate" box: the first
// entry into the grid of a document, new or stored, lists the students missing from it.
#include "framework/BatchDocFrm.h"

class TdmMain;
class TdmComen;
class TLookupCombo;
class TfrmLookupDlg;
namespace qv::widgets {
class DBComboBox;
class DBEdit;
}  // namespace qv::widgets

class TfrmComen : public TfrmBatchDoc {
  Q_OBJECT
 public:
  explicit TfrmComen(TdmMain& main, QWidget* owner = nullptr);
  ~TfrmComen() override;

  TdmComen* dm = nullptr;

  // Lays out the detail grid's columns; comment 1 is edited in its cell through a comment lookup.
  void SetupDetailGrid() override;
  // The comment lookups' "+ New": adds a code (through AddCode) and puts the code it returns
  // into the dialog's search box, the comment codes read again.
  void AddNewComment(TfrmLookupDlg& dlg);
  // How "+ New" adds a code: the comment-code window's add-code panel (AddCommentCode).
  QString (*AddCode)(TdmMain& main, QWidget* owner) = nullptr;

 protected:
  void CreateDataModule() override;
  void SetEditMode(bool editing, DataSetState state) override;

 private:
  void sBtnPrintClick();
  // A comment-code lookup: the codes of COMEN, "+ New", upper case, at most 6 characters.
  void SetupCommentLookup(TLookupCombo& c);

  TdmMain& main_;
  // The controls (tests find them by these object names; cboClass is the base's).
  qv::widgets::DBEdit* edtYear = nullptr;
  qv::widgets::DBComboBox* cboSmes = nullptr;
  qv::widgets::DBEdit* edtClassDesc = nullptr;
  TLookupCombo* cboComen[3] = {};  // cboComen1..3
  TLookupCombo* cboStuID = nullptr;
};
