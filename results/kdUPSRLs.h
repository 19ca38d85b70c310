#pragma once
// TrepUPSRAchie, the report window "UPSR Achievement" (form name "repUPSRAchie"): the UPSR
// results of the students of a student and class range (current, former or all) or of picked
// students, in four report types ("UPSR Grade Listing", "UPSR Grade Analysis", "UPSR
// Certificate", "UPSR Passes Analysis"), each with its own layout; every print also runs the
// passes analysis into the report variables (TUpsrLsData: plMaster and the report variables).
#include <QStringList>
#include <memory>

#include "framework/CodeRange.h"
#include "framework/kvRBRep.h"
#include "results/UpsrLsData.h"

class TdmMain;
class QCheckBox;
class QComboBox;
class QDateEdit;
namespace qv::report {
class DatasetPipeline;
}

class TrepUPSRAchie : public TrepRbRep {
  Q_OBJECT
 public:
  explicit TrepUPSRAchie(TdmMain& main, QWidget* owner = nullptr);
  ~TrepUPSRAchie() override;

  static QStringList ReportTypes();
  QStringList MultiSelection;  // the picked student codes
  TUpsrLsData& Data() { return data_; }
  TUpsrLsCriteria Criteria() const;
  void btnPrintClick(QAbstractButton* sender) override;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void cboRepTypeChange();
  void chkMultiSelClick();
  void pickStudents();
  TdmMain& main_;
  TCodeRange *rngCode = nullptr, *rngClass = nullptr;
  QComboBox *cboOrderBy = nullptr, *cboStatus = nullptr, *cboRepType = nullptr;
  QCheckBox* chkMultiSel = nullptr;
  QDateEdit* dtpPrintDate = nullptr;
  TUpsrLsData data_;
  std::unique_ptr<qv::report::DatasetPipeline> plMaster_;
};
