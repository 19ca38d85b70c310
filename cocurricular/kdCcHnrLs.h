#pragma once
// TrepCcHnrLs, "Co-Curriculum Honour Report" (form name "repCcHnrLs", opened by the honours
// window's Print): one row per student and honour over a student and class range (status), or
// for the students picked one by one, with the honour's date range and type, the period whose
// remark lines print under each row ("Penggal 1", "Penggal 2", "Tahunan") and the order. The
// rows are TCcHnrLsData's (pipelines "plMaster" and "plDetail", the lines re-read for each row).
#include <memory>

#include "cocurricular/CcHnrLsData.h"
#include "framework/RepCrit.h"

class QComboBox;
class QDateEdit;
namespace qv::report {
class DatasetPipeline;
}

class TrepCcHnrLs : public TrepCrit {
  Q_OBJECT
 public:
  explicit TrepCcHnrLs(TdmMain& main, QWidget* owner = nullptr);
  ~TrepCcHnrLs() override;
  static TRepCritDef Definition();
  TCcHnrLsData& Data() { return data_; }
  TCcHnrLsCriteria Criteria() const;

  QDateEdit *dtpFromDate = nullptr, *dtpToDate = nullptr;
  QComboBox* cboCCType = nullptr;  // "All", "Pasukan", "Persatuan", "Sukan"
  QComboBox* cboPeriod = nullptr;  // "Penggal 1", "Penggal 2", "Tahunan"

 protected:
  void BuildReportData(SqlQuery& students) override;
  QString OwnRangeError() const override;
  void SetOwnVariables() override;

 private:
  TCcHnrLsData data_;
  std::unique_ptr<qv::report::DatasetPipeline> plMaster_, plDetail_;
};
