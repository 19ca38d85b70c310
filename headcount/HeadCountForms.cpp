/*
 * Enters the head-count windows and reports in the form registry, each class under a fixed text
 * name.
 */
#include "HeadCountForms.h"

#include "headcount/kdHCAdv.h"
#include "headcount/kdHCGrade.h"
#include "headcount/kdHCGrdLs.h"
#include "headcount/kdHCSubj.h"
#include "headcount/kdHCSubjGA.h"
#include "headcount/kdHCSum.h"
#include "headcount/kdHCount.h"
#include "headcount/kdHCountLs.h"
#include "headcount/kdStdHC.h"
#include "shell/FormRegistry.h"

void RegisterHeadCountForms() {
  RegisterFormClass<TfrmStdHC>(QStringLiteral("frmStdHC"));
  RegisterFormClass<TfrmHCount>(QStringLiteral("frmHCount"));
  RegisterFormClass<TrepHCount>(QStringLiteral("repHCount"));
  RegisterFormClass<TrepHCGrdLs>(QStringLiteral("repHCGrdLs"));
  RegisterFormClass<TrepHCSum>(QStringLiteral("repHCSum"));
  RegisterFormClass<TrepHCSubj>(QStringLiteral("repHCSubj"));
  RegisterFormClass<TrepHCSubjG>(QStringLiteral("repHCSubjG"));
  RegisterFormClass<TrepHCGrade>(QStringLiteral("repHCGrade"));
  // The same name is the window's object name and the name the advance process checks the user's
  // right under, so the three texts must change together.
  RegisterFormClass<TfrmHCAdv>(QStringLiteral("frmHCAdv"));
}
