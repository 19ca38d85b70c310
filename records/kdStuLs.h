#pragma once
// TrepStuByClass, "Student Listing By Class": the students of a range of classes, one class after
// the other in seat order (or all of them by starting date), with their particulars, code
// descriptions, guardian, father and mother, a brother or sister in the school, the form teacher,
// height and weight, the age at the start of the year, the photo and the class's head count. Each
// class is padded with empty lines to the "Total Line" count.
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QSpinBox>
#include <memory>

#include "framework/kvRBRep.h"
#include "records/StuByClassData.h"

#include "framework/CodeRange.h"

class TdmMain;
class TrepStuByClass : public TrepRbRep {
  Q_OBJECT
 public:
  explicit TrepStuByClass(TdmMain& main, QWidget* owner = nullptr);
  ~TrepStuByClass() override;

  // The report's data (work table tblMaster, pipelines "plMaster" and "plDetail").
  TStuByClassData& Data() { return data_; }

  // The criteria the controls give.
  TStuByClassCriteria Criteria() const;
  // Builds the report's data behind the wait window; false (after its message) when there is
  // nothing to print, the criteria are invalid or the build failed.
  bool PrepareData();
  // Lists the former students (those the Student History window holds) instead of the school's:
  // the Student ID range offers their codes, from the first to the last, and Status is ALL (a
  // standard-6 leaver has a quit year but no quit date).
  void ListExStudents();
  bool ExStudents() const { return exStudents_; }
  void btnPrintClick(QAbstractButton* sender) override;

 private:
  TdmMain& main_;
  bool exStudents_ = false;
  void chkDateClick();
  void loadStudentCodes();
  // The criteria controls (tests find them by these object names).
  TCodeRange *rngCode, *rngClass;  // cboFromCode/cboToCode, cboFromClass/cboToClass
  TCodeCombo *cboFromCode, *cboToCode, *cboFromClass, *cboToClass;
  QComboBox* cboStatus;
  QCheckBox *chkDate, *chkOrderByDate;
  QDateEdit *dtpFromDate, *dtpToDate, *dtpPrintDate;
  QSpinBox* spnTotalLine;
  TStuByClassData data_;
  std::unique_ptr<qv::report::DatasetPipeline> plMaster_, plDetail_;
};
