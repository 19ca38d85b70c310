#pragma once
// The UPSR subject analysis windows: TrepUPSRSDtnT "UPSR Subject Analysis by Test" (form name
// "repUPSRSDtnT") and TrepUPSRSDtnS "UPSR Subject Analysis by Semester" ("repUPSRSDtnS"). They grade
// the current students of a class range of one standard in the UPSR papers from one test or one
// period and print the distinctions (listing or summary) or the per-paper analysis (one chosen
// paper or all). Pipelines plMaster, plDetail (linked by Category) and plSubject; the report key
// is the report type's text.
#include <array>
#include <memory>

#include "framework/kvRBRep.h"
#include "results/UpsrSDtnData.h"

class QComboBox;
class QGroupBox;
class QSpinBox;
class TCodeRange;
class TdmMain;
namespace qv::report {
class DatasetPipeline;
}

class TrepUPSRSDtn : public TrepRbRep {
  Q_OBJECT
 public:
  TrepUPSRSDtn(TdmMain& main, bool byTest, QWidget* owner);
  ~TrepUPSRSDtn() override;

  const TUpsrSDtnData& Data() const { return data_; }
  TUpsrSDtnCriteria Criteria() const;
  // Checks the criteria and builds the tables; true when there is something to print.
  bool PrepareData();
  void btnPrintClick(QAbstractButton* sender) override;

 protected:
  // The test or period box, made by the window before Finish().
  void Finish(QComboBox* chooser, const QString& caption);

 private:
  void cboRepTypeChange();
  TdmMain& main_;
  bool byTest_;
  TUpsrSDtnData data_;
  TCodeRange* rngClass = nullptr;
  QSpinBox* spnYear = nullptr;
  QComboBox *cboChooser = nullptr, *cboRepType = nullptr, *cboSubject = nullptr;
  QGroupBox* grpControl = nullptr;
  std::array<QSpinBox*, 5> spedt{};
  std::unique_ptr<qv::report::DatasetPipeline> plMaster_, plDetail_, plSubject_;
};

class TrepUPSRSDtnT : public TrepUPSRSDtn {
  Q_OBJECT
 public:
  explicit TrepUPSRSDtnT(TdmMain& main, QWidget* owner = nullptr);
};

class TrepUPSRSDtnS : public TrepUPSRSDtn {
  Q_OBJECT
 public:
  explicit TrepUPSRSDtnS(TdmMain& main, QWidget* owner = nullptr);
};
