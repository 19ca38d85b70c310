#pragma once
// TfrmResht "frmResht": Calculate Result Sheet. The user picks a range of classes, a test year
// and a period and starts the result calculation (TdmExp), which stores the results the report
// cards and result sheets print. The window needs the school's code: without one it says so and
// closes.
#include <QPointer>
#include <QString>

#include "framework/kvFrm.h"

class QComboBox;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class TLookupComboDlg;
class TdmExp;
class TdmMain;

// Said when Cancel stopped the calculation: its results are stored in one transaction, so none were.
inline const QString ResultsStoppedMessage =
    QStringLiteral("Result Calculation Process Stopped. Nothing was stored: the results are as they were before.");

class TfrmResht : public Tfrm {
  Q_OBJECT
 public:
  explicit TfrmResht(TdmMain& main, QWidget* owner = nullptr);
  ~TfrmResht() override;

  QPlainTextEdit* Memo1 = nullptr;
  TLookupComboDlg* cboFromClass = nullptr;
  TLookupComboDlg* cboToClass = nullptr;
  QSpinBox* spnYear = nullptr;
  QComboBox* cboPeriod = nullptr;  // item data: "1", "2"
  QPushButton* btnStart = nullptr;
  QPushButton* btnClose = nullptr;

  TdmExp* Dm() const { return dm_; }
  // Runs the calculation over the chosen range, year and period and reports how it ended.
  void btnStartClick();

 private:
  TdmMain& main_;
  TdmExp* dm_ = nullptr;
};
