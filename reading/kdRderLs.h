#pragma once
// The reading-partner (Rakan Pembaca) report windows (data: RderData):
//   TrepRderStuLs  "Student Reading Info (Rakan Pembaca)"       (form name "repRderStuLs")
//   TrepRkYrStuLs  "Student 6 Years Reading (Rakan Pembaca)"    (form name "repRkYrStuLs")
//   TrepRderStdLs  "Reading Habit By Standard (Rakan Pembaca)"  (form name "repRderStdLs")
//   TrepRkRwStuLs  "Reading Reward By Student (Rakan Pembaca)"  (form name "repRkRwStuLs")
//   TrepRkRwStdLs  "Reading Reward By Standard (Rakan Pembaca)" (form name "repRkRwStdLs")
#include <memory>

#include "reading/RderData.h"
#include "reading/kdReadRep.h"

class QCheckBox;
namespace qv::report {
class DatasetPipeline;
}

class TrepRderStuLs : public TrepReadRep {
  Q_OBJECT
 public:
  explicit TrepRderStuLs(TdmMain& main, QWidget* owner = nullptr);
  ~TrepRderStuLs() override;

  QSpinBox* spnYear = nullptr;
  TRderClassCriteria Criteria() const;
  TRderStuData& Data() { return data_; }

 protected:
  bool BuildData() override;
  void SetOwnVariables() override;

 private:
  TRderStuData data_;
  std::unique_ptr<qv::report::DatasetPipeline> plMaster_;
};

// The year is always the work date's.
class TrepRkYrStuLs : public TrepReadRep {
  Q_OBJECT
 public:
  explicit TrepRkYrStuLs(TdmMain& main, QWidget* owner = nullptr);
  ~TrepRkYrStuLs() override;

  QSpinBox* spnYear = nullptr;
  TRderClassCriteria Criteria() const;
  TRkYrData& Data() { return data_; }

 protected:
  bool BuildData() override;
  void SetOwnVariables() override;

 private:
  TRkYrData data_;
  std::unique_ptr<qv::report::DatasetPipeline> plMaster_;
};

// Prints whatever it finds, standards without students included.
class TrepRderStdLs : public TrepReadRep {
  Q_OBJECT
 public:
  explicit TrepRderStdLs(TdmMain& main, QWidget* owner = nullptr);
  ~TrepRderStdLs() override;

  QSpinBox* spnYear = nullptr;
  TRderStdCriteria Criteria() const;
  TRderStdData& Data() { return data_; }

 protected:
  bool BuildData() override;
  void SetOwnVariables() override;

 private:
  TRderStdData data_;
  std::unique_ptr<qv::report::DatasetPipeline> plMaster_;
};

// The two reward windows: the class range, "Until Month" and "Year"; by student also "Order By"
// and "View qualify student only".
class TrepRkRwLs : public TrepReadRep {
  Q_OBJECT
 public:
  TrepRkRwLs(TdmMain& main, bool byStudent, const QString& formName, const QString& caption, QWidget* owner);
  ~TrepRkRwLs() override;

  QSpinBox *spnSMon = nullptr, *spnEMon = nullptr, *spnYear = nullptr;
  QCheckBox* chkQualify = nullptr;
  TRkRwCriteria Criteria() const;
  TRkRwStuData* StudentData() { return stu_.get(); }
  TRkRwStdData* StandardData() { return std_.get(); }

 protected:
  bool BuildData() override;
  void SetOwnVariables() override;

 private:
  std::unique_ptr<TRkRwStuData> stu_;
  std::unique_ptr<TRkRwStdData> std_;
  std::unique_ptr<qv::report::DatasetPipeline> plMaster_;
};

class TrepRkRwStuLs : public TrepRkRwLs {
  Q_OBJECT
 public:
  explicit TrepRkRwStuLs(TdmMain& main, QWidget* owner = nullptr);
};

class TrepRkRwStdLs : public TrepRkRwLs {
  Q_OBJECT
 public:
  explicit TrepRkRwStdLs(TdmMain& main, QWidget* owner = nullptr);
};
