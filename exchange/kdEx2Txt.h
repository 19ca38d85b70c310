#pragma once
// TfrmEx2Txt, the window "Import/Export to Text File" (form name "frmEx2Txt"): exchanges student
// data with outside school systems through text files. The students are a class range, or with
// "Multi Selection" the students picked through the search dialog (each pick adds to the list).
// The tab "HEM" writes the HEM student files and imports new students from HEM over ODBC; the
// tabs "SAP" and "TOV" write the six files of the examination-analysis system; the tab "E-Nilam"
// writes the three reading-programme files with the activity codes chosen for its four activities. The files go to
// the folder chosen through "Set Path"; until one is chosen Export does nothing. "Set User Rights"
// is the window's command (F7).
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <array>

#include "framework/kvFrm.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTabBar;
class QToolButton;
class TCodeRange;
class TdmMain;
struct TEx2TxtSelection;
struct TExamCriteria;
struct TENilamRequest;
class TLookupCombo;

class TfrmEx2Txt : public Tfrm {
  Q_OBJECT
 public:
  // The kinds of file a tab stands for; the tab's index maps to one through TabKind.
  enum class TTab { Hem, Sap, Tov, Nilam };

  explicit TfrmEx2Txt(TdmMain& main, QWidget* owner = nullptr);
  ~TfrmEx2Txt() override;

  TTab TabKind(int index) const;
  TTab ActiveTab() const;
  void SetActiveTab(TTab tab);
  // The base name of the active tab's main file: "TMURID" (HEM), "DPelPep" (SAP and TOV).
  QString MainFileBase() const;
  // The folder chosen (empty until one is) and the main file's full name shown in "Path".
  QString Folder() const { return folder_; }
  QString FileName() const;
  void SetFolder(const QString& folder);
  void edtDataBaseCustomDlg();

  // Multi Selection on or off: the picks are forgotten either way.
  void chkMultiSelClick();
  // What closing the search dialog with these student codes picked does: adds them to the picks.
  void AddPicked(const QStringList& codes);
  const QStringList& Picked() const { return picked_; }

  TEx2TxtSelection Selection() const;
  TExamCriteria ExamCriteria() const;
  // What the E-Nilam tab asks of the E-Nilam files: the selection, folder and activity boxes.
  TENilamRequest NilamRequest(const TEx2TxtSelection& sel) const;
  void btnExportClick();
  void btnImportClick();

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  void tsFormatChange();
  void pickStudents();
  void closeHem();
  void exportNilam(const TEx2TxtSelection& sel);
  TdmMain& main_;
  QString folder_;
  QStringList picked_;
  QString hemName_;
  TCodeRange* rngClass = nullptr;
  QCheckBox* chkMultiSel = nullptr;
  QLineEdit* cboFromCode = nullptr;
  QToolButton* btnPick = nullptr;
  QLineEdit* edtDataBase = nullptr;
  QToolButton* btnDataBase = nullptr;
  QTabBar* tsFormat = nullptr;
  QGroupBox *gbHem = nullptr, *gbSap = nullptr, *gbTest = nullptr, *gbNlm = nullptr;
  std::array<TLookupCombo*, 4> cboActivity{};  // Bercerita, Bicara, Baca Bersama, Pinjam Buku
  QLineEdit* edtNewStuID = nullptr;
  QCheckBox *chkCDesc2 = nullptr, *chkCDesc = nullptr;
  std::array<QComboBox*, 7> cboMon{}, cboKod{}, cboMP{};
  QPushButton *btnImport = nullptr, *btnExport = nullptr, *btnClose = nullptr;
};
