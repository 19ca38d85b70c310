/*
 * Opens or refreshes the main module's shared tables first, then this object's own tagged data
 * sets, and closes the latter on destruction.
 */
#include "kdCcTblDm.h"

#include "framework/SqlFuc.h"
#include "framework/kvMainDm.h"

TdmCcTbl::TdmCcTbl(TdmMain& main, QObject* owner) : TdmCodeTbl(main, TCodeModule::CcTbl, owner) {
  setObjectName(QStringLiteral("dmCcTbl"));
  main_.OpenOrRefresh({main_.tblExClass, main_.tblExClassP, main_.tblExC, main_.tblExA, main_.tblExKmm,
                       main_.tblExKdm, main_.tblTitle});
  OpenTaggedDataSets(this);
}

TdmCcTbl::~TdmCcTbl() { CloseAllDataSets(this); }
