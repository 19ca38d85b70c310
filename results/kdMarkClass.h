#pragma once
// TrepMarkClass, the ten test analysis windows by grade ("Mark Analysis By Class",
// "TP Analysis By Subject (All Standard)" ...): one window class made from a member of
// MarkAnalysisDefs(). Criteria: subject and class ranges (the subject range offers the member's
// subjects only, through the window's own subject list), "Test #", "Test Year", the member's one
// "Order By" item and, in "TP Analysis By Class", "Status" (the class size of current or of all
// students). The report key is the caption + " - By " + the order item; the layout prints
// TMarkAnalysisData's work table through the pipeline plMaster.
#include <memory>

#include "framework/RepCrit.h"
#include "results/MarkAnalysisData.h"

class QComboBox;
class QSpinBox;
class SqlQuery;
namespace qv::report {
class DatasetPipeline;
}

class TrepMarkClass : public TrepCrit {
  Q_OBJECT
 public:
  TrepMarkClass(TdmMain& main, const TMarkAnalysisDef& def, QWidget* owner = nullptr);
  ~TrepMarkClass() override;

  TMarkAnalysisData& Data() { return *data_; }
  TMarkAnalysisCriteria Criteria() const;
  void btnPrintClick(QAbstractButton* sender) override;
  // The window's own list of the member's subjects, which its subject range checks and searches.
  SqlQuery* SubjectList() const { return subjects_.get(); }

  QSpinBox *spnFromTest = nullptr, *spnFromYear = nullptr;

 protected:
  void BuildReportData(SqlQuery&) override {}

 private:
  std::unique_ptr<TMarkAnalysisDb> source_;
  std::unique_ptr<TMarkAnalysisData> data_;
  std::unique_ptr<SqlQuery> subjects_;
  std::unique_ptr<qv::report::DatasetPipeline> plMaster_;
};
