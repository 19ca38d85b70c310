#pragma once
// TrepMarkLs, the report window "Mark Sheet Listing" (form name "repMarkLs"): the stored mark
// sheets of a class range, subject range, year and test range, each with its lines, and on
// request the students of each sheet grouped into passed, failed and absent with counts and
// percentages. Opened from the report menu and from the mark sheet window's print button
// (ShowMarkListing).
#include <memory>

#include "framework/kvRBRep.h"
#include "marks/MarkLsData.h"

class QCheckBox;
class QComboBox;
class QSpinBox;
class TCodeRange;
class TdmMain;
namespace qv::report {
class DatasetPipeline;
}

class TrepMarkLs : public TrepRbRep {
  Q_OBJECT
 public:
  explicit TrepMarkLs(TdmMain& main, QWidget* owner = nullptr);
  ~TrepMarkLs() override;

  TMarkLsData& Data() { return data_; }
  TMarkLsCriteria Criteria() const;
  // One sheet as the criteria: both class boxes, both subject boxes, both test boxes and the year.
  void SetSheet(const QString& cls, const QString& subject, int testNo, int testYear);
  // Checks the criteria and builds the report's data ("No record to print !" when no sheet
  // matches), tells which standards could not be grouped, and sets the report variables. True
  // when there is something to print.
  bool PrepareData();
  void btnPrintClick(QAbstractButton* sender) override;

 private:
  TdmMain& main_;
  TCodeRange *rngClass = nullptr, *rngSubj = nullptr;
  QSpinBox *spnFromYear = nullptr, *spnFromTest = nullptr, *spnToTest = nullptr;
  QComboBox* cboOrder = nullptr;
  QCheckBox* chkGrp = nullptr;
  TMarkLsData data_;
  std::unique_ptr<qv::report::DatasetPipeline> plMaster_, plDetail_, plSource_, plPass_, plFail_, plAbsent_;
};

// Opens the Mark Sheet Listing on one sheet. Modal: shows the window modally with these criteria.
// Not modal: prints at once (the preview for the service user, else the printer) and closes.
void ShowMarkListing(TdmMain& main, QWidget* owner, const QString& cls, const QString& subject, int testNo, int testYear,
                     bool modal);
