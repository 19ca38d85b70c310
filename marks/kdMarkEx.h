#pragma once
// TfrmMarkEx, the window "Mark Sheet Export" (form name "frmMarkEx"): writes the mark sheet of one
// class, subject, year and test as a workbook (.xlsx) or a CSV file, one row per current student
// of the class in seat order, to be filled in elsewhere and read back by the mark sheet import.
// The file is named after the sheet ("1ACH01-20051.xlsx") in the folder chosen through "Set
// Path"; until a folder is chosen the name stays empty and Export does nothing. "Set User Rights"
// is the window's command (F7).
#include <QString>

#include "framework/kvFrm.h"
#include "marks/MarkExData.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QToolButton;
class TLookupCombo;
class TdmMain;

class TfrmMarkEx : public Tfrm {
  Q_OBJECT
 public:
  explicit TfrmMarkEx(TdmMain& main, QWidget* owner = nullptr);
  ~TfrmMarkEx() override;

  TMarkExCriteria Criteria() const;
  // The folder chosen (empty until one is) and the full file name shown.
  QString Folder() const { return folder_; }
  QString FileName() const;
  // The folder button: with a class and a subject, "Set Path" chooses the folder.
  void edtDataBaseCustomDlg();
  // Sets the folder as the folder button does on OK.
  void SetFolder(const QString& folder);
  void btnExportClick();

 private:
  void rebuildFileName();
  TdmMain& main_;
  TMarkExData data_;
  QString folder_;
  TLookupCombo *cboFromClass = nullptr, *cboFromSubj = nullptr;
  QSpinBox *spnFromTest = nullptr, *spnFromYear = nullptr;
  QLineEdit* edtDataBase = nullptr;
  QToolButton* btnDataBase = nullptr;
  QRadioButton *rbXls = nullptr, *rbCsv = nullptr;
  QCheckBox* chkExMark = nullptr;
  QPushButton *btnExport = nullptr, *btnClose = nullptr;
};
