#pragma once
// TrepEnrolStat, the window the four monthly enrolment statistics share: "Month" and "Year"
// (this month by default), "Check with absent" where the report offers it, and the rows of
// TEnrolStatData (pipeline "plMaster") under the report's title. There is no empty-report
// message: a school without rows prints an empty report.
#include <memory>

#include "framework/kvRBRep.h"
#include "listings/EnrolStatData.h"

class QCheckBox;
class QSpinBox;
class TdmMain;
namespace qv::report {
class DatasetPipeline;
}

class TrepEnrolStat : public TrepRbRep {
  Q_OBJECT
 public:
  TrepEnrolStat(TdmMain& main, TEnrolStatKind kind, const QString& formName, const QString& caption, const QString& title,
                QWidget* owner = nullptr);
  ~TrepEnrolStat() override;
  TEnrolStatData& Data() { return data_; }
  TEnrolStatCriteria Criteria() const;
  bool PrepareData();
  void btnPrintClick(QAbstractButton* sender) override;

  QSpinBox *spnMonth = nullptr, *spnYear = nullptr;
  QCheckBox* chkAbs = nullptr;  // by class (race) only

 private:
  TEnrolStatData data_;
  QString title_;
  std::unique_ptr<qv::report::DatasetPipeline> plMaster_;
};

// The report titles of the race members and of the religion member.
QString EnrolRaceTitle();
QString EnrolReligionTitle();
