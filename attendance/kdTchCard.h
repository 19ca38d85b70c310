#pragma once
// TrepTchCard, the report window "Teacher Card" (form name "repTchCard"): one card per member of
// staff with his particulars and photo, for a code range with the registration window, types,
// session and status chosen, or for the teachers picked one by one ("Multi Selection": several
// rows picked in the From code's search dialog, printed in pick order).
#include <QStringList>
#include <memory>

#include "attendance/TchCardData.h"
#include "framework/kvRBRep.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QListWidget;
class TCritCodeEdit;
namespace qv::report {
class DatasetPipeline;
}

class TrepTchCard : public TrepRbRep {
  Q_OBJECT
 public:
  explicit TrepTchCard(TdmMain& main, QWidget* owner = nullptr);
  ~TrepTchCard() override;

  TTchCardData& Data() { return data_; }
  TTchCardCriteria Criteria() const;
  void chkDateClick();
  void chkMultiSelClick();
  // Closing the From code's search dialog with these rows picked (multi selection).
  void cboFromCodeCloseDialog(const QStringList& codes);
  void btnPrintClick(QAbstractButton* sender) override;

  TCritCodeEdit *cboFromCode = nullptr, *cboToCode = nullptr;
  QCheckBox *chkMultiSel = nullptr, *chkDate = nullptr;
  QComboBox *cboOrderBy = nullptr, *cboStatus = nullptr, *cboSession = nullptr;
  QDateEdit *dtpStaDate = nullptr, *dtpEndDate = nullptr;
  QListWidget *clbType = nullptr, *lstPrintFor = nullptr;
  QStringList Picked;  // the picked codes, in pick order

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void resetRange();
  TdmMain& main_;
  TTchCardData data_;
  std::unique_ptr<qv::report::DatasetPipeline> plMaster_;
};
