#pragma once
// TfrmTblNC: the next year's class plan (NEWCLASS). Its button "A" (the print button's place)
// rebuilds the plan from this year's classes after "This will erase all New Class and append
// from Class table. <Y/N>?": Yes replaces every row by a copy of CLASS in one transaction, No
// changes nothing.
#include "shell/kdTbl.h"

class TfrmTblNC : public TfrmTbl {
  Q_OBJECT
 public:
  explicit TfrmTblNC(TdmMain& main, QWidget* owner = nullptr);

 public Q_SLOTS:
  void sBtnPrintClick() override;
};
