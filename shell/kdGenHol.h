#pragma once
// TfrmGenHol, the window "Generate Holiday" (form name "frmGenHol"), opened from the holiday
// window: adds or deletes the Fridays, Sundays or chosen Saturday weeks of a year, or every day
// of a period, for the marked standards, through the holiday window's data module.
#include "framework/kvFrm.h"
#include "shell/kdHDayDm.h"

class QCheckBox;
class QDateEdit;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;

class TfrmGenHol : public Tfrm {
  Q_OBJECT
 public:
  explicit TfrmGenHol(TdmHDay& dm, QWidget* owner = nullptr);

  QSpinBox* spnYear = nullptr;
  QLineEdit *edtToday = nullptr, *edtRemark = nullptr;
  QCheckBox *chkFri = nullptr, *chkSun = nullptr, *chkPeriod = nullptr, *chkA = nullptr;
  QListWidget *chkSat = nullptr, *chkStd = nullptr;
  QDateEdit *dtpSta = nullptr, *dtpEnd = nullptr;
  QPushButton *btnGen = nullptr, *btnDel = nullptr, *btnClose = nullptr;

  // What the controls select, and the codes of the marked standards in list order.
  THolidaySelection Selection() const;
  QStringList MarkedStandards() const;

  void btnGenAllClick();
  void btnDelAllClick();

 private:
  void chkPeriodClick();
  void weekDayClick();
  void chkAClick();
  void enablePeriod();
  void run(bool generate);
  TdmHDay& dm_;
};
