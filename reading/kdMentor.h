#pragma once
// TfrmTeacherDoc, the window of a mentor teacher's reading documents: the teacher ("Form
// Teacher", the serving teachers' lookup) with his names above a grid of students typed through
// the student lookup (cboStuID; rows may be added and deleted by hand).
//
// TfrmMentor, "Mentor Processing" (form name "frmMentor"): the teacher's readers (TdmMentor).
// Ticking "Generate Own Class Student" before entering the grid fills the list from the
// teacher's own form class (the box is cleared once the grid is entered).
#include "framework/BatchDocFrm.h"

class QCheckBox;
class QGridLayout;
class TdmMain;
class TdmMentor;
class TLookupCombo;
class TLookupComboDlg;
namespace qv::widgets {
class DBEdit;
}

// A code box typed in upper case, at most maxLength characters.
void UpperCaseCode(TLookupComboDlg* c, int maxLength);

class TfrmTeacherDoc : public TfrmBatchDoc {
  Q_OBJECT
 public:
  TfrmTeacherDoc(TdmMain& main, QWidget* owner);
  ~TfrmTeacherDoc() override;

  TLookupCombo* cboTeacher = nullptr;

 protected:
  TdmMain& main_;
  QWidget* KeyControl() const override;
  QGridLayout* KeyGrid() const { return grid_; }
  // The teacher lookup on the serving teachers and the shared lookups opened (from
  // CreateDataModule, after the module's fields are bound).
  void BindTeacher();
  // The grid's columns; the StuID column is typed through the student lookup.
  void SetStudentColumns(const QList<qv::widgets::DBGrid::Column>& columns, int fixedCols);

 private:
  QGridLayout* grid_ = nullptr;
};

class TfrmMentor : public TfrmTeacherDoc {
  Q_OBJECT
 public:
  explicit TfrmMentor(TdmMain& main, QWidget* owner = nullptr);
  ~TfrmMentor() override;

  TdmMentor* dm = nullptr;
  QCheckBox* chkGenOwn = nullptr;

  void SetupDetailGrid() override;
  void grdDetailEnter() override;

 protected:
  void CreateDataModule() override;
};
