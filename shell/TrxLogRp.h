#pragma once
// The print dialog of the audit-log viewer, "Print Transaction Log" (TrepPrnLog, form name
// "repPrnLog"): the log rows of a date range, optionally of one user and one document number,
// with or without their History text.
#include <QDate>
#include <memory>

#include "framework/kvRBRep.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class SqlQuery;
class Dataset;
namespace qv::report {
class DatasetPipeline;
}

class TrepPrnLog : public TrepRbRep {
  Q_OBJECT
 public:
  explicit TrepPrnLog(QWidget* owner = nullptr);
  ~TrepPrnLog() override;

  QLineEdit *edtFromDate = nullptr, *edtToDate = nullptr, *edtDocNo = nullptr;
  QComboBox* cboUserID = nullptr;
  QCheckBox* chkDetail = nullptr;
  SqlQuery* sqlTrxLog = nullptr;

  // Proposes the range of the viewer's log rows, first to last (the viewer's row is kept).
  void TakeRangeFrom(Dataset& log);
  // Opens the rows of the criteria; false after a message when a date does not convert.
  bool OpenLog();
  void btnPrintClick(QAbstractButton* sender) override;

 private:
  std::unique_ptr<qv::report::DatasetPipeline> plLog_;
};

// Opens the print dialog from the viewer (modal), its range proposed from the viewer's rows.
void ShowTrxLogPrint(QWidget* viewer, Dataset& log);
