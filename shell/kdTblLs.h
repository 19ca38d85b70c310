#pragma once
// TrepTblLs, the report window "Table Listing" (form name "repTblLs"): the codes and descriptions
// of one code table of its fixed list, in a code range, by code or by description. The report
// key is "<display text> Listing"; one factory layout (folder "Table Listing") serves them all.
// ShowTableListing opens it modally preset to one code table, as the print button of every
// code-table window does.
#include <QString>
#include <memory>

#include "framework/kvRBRep.h"
#include "shell/TblLsData.h"

class QComboBox;
class TCodeCombo;
class TCodeRange;
class TdmMain;
namespace qv::report {
class DatasetPipeline;
}

class TrepTblLs : public TrepRbRep {
  Q_OBJECT
 public:
  explicit TrepTblLs(TdmMain& main, QWidget* owner = nullptr);
  ~TrepTblLs() override;

  TTblLsData& Data() { return data_; }
  TTblLsCriteria Criteria() const;
  // Chooses the table (one of the list, any case): re-keys the report, re-reads the codes and
  // sets the range to the table's lowest and highest code. False for a table not in the list.
  bool SelectTable(const QString& table);
  // Checks the range and reads the rows ("No record to print !" when there is none), then sets
  // the report variables. True when there is something to print.
  bool PrepareData();
  void btnPrintClick(QAbstractButton* sender) override;

 private:
  void cboRepTypeChange();
  // The lookup of the table's codes (Code, Description) for one box of the range.
  void pickCode(TCodeCombo* box);
  TdmMain& main_;
  QComboBox *cboRepType = nullptr, *cboOrder = nullptr;
  TCodeRange* rngCode = nullptr;  // cboFromCode, cboToCode
  TTblLsData data_;
  std::unique_ptr<qv::report::DatasetPipeline> plMaster_;
};

// Opens the listing for the table (one of the listing's fixed list of code tables), its code
// range set to the table's lowest and highest code, modally (it returns when the window is
// closed); the window frees itself when closed.
void ShowTableListing(TdmMain& main, const QString& tableName);
