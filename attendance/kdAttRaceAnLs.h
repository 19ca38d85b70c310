#pragma once
// TrepAttRaceAnLs, the report window "Monthly Race Analysis" (form name "repAttRaceAnLs"): one
// class's roll at each month's end of a year by sex and race, optionally only the students with no
// counted absence in the month ("Check with attendance").
#include <memory>

#include "attendance/AttAbsAnData.h"
#include "framework/kvRBRep.h"

class QCheckBox;
class QSpinBox;
class TCodeCombo;
namespace qv::report {
class DatasetPipeline;
}

class TrepAttRaceAnLs : public TrepRbRep {
  Q_OBJECT
 public:
  explicit TrepAttRaceAnLs(TdmMain& main, QWidget* owner = nullptr);
  ~TrepAttRaceAnLs() override;

  TAttRaceAnData& Data() { return data_; }
  TAttRaceAnCriteria Criteria() const;
  void btnPrintClick(QAbstractButton* sender) override;

  TCodeCombo* cboFromClass = nullptr;
  QSpinBox* spnFromYear = nullptr;
  QCheckBox* chkAtt = nullptr;

 private:
  TdmMain& main_;
  TAttRaceAnData data_;
  std::unique_ptr<qv::report::DatasetPipeline> plMaster_;
};
