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
#include "platform/data/Dataset.h"
#include "platform/data/SqlDataset.h"

class TrepStuByClass : public TrepRbRep {
  Q_OBJECT
 public:
  explicit TrepStuByClass(QWidget* owner = nullptr);
  ~TrepStuByClass() override;

  QComboBox *cboFromCode, *cboToCode, *cboFromClass, *cboToClass, *cboStatus;
  QCheckBox *chkDate, *chkOrderByDate;
  QDateEdit *dtpFromDate, *dtpToDate, *dtpPrintDate;
  QSpinBox* spnTotalLine;
  SqlQuery* sqlMaster;
  SqlQuery* sqlClass;
  SqlQuery* sqlDetail;
  MemDataset* tblMaster;

  void chkDateClick();
  // The code typed in a criteria combo must exist ("Code <text> Not Found !"); answers whether it does.
  bool cboFromCodeExit(QComboBox* combo);
  // Reads the students of the criteria into the work table; false (after its message) when there
  // is nothing to print or the range is invalid.
  bool PrepareData();
  void BuildReportData();
  void btnPrintClick(QAbstractButton* sender) override;

 private:
  void FillRow();
  QString designSQL_;
  std::unique_ptr<qv::report::DatasetPipeline> plMaster_, plDetail_;
};
