#pragma once
// TrepHCGrdLs, "Head Count (1)" (form name "repHCGrdLs"): for one standard ("Standard", "1" to
// "6", preset "6") and one subject of a year the grade distributions of THCGrdLsData, one row per
// class or one for the standard ("Standard", chosen when the window shows). The class range and
// the end of the subject range are hidden. The layouts read plMaster (the rows) and their key
// lines through GetValue(plMaster.GradeStr, key).
#include <memory>

#include "headcount/HCGrdLsData.h"
#include "headcount/kdHCRep.h"

class QComboBox;
namespace qv::report {
class DatasetPipeline;
}

class TrepHCGrdLs : public TrepHCRep {
  Q_OBJECT
 public:
  explicit TrepHCGrdLs(TdmMain& main, QWidget* owner = nullptr);
  ~TrepHCGrdLs() override;
  THCGrdLsData& Data() { return data_; }
  QComboBox* cboStaID = nullptr;

 protected:
  QStringList BuildHeadCount(const THCRepCriteria& c) override;
  MemDataset* MasterTable() const override { return data_.Rows(); }
  void SetRangeVariables(const THCRepCriteria& c) override;

 private:
  THCGrdLsData data_;
  std::unique_ptr<qv::report::DatasetPipeline> plMaster_;
};
