#pragma once
// TrepClassA, "Class Analysis" (form name "repClassA"): for every open class of a class range
// and session, the form teacher and four counts of the class's current students by sex, race,
// parent income band or co-curricular membership, with the class total. The rows are
// TClassAData's (pipeline "plMaster"); the criterion reaches the layout through Rep_Title and
// TitleCol1 to TitleCol4, while the report key stays "repClassA-Gender".
#include <QComboBox>
#include <QLineEdit>
#include <array>
#include <memory>

#include "framework/kvRBRep.h"
#include "listings/ClassAData.h"

class TCodeRange;
class TCodeCombo;
class TdmMain;
namespace qv::report {
class DatasetPipeline;
}

class TrepClassA : public TrepRbRep {
  Q_OBJECT
 public:
  explicit TrepClassA(TdmMain& main, QWidget* owner = nullptr);
  ~TrepClassA() override;
  TClassAData& Data() { return data_; }
  TClassACriteria Criteria() const;
  bool PrepareData();
  void btnPrintClick(QAbstractButton* sender) override;

  QComboBox *cboRepType = nullptr, *cboSession = nullptr;
  TCodeCombo *cboFromCode = nullptr, *cboToCode = nullptr;
  std::array<QLineEdit*, 4> edt{};
  TCodeRange* rngClass = nullptr;  // cboFromCode, cboToCode

 private:
  TdmMain& main_;
  TClassAData data_;
  std::unique_ptr<qv::report::DatasetPipeline> plMaster_;
};
