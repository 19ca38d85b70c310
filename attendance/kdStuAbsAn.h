#pragma once
// TrepStuAbsAn, the report window "Student Absent Analysis" (form name "repStuAbsAn"): every
// student of a class range over a span of dates with the school days he attended and the count of
// each kind of register mark.
#include <memory>

#include "attendance/StuAbsAnData.h"
#include "framework/kvRBRep.h"

class QDateEdit;
class TCodeRange;
namespace qv::report {
class DatasetPipeline;
}

class TrepStuAbsAn : public TrepRbRep {
  Q_OBJECT
 public:
  explicit TrepStuAbsAn(TdmMain& main, QWidget* owner = nullptr);
  ~TrepStuAbsAn() override;

  TStuAbsAnData& Data() { return data_; }
  TStuAbsAnCriteria Criteria() const;
  void btnPrintClick(QAbstractButton* sender) override;

  QDateEdit *dtpStaDate = nullptr, *dtpEndDate = nullptr;
  TCodeRange* rngClass = nullptr;

 private:
  TdmMain& main_;
  TStuAbsAnData data_;
  std::unique_ptr<qv::report::DatasetPipeline> plMaster_;
};
