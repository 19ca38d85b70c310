#pragma once
// TrepUserLs, the report window "User Listing" (form name "repUserLs"): the login users of
// table Users between two codes, teachers still serving, other users or all, ordered by code,
// name or group.
#include <memory>

#include "kvRBRep.h"

class QComboBox;
class SqlQuery;
namespace qv::report {
class DatasetPipeline;
}

class TrepUserLs : public TrepRbRep {
  Q_OBJECT
 public:
  explicit TrepUserLs(QWidget* owner = nullptr);
  ~TrepUserLs() override;

  QComboBox *cboFromCode = nullptr, *cboToCode = nullptr, *cboOrderBy = nullptr, *cboType = nullptr;
  SqlQuery* sqlMaster = nullptr;

  // The statement the current criteria give (the kept design text plus type and order).
  QString MasterSQL() const;
  void btnPrintClick(QAbstractButton* sender) override;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  QString designSQL_;
  std::unique_ptr<qv::report::DatasetPipeline> plMaster_;
};
