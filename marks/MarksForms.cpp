#include "MarksForms.h"

#include "marks/kdExpDm.h"
#include "marks/kdResht.h"
#include "marks/kdRnk.h"
#include "marks/kdRnkFE.h"
#include "marks/kdStd.h"
#include "marks/kdStdLs.h"
#include "shell/FormRegistry.h"

void RegisterMarksForms() {
  TdmExp::InstallCalculator();  // the result calculation the year end runs
  RegisterFormClass<TfrmResht>(QStringLiteral("frmResht"));
  RegisterFormClass<TfrmStdSub>(QStringLiteral("frmStdSub"));
  RegisterFormClass<TrepStdSubLs>(QStringLiteral("repStdSubLs"));
  RegisterFormClass<TfrmRank>(QStringLiteral("frmRank"));
  RegisterFormClass<TfrmEdtRnk>(QStringLiteral("frmEdtRnk"));
}
