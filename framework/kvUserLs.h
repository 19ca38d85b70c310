#pragma once
// TrepUserLs, the report window "User Listing" (form name "repUserLs"): the login users of
// table Users between two codes, teachers still serving, other users or all, ordered by code,
// name or group.
#include <memory>

#include "UserLsData.h"
#include "kvRBRep.h"

class QComboBox;
class SqlQuery;
#include "CodeRange.h"
namespace qv::report {
class DatasetPipeline;
}

class TrepUserLs : public TrepRbRep {
  Q_OBJECT
 public:
  explicit TrepUserLs(QWidget* owner = nullptr);
  ~TrepUserLs() override;

  // The report's data (the users printed, pipeline "plMaster").
  TUserLsData& Data() { return data_; }
  // The criteria the controls give.
  TUserLsCriteria Criteria() const;
  void btnPrintClick(QAbstractButton* sender) override;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  // The criteria controls (tests find them by these object names).
  TCodeRange* rngCode = nullptr;  // cboFromCode, cboToCode
  TCodeCombo *cboFromCode = nullptr, *cboToCode = nullptr;
  QComboBox *cboOrderBy = nullptr, *cboType = nullptr;
  TUserLsData data_;
  std::unique_ptr<qv::report::DatasetPipeline> plMaster_;
};
