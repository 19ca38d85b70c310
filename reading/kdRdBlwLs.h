#pragma once
// The below-satisfactory reports (TRdBlwData), one window per scheme's menu, each with its own
// layouts and printer setting:
//   TrepRdBlwStuLs    "Below Satisfy By Student (Jauhari)"      (form name "repRdBlwStuLs")
//   TrepPNRdBlwStuLs  "Below Satisfy By Student (2020 Format)"  (form name "repPNRdBlwStuLs")
// Criteria: "Year", the class range, "Month" (always 1) "To" the last month, "Order By".
#include <memory>

#include "reading/RdBlwData.h"
#include "reading/kdReadRep.h"

namespace qv::report {
class DatasetPipeline;
}

class TrepRdBlwLs : public TrepReadRep {
  Q_OBJECT
 public:
  TrepRdBlwLs(TdmMain& main, const QString& formName, const QString& caption, QWidget* owner);
  ~TrepRdBlwLs() override;

  QSpinBox *spnYear = nullptr, *spnSMon = nullptr, *spnEMon = nullptr;
  TRdBlwCriteria Criteria() const;
  TRdBlwData& Data() { return data_; }

 protected:
  bool BuildData() override;
  void SetOwnVariables() override;

 private:
  TRdBlwData data_;
  std::unique_ptr<qv::report::DatasetPipeline> plMaster_;
};

class TrepRdBlwStuLs : public TrepRdBlwLs {
  Q_OBJECT
 public:
  explicit TrepRdBlwStuLs(TdmMain& main, QWidget* owner = nullptr);
};

class TrepPNRdBlwStuLs : public TrepRdBlwLs {
  Q_OBJECT
 public:
  explicit TrepPNRdBlwStuLs(TdmMain& main, QWidget* owner = nullptr);
};
