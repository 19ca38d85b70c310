#pragma once
// TrepTchAbsAn, the report window "Teacher Absent Analysis" (form name "repTchAbsAn"): per teacher over a period: days attended, late sign-ins and absence days by reason category.
#include <memory>

#include "attendance/TchAbsRepData.h"
#include "attendance/TchRepCrit.h"

namespace qv::report {
class DatasetPipeline;
}

class TrepTchAbsAn : public TrepTchCrit {
  Q_OBJECT
 public:
  explicit TrepTchAbsAn(TdmMain& main, QWidget* owner = nullptr);
  ~TrepTchAbsAn() override;

  TTchAbsAnData& Data() { return data_; }
  void btnPrintClick(QAbstractButton* sender) override;

 private:
  TTchAbsAnData data_;
  std::unique_ptr<qv::report::DatasetPipeline> plMaster_;
};
