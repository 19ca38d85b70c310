#pragma once
// TfrmDe2Arr, "Deletion to Tessarine" (form name "frmDe2Arr", Tools > Deletion to Tessarine):
// tells the school portal by hand what has gone: the students of the class range who quit in
// the date range, the teachers who quit in it, the closed classes of the range, or one
// subscriber (a parent's or guardian's name) of one student. Every object of the deleted level is
// marked; each file is sent by the portal's upload script. A failed run names the kind and never
// says it completed.
#include <QString>

#include "exchange/kdPortalDm.h"
#include "framework/kvFrm.h"

class QButtonGroup;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QToolButton;
class TLookupCombo;
class TdmMain;

class TfrmDe2Arr : public Tfrm {
  Q_OBJECT
 public:
  // The choices, in the order of the radio items.
  enum class Choice { QuitStudent, QuitTeacher, ClosedClass, Subscriber };

  explicit TfrmDe2Arr(TdmMain& main, QWidget* owner = nullptr);
  ~TfrmDe2Arr() override;

  QLineEdit* edtDataBase;
  QToolButton* btnDataBase;
  TLookupCombo* cboFromClass;
  TLookupCombo* cboToClass;
  QDateEdit* dtpFromDate;
  QDateEdit* dtpToDate;
  TLookupCombo* cboFromCode;
  QLineEdit* edtName;
  QGroupBox* rgrpSelect;
  QButtonGroup* kinds;
  QPushButton* btnExport;
  QPushButton* btnClose;

  Choice Selected() const;
  void Select(Choice choice);
  // The kind name of a choice: "Student", "Teacher", "Class", "Subscribers".
  static QString KindName(Choice choice);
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
