#pragma once
// TrepRead20Ls, "Nilam 2020 Listing" (form name "repRead20Ls", opened from the Nilam 2020
// sheet's Print): the readings of one week (year, month, week 1 to 5) for a class range
// (TRead20LsData).
#include <memory>

#include "reading/Read20LsData.h"
#include "reading/kdReadRep.h"

namespace qv::report {
class DatasetPipeline;
}

class TrepRead20Ls : public TrepReadRep {
  Q_OBJECT
 public:
  explicit TrepRead20Ls(TdmMain& main, QWidget* owner = nullptr);
  ~TrepRead20Ls() override;

  QSpinBox *spnYear = nullptr, *spnMonth = nullptr, *spnWeek = nullptr;
  TRead20LsCriteria Criteria() const;
  TRead20LsData& Data() { return data_; }

 protected:
  bool BuildData() override;
  void SetOwnVariables() override;

 private:
  TRead20LsData data_;
  std::unique_ptr<qv::report::DatasetPipeline> plMaster_;
};
