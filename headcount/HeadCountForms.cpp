#include "HeadCountForms.h"

#include "headcount/kdHCount.h"
#include "headcount/kdHCountLs.h"
#include "headcount/kdStdHC.h"
#include "shell/FormRegistry.h"

void RegisterHeadCountForms() {
  RegisterFormClass<TfrmStdHC>(QStringLiteral("frmStdHC"));
  RegisterFormClass<TfrmHCount>(QStringLiteral("frmHCount"));
  RegisterFormClass<TrepHCount>(QStringLiteral("repHCount"));
}
