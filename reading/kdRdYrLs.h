#pragma once
// The six-year reading reports of one class (TRdYrData), one window per scheme's menu, each
// with its own layouts and printer setting:
//   TrepRdYrStuLs  "Student 6 Years Reading (Jauhari)"      (form name "repRdYrStuLs")
//   TrepPNRd6YrLs  "Student 6 Years Reading (2020 Format)"  (form name "repPNRd6YrLs")
#include <memory>

#include "reading/RdYrData.h"
#include "reading/kdReadRep.h"

namespace qv::report {
class DatasetPipeline;
}

class TrepRdYrLs : public TrepReadRep {
  Q_OBJECT
 public:
  TrepRdYrLs(TdmMain& main, const QString& formName, const QString& caption, QWidget* owner);
  ~TrepRdYrLs() override;

  QSpinBox* spnYear = nullptr;
  TRdYrCriteria Criteria() const;
  TRdYrData& Data() { return data_; }

 protected:
  bool BuildData() override;
  void SetOwnVariables() override;

 private:
  TRdYrData data_;
  std::unique_ptr<qv::report::DatasetPipeline> plMaster_;
};

class TrepRdYrStuLs : public TrepRdYrLs {
  Q_OBJECT
 public:
  explicit TrepRdYrStuLs(TdmMain& main, QWidget* owner = nullptr);
};

class TrepPNRd6YrLs : public TrepRdYrLs {
  Q_OBJECT
 public:
  explicit TrepPNRd6YrLs(TdmMain& main, QWidget* owner = nullptr);
};
