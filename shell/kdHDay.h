#pragma once
// TfrmHDay, the window "Holiday Maintenance" (form name "frmHDay"): the holidays of one standard
// at a time in a grid, with "Generate Week End" (the generator TfrmGenHol, for users with the
// second extra right, supervisors and the service user) and Print (the Holiday Listing).
#include <QPointer>

#include "framework/RecordFrm.h"

class QComboBox;
class QToolButton;
class TdmHDay;
class TdmMain;
namespace qv::widgets {
class DBGrid;
}

class TfrmHDay : public TfrmRecord {
  Q_OBJECT
 public:
  explicit TfrmHDay(TdmMain& main, QWidget* owner = nullptr);
  ~TfrmHDay() override;

  TdmHDay* dm = nullptr;
  QComboBox* cboStd = nullptr;
  QToolButton* sBtnGen = nullptr;
  qv::widgets::DBGrid* grdHDay = nullptr;

  DbConnection* Connection() const override;
  // The generate rule, read when the window was made.
  bool MayGenerate() const { return mayGenerate_; }

  void cboStdChange();
  void sBtnGenClick();
  void sBtnPrintClick();
  // Leaving the grid for another control of the window posts the row being edited.
  void grdExit(QWidget* old, QWidget* now);

 protected:
  virtual void CreateDataModule();
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  void fdsMasterStateChange();
  TdmMain& main_;
  bool mayGenerate_ = false;
  bool posting_ = false;  // a row is being posted on leaving the grid
  bool shown_ = false;
};

// Registers the holiday window ("frmHDay"), the Holiday Listing ("repHDayLs") and the Table
// Listing ("repTblLs") under their menu items' names.
void RegisterHolidayForms();
void UnregisterHolidayForms();
