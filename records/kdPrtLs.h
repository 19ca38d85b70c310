#pragma once
// TrepPrtLs, the report window "Parent Report" (form name "repPrtLs"): parents between two IC
// numbers (or a picked set) in four report types, "Listing", "Card" (parents with a reference
// number), "Master List" and "Family Info (Current)" (each parent once, with the current
// children in the parent's care as guardian), each parent followed by the children.
#include <QStringList>
#include <memory>

#include "framework/kvRBRep.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class MemDataset;
class SqlQuery;
namespace qv::report {
class DatasetPipeline;
}

class TrepPrtLs : public TrepRbRep {
  Q_OBJECT
 public:
  explicit TrepPrtLs(QWidget* owner = nullptr);
  ~TrepPrtLs() override;

  QComboBox *cboFromCode = nullptr, *cboToCode = nullptr, *cboOrderBy = nullptr, *cboRepType = nullptr;
  QCheckBox *chkMulti = nullptr, *chkChildren = nullptr;
  QDateEdit* dtpPrintDate = nullptr;
  SqlQuery* sqlMaster = nullptr;   // the parents
  SqlQuery* sqlDetail = nullptr;   // the children of one parent (:IcNo)
  MemDataset* tblWork = nullptr;   // one row per parent, as printed
  QStringList MultiSelection;      // the picked IC numbers (multi selection)

  static QString DetailDesignSQL();
  // The parent and children statements the current criteria give.
  QString MasterSQL() const;
  QString DetailSQL() const;
  // Opens the parents for the criteria (false after a message when nothing can be printed).
  bool OpenMaster();
  // Fills the work table from the open parent query.
  void BuildReportData();
  // Re-reads the children of one parent.
  void OpenChildren(const QString& icNo);
  void btnPrintClick(QAbstractButton* sender) override;

 public Q_SLOTS:
  void cboRepTypeChange();
  void chkMultiClick();
  void cboFromCodeDropDown();

 private:
  bool CheckCode(QComboBox* cbo);
  QString designSQL_;
  std::unique_ptr<qv::report::DatasetPipeline> plMaster_;
  std::unique_ptr<qv::report::DatasetPipeline> plDetail_;
};
