#pragma once
// TrepClassLs, the report window "Class Listing" (form name "repClassLs"): the classes of a code
// range and session, in standard and position order, each with its form teacher, monitors and
// subjects with their subject teachers.
#include <memory>

#include "framework/kvRBRep.h"
#include "records/ClassLsData.h"

class QComboBox;
class TCodeRange;
class TdmMain;
namespace qv::report {
class DatasetPipeline;
}

class TrepClassLs : public TrepRbRep {
  Q_OBJECT
 public:
  explicit TrepClassLs(TdmMain& main, QWidget* owner = nullptr);
  ~TrepClassLs() override;

  // The report's data (pipelines "plMaster" and "plDetail").
  TClassLsData& Data() { return data_; }
  // The criteria the controls give.
  TClassLsCriteria Criteria() const;
  // Builds the report's data behind the wait window; false (after its message) when there is
  // nothing to print or the criteria are refused.
  bool PrepareData();
  void btnPrintClick(QAbstractButton* sender) override;

 private:
  TdmMain& main_;
  // The criteria controls (tests find them by these object names).
  TCodeRange* rngClass = nullptr;  // cboFromClass, cboToClass
  QComboBox* cboSession = nullptr;
  TClassLsData data_;
  std::unique_ptr<qv::report::DatasetPipeline> plMaster_, plDetail_;
};
