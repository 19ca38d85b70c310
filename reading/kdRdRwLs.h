#pragma once
// The reading-award reports of the Jauhari and Nilam 2020 schemes (RdRwData, RdRwStuData):
//   TrepRdRwStdLs    "Reading Reward By Standard (Jauhari)"       (form name "repRdRwStdLs")
//   TrepRdRwStuLs    "Reading Reward By Student (Jauhari)"        (form name "repRdRwStuLs")
//   TrepPNRdRwStdLs  "Reading Reward By Standard (2020 Format)"   (form name "repPNRdRwStdLs")
//   TrepPNRdRwStuLs  "Reading Reward By Student (2020 Format)"    (form name "repPNRdRwStuLs",
//                    menu item "repPNRdRwdstuLs")
// Criteria: the class range, "Until Month" and "Year"; by student also "Order By", "Top",
// "View qualify student only" and "For current year" (Nilam 2020: with its own "Year/Mon." run,
// shown only while ticked). By student the layouts read the rows through a pipeline that stops
// at the builder's print count (the Top of "Total#,Class").
#include <memory>

#include "reading/RdRwStuData.h"
#include "reading/kdReadRep.h"

class QCheckBox;
namespace qv::report {
class DatasetPipeline;
}

class TrepRdRwLs : public TrepReadRep {
  Q_OBJECT
 public:
  TrepRdRwLs(TdmMain& main, TRewardScheme scheme, bool byStudent, const QString& formName, const QString& caption,
             QWidget* owner);
  ~TrepRdRwLs() override;

  QSpinBox *spnSMon = nullptr, *spnEMon = nullptr, *spnYear = nullptr, *spnTop = nullptr;
  QCheckBox *chkQualify = nullptr, *chkCurrent = nullptr;
  TRdRwCriteria Criteria() const;
  bool ByStudent() const { return stu_ != nullptr; }
  TRdRwStdData* StdData() const { return std_.get(); }
  TRdRwStuData* StuData() const { return stu_.get(); }
  // The rows the layouts print (by student: down to the print count).
  int PrintedRows();
  // Shows the "Year/Mon." run while "For current year" is ticked (Nilam 2020 by student).
  void chkCurrentYearClick();

 protected:
  bool BuildData() override;
  void SetOwnVariables() override;

 private:
  TRewardScheme scheme_;
  std::unique_ptr<TRdRwStdData> std_;
  std::unique_ptr<TRdRwStuData> stu_;
  std::unique_ptr<qv::report::DatasetPipeline> plMaster_;
};

class TrepRdRwStdLs : public TrepRdRwLs {
  Q_OBJECT
 public:
  explicit TrepRdRwStdLs(TdmMain& main, QWidget* owner = nullptr);
};

class TrepRdRwStuLs : public TrepRdRwLs {
  Q_OBJECT
 public:
  explicit TrepRdRwStuLs(TdmMain& main, QWidget* owner = nullptr);
};

class TrepPNRdRwStdLs : public TrepRdRwLs {
  Q_OBJECT
 public:
  explicit TrepPNRdRwStdLs(TdmMain& main, QWidget* owner = nullptr);
};

class TrepPNRdRwStuLs : public TrepRdRwLs {
  Q_OBJECT
 public:
  explicit TrepPNRdRwStuLs(TdmMain& main, QWidget* owner = nullptr);
};
