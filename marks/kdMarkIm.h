#pragma once
// TfrmMarkImp, the dialog "Mark Sheet Import" (form name "frmMarkImp", opened modally from the
// processing menu): reads a mark sheet file written by the mark sheet export and filled in
// elsewhere (.xlsx, .xls or .csv), checks it through TMarkImport and stores the accepted rows;
// the refused rows are listed and print through "Data Integrity Check Error Log".
#include <memory>

#include "framework/kvFrm.h"
#include "marks/MarkImpData.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class TdmMain;

class TfrmMarkImp : public Tfrm {
  Q_OBJECT
 public:
  explicit TfrmMarkImp(TdmMain& main, QWidget* owner = nullptr);
  ~TfrmMarkImp() override;

  TMarkImport& Data() { return *imp_; }
  QStringList ErrorLines() const;

  void btnConnectClick();
  void btnImportClick();
  void btnPrintClick();
  // The file dialog of the file name box's button.
  void cboDataBaseDropDown();

 private:
  void fileNameChanged();
  TdmMain& main_;
  std::unique_ptr<TMarkImport> imp_;
  QLineEdit *edtDataBase = nullptr, *cboRemark = nullptr;
  QToolButton* cboDataBase = nullptr;
  QPlainTextEdit* memoErrLog = nullptr;
  QPushButton *btnConnect = nullptr, *btnImport = nullptr, *btnPrint = nullptr, *btnClose = nullptr;
};
