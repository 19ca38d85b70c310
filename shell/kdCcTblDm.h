#pragma once
// TdmCcTbl: the co-curriculum code tables (classes, titles, stages, achievements, competitions,
// events ...) on the rules of TdmCodeTbl (kdTblDm).
#include "shell/kdTblDm.h"

class TdmCcTbl : public TdmCodeTbl {
  Q_OBJECT
 public:
  // Opens (or re-reads) the main module's copies of the co-curriculum tables.
  explicit TdmCcTbl(TdmMain& main, QObject* owner = nullptr);
  ~TdmCcTbl() override;
};
