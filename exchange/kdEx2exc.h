#pragma once
// TfrmEx2exc, "Export to Excel" (form name "frmEx2exc", Tools > Export to Excel): three pages
// (Student, Parents, Teacher), each a list of the table's fields to tick and its ranges; the rows
// go to a workbook or a CSV file named after the page in the chosen folder (TEx2excData).
#include <QString>

#include "exchange/Ex2excData.h"
#include "framework/kvFrm.h"

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QToolButton;
class TLookupCombo;
class TdmMain;

class TfrmEx2exc : public Tfrm {
  Q_OBJECT
 public:
  explicit TfrmEx2exc(TdmMain& main, QWidget* owner = nullptr);
  ~TfrmEx2exc() override;

  QTabWidget* pgeFile;
  QListWidget* chkStu;
  QListWidget* chkPrt;
  QListWidget* chkTch;
  TLookupCombo* cboFromClass;
  TLookupCombo* cboToClass;
  TLookupCombo* cboFromCode;
  TLookupCombo* cboToCode;
  QComboBox* cboStatus;
  TLookupCombo* cboFromPrt;
  TLookupCombo* cboToPrt;
  TLookupCombo* cboFromTch;
  TLookupCombo* cboToTch;
  QComboBox* cboTchSta;
  QRadioButton* rbXls;
  QRadioButton* rbCsv;
  QLineEdit* edtDataBase;
  QToolButton* btnDataBase;
  QPushButton* btnExport;
  QPushButton* btnClose;

  TEx2excCriteria Criteria() const;
  // Ticks (or unticks) a field of the current page's list.
  void Tick(const QString& field, bool on = true);
  void SetFolder(const QString& folder);
  // The file Export writes: the path in the box, typed or chosen; a folder gets the page's file,
  // a name without extension the file type's; a relative path is the school folder's.
  QString ExportFile() const;
  TEx2excData& Data() { return data_; }

 public Q_SLOTS:
  void edtDataBaseCustomDlg();
  void btnExportClick();

 private:
  void rebuildFileName();
  void typedPath();
  QListWidget* currentList() const;

  TdmMain& main_;
  TEx2excData data_;
  QString folder_;
};
