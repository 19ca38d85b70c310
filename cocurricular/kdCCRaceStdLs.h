#pragma once
// TrepCCRaceStdLs, "Co-Curriculum Statistic By Standard (Race)" (form name "repCCRaceStdLs",
// Report > Co-Curriculum > Race Statistic): for the roll at the end of a month, the students of
// each group of a type in the range, per standard, by sex, race and citizenship. The rows are
// TCCRaceStdData's (pipeline "plMaster"); an empty range prints an empty report.
#include <memory>

#include "cocurricular/CCRaceStdData.h"
#include "framework/kvRBRep.h"

class QComboBox;
class QSpinBox;
class TCodeRange;
class TdmMain;
namespace qv::report {
class DatasetPipeline;
}

class TrepCCRaceStdLs : public TrepRbRep {
  Q_OBJECT
 public:
  explicit TrepCCRaceStdLs(TdmMain& main, QWidget* owner = nullptr);
  ~TrepCCRaceStdLs() override;
  TCCRaceStdData& Data() { return data_; }
  TCCRaceStdCriteria Criteria() const;
  bool PrepareData();
  void btnPrintClick(QAbstractButton* sender) override;

  QSpinBox *spnMonth = nullptr, *spnYear = nullptr;
  TCodeRange* rngGroup = nullptr;
  QComboBox* cboType = nullptr;  // "Uniform", "Club", "Sport"

 private:
  TCCRaceStdData data_;
  std::unique_ptr<qv::report::DatasetPipeline> plMaster_;
};
