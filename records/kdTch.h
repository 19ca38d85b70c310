#pragma once
// TfrmTch, "Teacher Maintenance": the staff register one teacher at a time on TdmTch, with the
// personal data on the Detail page and the inner pages for contact, school, remarks, the classes
// taught, library loans and the three kinds of jobs; a status switch between current and quit
// teachers with their count; the teacher's photo. Under the security check a teacher who is not
// a supervisor sees and edits only his own record.
#include "framework/kvDBFrm.h"

class TdmMain;
class QGroupBox;
class TPhotoBox;
class QLineEdit;
class QRadioButton;
class QTabWidget;
class TLookupComboDlg;
class TdmTch;
namespace qv::widgets {
class DBComboBox;
class DBEdit;
class DBGrid;
class DBMemo;
}  // namespace qv::widgets

class TfrmTch : public TfrmDB {
  Q_OBJECT
 public:
  explicit TfrmTch(TdmMain& main, QWidget* owner = nullptr);
  ~TfrmTch() override;

  TdmTch* dm = nullptr;

  // "Current" (true) or "Quit": search list, count query and table filter.
  void SetStatus(bool current);

 protected:
  void CreateDataModule() override;
  void SetEditMode(bool editing, DataSetState state) override;
  void changeEvent(QEvent* e) override;
  void showEvent(QShowEvent* e) override;

 private:
  bool widened_ = false;  // opened as wide as its pages need
  void FormCreate() override;
  void FormActivate();
  void RecountTotal();
  void DataChanged();
  void sBtnPrintClick();

  TdmMain& main_;
  // The controls (tests find them by these object names).
  qv::widgets::DBEdit* edtCode = nullptr;
  qv::widgets::DBEdit* edtName = nullptr;
  qv::widgets::DBComboBox* cboRace = nullptr;
  qv::widgets::DBComboBox* cboReligion = nullptr;
  qv::widgets::DBComboBox* cboSession = nullptr;
  qv::widgets::DBComboBox* cboType = nullptr;
  qv::widgets::DBMemo* memRemark = nullptr;
  TLookupComboDlg* cboNation = nullptr;
  TLookupComboDlg* cboState = nullptr;
  TLookupComboDlg* cboPosition = nullptr;
  QList<TLookupComboDlg*> cboJobs;  // cboTSCJOB1..6, cboTCCJOB1..6, cboHEMJOB1..6
  TPhotoBox* imgTch = nullptr;      // the teacher's photo
  QTabWidget* PageControl2 = nullptr;
  QWidget *tsContact = nullptr, *tsSchool = nullptr, *tsRemark = nullptr, *tsClass = nullptr, *tsLibrary = nullptr;
  qv::widgets::DBGrid* grdClass = nullptr;
  qv::widgets::DBGrid* grdLibrary = nullptr;
  qv::widgets::DBGrid* grdSide = nullptr;
  QGroupBox* rgStatus = nullptr;
  QRadioButton* rbCurrent = nullptr;
  QRadioButton* rbQuit = nullptr;
  QLineEdit* edtTotal = nullptr;
};
