#pragma once
// TfrmNewClass, "New Class Process" (form name "frmNewClass", Tools > New Class Process): the
// number of students in a class, the promotion method and the standard (0 for all); Start asks,
// runs the new-class process of its TdmNewClass behind the progress window, reports the outcome
// and closes after a run without error.
#include "framework/kvFrm.h"

class QComboBox;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class TdmMain;
class TdmNewClass;

class TfrmNewClass : public Tfrm {
  Q_OBJECT
 public:
  explicit TfrmNewClass(TdmMain& main, QWidget* owner = nullptr);
  ~TfrmNewClass() override;

  TdmNewClass* DataModule() const { return dm_; }

  QPlainTextEdit* Memo1;
  QSpinBox* spnNoOfStu;
  QComboBox* cboType;  // the method's code is the item's data
  QSpinBox* spnStd;
  QPushButton* btnStart;
  QPushButton* btnClose;

 public Q_SLOTS:
  void btnStartClick();

 private:
  TdmNewClass* dm_;
};
