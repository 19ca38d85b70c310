#pragma once
// TfrmTblCoCu: the co-curriculum classes (EXCLASS). The type is chosen from "Uniform Troop",
// "Club / Society" and "Sport / Games"; the teacher is typed or chosen in the lookup dialog
// "Lookup Teacher" over the serving teachers (upper case, at most 10 characters).
#include "shell/kdTbl.h"

class TfrmTblCoCu : public TfrmTbl {
  Q_OBJECT
 public:
  explicit TfrmTblCoCu(TdmMain& main, QWidget* owner = nullptr);
};
