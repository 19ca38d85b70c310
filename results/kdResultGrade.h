#pragma once
// The period analyses by grade windows, on the criteria frame:
//   - TrepResultGrade, "Result Analyse By Grade" (form name "repResultGrade"): class and subject
//     ranges, or "Multi Selection" of the subjects of the class range's standards in a check list
//     of six columns; "Test Year", "Period", two orders, each with its own layout;
//   - TrepResultGradeD, "Result Analyse By Grade (Individual)" ("repResultGradeD"): class range,
//     "Test Year", "Period"; the students of each class under it (pipelines plMaster, plDetail).
#include <memory>

#include "framework/RepCrit.h"
#include "results/ResultGradeData.h"

class QCheckBox;
class QComboBox;
class QListWidget;
class QSpinBox;
namespace qv::report {
class DatasetPipeline;
}

class TrepResultGrade : public TrepCrit {
  Q_OBJECT
 public:
  explicit TrepResultGrade(TdmMain& main, QWidget* owner = nullptr);
  ~TrepResultGrade() override;

  TResultGradeData& Data() { return data_; }
  TResultGradeCriteria Criteria() const;
  void btnPrintClick(QAbstractButton* sender) override;
  void chkMultiSelClick();
  // The layout name of an order ("By Std,Smester#,Class,Subject").
  static QString LayoutName(int order);

  QSpinBox* spnFromYear = nullptr;
  QComboBox* cboPeriod = nullptr;
  QCheckBox* chkPick = nullptr;  // "Multi Selection" of subjects
  QListWidget* clbSubject = nullptr;

 protected:
  void BuildReportData(SqlQuery&) override {}

 private:
  void orderLayout();
  TResultGradeData data_;
  std::unique_ptr<qv::report::DatasetPipeline> plMaster_;
};

class TrepResultGradeD : public TrepCrit {
  Q_OBJECT
 public:
  explicit TrepResultGradeD(TdmMain& main, QWidget* owner = nullptr);
  ~TrepResultGradeD() override;

  TResultGradeDData& Data() { return data_; }
  TResultGradeCriteria Criteria() const;
  void btnPrintClick(QAbstractButton* sender) override;

  QSpinBox* spnFromYear = nullptr;
  QComboBox* cboPeriod = nullptr;

 protected:
  void BuildReportData(SqlQuery&) override {}

 private:
  TResultGradeDData data_;
  std::unique_ptr<qv::report::DatasetPipeline> plMaster_, plDetail_;
};
