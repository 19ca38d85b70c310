#pragma once
// TrepReadStdLs, "Reading Habit By Standard (Jauhari)" (form name "repReadStdLs"): the books
// read per standard in each month of a half-year (TReadStdData), with the school's library books,
// current students and books per student in the heading.
#include <memory>

#include "reading/ReadStdData.h"
#include "reading/kdReadRep.h"

namespace qv::report {
class DatasetPipeline;
}

class TrepReadStdLs : public TrepReadRep {
  Q_OBJECT
 public:
  explicit TrepReadStdLs(TdmMain& main, QWidget* owner = nullptr);
  ~TrepReadStdLs() override;

  QSpinBox* spnYear = nullptr;
  TReadStdCriteria Criteria() const;
  TReadStdData& Data() { return data_; }

 protected:
  bool BuildData() override;
  void SetOwnVariables() override;

 private:
  TReadStdData data_;
  std::unique_ptr<qv::report::DatasetPipeline> plMaster_;
};
