#pragma once
// TrepTchLs, the report window "Teacher Listing" (form name "repTchLs"): teachers with their
// particulars, by code range or a chosen set, starting-date window, status, session and type,
// ordered by ID, name or position. The rows are copied into the work table tblMaster with the
// code-table descriptions and the photo, which the layouts print through plMaster.
#include <QStringList>
#include <memory>

#include "framework/kvRBRep.h"

#include "records/TchLsData.h"

class TdmMain;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QListWidget;
#include "framework/CodeRange.h"
namespace qv::report {
class DatasetPipeline;
}

class TrepTchLs : public TrepRbRep {
  Q_OBJECT
 public:
  explicit TrepTchLs(TdmMain& main, QWidget* owner = nullptr);
  ~TrepTchLs() override;

  // The report's data (work table tblMaster, pipeline "plMaster").
  TTchLsData& Data() { return data_; }

  // The criteria the controls give.
  TTchLsCriteria Criteria() const;
  // The teachers picked (multi selection), in pick order.
  const QStringList& SelectedCodes() const { return rngCode->Picked(); }
  void btnPrintClick(QAbstractButton* sender) override;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  TdmMain& main_;
  void ResetRange();
  void chkCheckDateClick();
  void chkMultiClick();
  // The criteria controls (tests find them by these object names).
  TCodeRange* rngCode = nullptr;  // cboFromCode, cboToCode
  TCodeCombo *cboFromCode = nullptr, *cboToCode = nullptr;
  QComboBox *cboOrderBy = nullptr, *cboStatus = nullptr, *cboSession = nullptr;
  QCheckBox *chkCheckDate = nullptr, *chkMulti = nullptr;
  QDateEdit *dtpFrom = nullptr, *dtpTo = nullptr;
  QListWidget* lstType = nullptr;   // Guru Besar, Teacher, Staff, JuruTeknik, Guard
  TTchLsData data_;
  std::unique_ptr<qv::report::DatasetPipeline> plMaster_;
};
