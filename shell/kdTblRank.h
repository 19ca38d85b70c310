#pragma once
// TfrmTblRank: the students left out of the ranking per year (OMITRNK). The student is typed or
// chosen in the lookup dialog "Lookup Student" over the current students (upper case, at most 10
// characters); there is no listing.
#include "shell/kdTbl.h"

class TfrmTblRank : public TfrmTbl {
  Q_OBJECT
 public:
  explicit TfrmTblRank(TdmMain& main, QWidget* owner = nullptr);
};
