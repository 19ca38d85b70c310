#pragma once
// TrepMarkGrade, the report window "Mark Analyse By Grade" (form name "repMarkGrade"): the grade
// counts of every mark sheet of the ranges (or of picked subjects) by sex, with passes and
// percentages, in five orders, each with its own layout (TMarkGradeData's work table through
// the pipeline plMaster).
#include <memory>

#include "framework/CodeRange.h"
#include "framework/kvRBRep.h"
#include "results/MarkGradeData.h"

class TdmMain;
class QCheckBox;
class QComboBox;
class QListWidget;
class QSpinBox;
namespace qv::report {
class DatasetPipeline;
}

class TrepMarkGrade : public TrepRbRep {
  Q_OBJECT
 public:
  explicit TrepMarkGrade(TdmMain& main, QWidget* owner = nullptr);
  ~TrepMarkGrade() override;

  TMarkGradeData& Data() { return data_; }
  TMarkGradeCriteria Criteria() const;
  void btnPrintClick(QAbstractButton* sender) override;
  // The layout name of an order ("By Std,Subject,Class,Test#").
  static QString LayoutName(int order);

 private:
  void cboOrderChange();
  void chkMultiSelClick();
  TdmMain& main_;
  TCodeRange *rngClass = nullptr, *rngSubj = nullptr;
  QSpinBox *spnFromTest = nullptr, *spnToTest = nullptr, *spnFromYear = nullptr;
  QComboBox* cboOrder = nullptr;
  QCheckBox* chkMultiSel = nullptr;
  QListWidget* clbSubject = nullptr;
  TMarkGradeData data_;
  std::unique_ptr<qv::report::DatasetPipeline> plMaster_;
};
