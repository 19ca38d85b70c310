#pragma once
// TrepStuCert, "Student Certificate" (form name "repStuCert"): one certificate per student of a
// class and code range (status, registration dates), or per student picked one by one, for the
// year chosen: particulars, class and class teacher, guardian, standing in the standard, conduct,
// reading figures and rewards, comments, co-curricular units and positions, duties, and the
// honours marked for the certificate. The criteria are the frame's (TrepCrit) with the year; the
// rows are TStuCertData's (pipelines "plMaster" and "plDetail", the honours re-read for each
// certificate printed).
#include <memory>

#include "framework/RepCrit.h"
#include "listings/StuCertData.h"

class QSpinBox;
namespace qv::report {
class DatasetPipeline;
}

class TrepStuCert : public TrepCrit {
  Q_OBJECT
 public:
  explicit TrepStuCert(TdmMain& main, QWidget* owner = nullptr);
  ~TrepStuCert() override;
  static TRepCritDef Definition();
  TStuCertData& Data() { return data_; }
  QSpinBox* spnFromYear = nullptr;
  // The standards left out by the last build.
  const QStringList& Warnings() const { return warnings_; }

 protected:
  void BuildReportData(SqlQuery& students) override;
  void SetOwnVariables() override;

 private:
  TStuCertData data_;
  QStringList warnings_;  // of the last build
  std::unique_ptr<qv::report::DatasetPipeline> plMaster_, plDetail_;
};
