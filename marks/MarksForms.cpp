#include "MarksForms.h"

#include "marks/kdRnk.h"
#include "marks/kdRnkFE.h"
#include "marks/kdStd.h"
#include "marks/kdStdLs.h"
#include "shell/FormRegistry.h"

void RegisterMarksForms() {
  RegisterFormClass<TfrmStdSub>(QStringLiteral("frmStdSub"));
  RegisterFormClass<TrepStdSubLs>(QStringLiteral("repStdSubLs"));
  RegisterFormClass<TfrmRank>(QStringLiteral("frmRank"));
  RegisterFormClass<TfrmEdtRnk>(QStringLiteral("frmEdtRnk"));
}
