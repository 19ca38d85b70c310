#pragma once
// TrepVstLs, the report window "Visitor Listing" (form name "repVstLs"): the visitors of a range
// of IC numbers ("I/C No.", all of them at first), ordered by IC number or by name.
#include <memory>

#include "attendance/VstLsData.h"
#include "framework/kvRBRep.h"

class QComboBox;
class TCodeRange;
class TdmMain;
namespace qv::report {
class DatasetPipeline;
}

class TrepVstLs : public TrepRbRep {
  Q_OBJECT
 public:
  explicit TrepVstLs(TdmMain& main, QWidget* owner = nullptr);
  ~TrepVstLs() override;

  TVstLsData& Data() { return data_; }
  TVstLsCriteria Criteria() const;
  bool PrepareData();
  void btnPrintClick(QAbstractButton* sender) override;

  TCodeRange* rngCode = nullptr;
  QComboBox* cboOrderBy = nullptr;

 private:
  TVstLsData data_;
  std::unique_ptr<qv::report::DatasetPipeline> plMaster_;
};
