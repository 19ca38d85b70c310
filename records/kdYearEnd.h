#pragma once
// TfrmYearEnd, "Year End Process" (form name "frmYearEnd", Tools > Year End Process, opened by the
// main window only while the user is alone on the school): the Last School Date, what the year end
// does, and whether the year's results are calculated first (a choice for the service login only;
// everybody else always calculates them). Start asks, runs the year end of its TdmYearEnd behind
// the progress window, says "Year End Process Completed." and closes; an error is shown and the
// window stays open. Without a Last School Date Start stays disabled.
#include "framework/kvFrm.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;
class TdmMain;
class TdmYearEnd;

class TfrmYearEnd : public Tfrm {
  Q_OBJECT
 public:
  explicit TfrmYearEnd(TdmMain& main, QWidget* owner = nullptr);
  ~TfrmYearEnd() override;

  TdmYearEnd* DataModule() const { return dm_; }

  QLabel* Label1;
  QLineEdit* edtYearEnd;
  QTextEdit* richEdtMemo;
  QCheckBox* chkCalcResult;
  QPushButton* btnStart;
  QPushButton* btnClose;

 public Q_SLOTS:
  void btnStartClick();

 private:
  TdmYearEnd* dm_;
};
