#pragma once
// TrepCcGrade, "Co-Curriculum Analyse By Grade" (form name "repCcGrade", Report > Co-Curriculum >
// Analyse By Grade): per class of the range, the students in each co-curricular grade, passed and
// failed, by sex and in per cent, for the year and the type chosen ("ALL": the overall mark). The
// rows are TCcGradeData's (pipeline "plMaster").
#include <memory>

#include "cocurricular/CcGradeData.h"
#include "framework/kvRBRep.h"

class QComboBox;
class QSpinBox;
class TCodeRange;
class TdmMain;
namespace qv::report {
class DatasetPipeline;
}

class TrepCcGrade : public TrepRbRep {
  Q_OBJECT
 public:
  explicit TrepCcGrade(TdmMain& main, QWidget* owner = nullptr);
  ~TrepCcGrade() override;
  TCcGradeData& Data() { return data_; }
  TCcGradeCriteria Criteria() const;
  // Checks, builds and sets the variables; false after the message when nothing is to print.
  bool PrepareData();
  void btnPrintClick(QAbstractButton* sender) override;

  TCodeRange* rngClass = nullptr;
  QSpinBox* spnFromYear = nullptr;
  QComboBox* cboExType = nullptr;  // "ALL", "Uniform", "Club", "Sport"

 private:
  TdmMain& main_;
  TCcGradeData data_;
  std::unique_ptr<qv::report::DatasetPipeline> plMaster_;
};
