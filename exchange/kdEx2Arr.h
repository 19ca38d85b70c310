#pragma once
// TfrmEx2Arr, "Export to Tessarine" (form name "frmEx2Arr", Tools > Export to Tessarine): sends
// one of the eight kinds of records to the school portal by hand. The class range limits the
// classes, students, subscribers, results and attendance; the year, period and title are the
// results', the date the attendance's. The record files go to the upload folder shown, which the
// button next to it changes; each is sent by the portal's upload script as soon as it is built.
// A run that fails says which kind failed and why, never that it completed.
#include <QString>

#include "exchange/kdPortalDm.h"
#include "framework/kvFrm.h"

class QButtonGroup;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QToolButton;
class TLookupCombo;
class TdmMain;

class TfrmEx2Arr : public Tfrm {
  Q_OBJECT
 public:
  explicit TfrmEx2Arr(TdmMain& main, QWidget* owner = nullptr);
  ~TfrmEx2Arr() override;

  QLineEdit* edtDataBase;
  QToolButton* btnDataBase;
  TLookupCombo* cboFromClass;
  TLookupCombo* cboToClass;
  QGroupBox* rgrpSelect;
  QButtonGroup* kinds;
  QSpinBox* spnYear;
  QComboBox* cboPeriod;
  QLineEdit* edtTitle;
  QDateEdit* dtpDate;
  QPushButton* btnExport;
  QPushButton* btnClose;

  TPortalKind Kind() const;
  void SetKind(TPortalKind kind);
  TPortalCriteria Criteria() const;
  // The record files' folder (the settings' upload folder until one is chosen).
  void SetFolder(const QString& folder);
  QString Folder() const { return settings_.UploadFolder(); }

 public Q_SLOTS:
  void rgrpSelectClick();
  void edtDataBaseCustomDlg();
  void btnExportClick();

 private:
  TdmMain& main_;
  TPortalSettings settings_;
};
