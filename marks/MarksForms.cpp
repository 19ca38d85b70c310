/*
 * Installs the result calculation and then ties the window classes of the marks module to their
 * form names.
 */
#include "MarksForms.h"

#include "marks/kdMark.h"
#include "marks/kdMarkEx.h"
#include "marks/kdMarkLs.h"
#include "marks/kdMarkIm.h"
#include "marks/kdExpDm.h"
#include "marks/kdResht.h"
#include "marks/kdRnk.h"
#include "marks/kdRnkFE.h"
#include "marks/kdStd.h"
#include "marks/kdStdLs.h"
#include "shell/FormRegistry.h"

// Call this before a window is looked up by one of these names or the year end calculates results,
// since both rely on what is set here.
void RegisterMarksForms() {
  TdmExp::InstallCalculator();  // the result calculation the year end runs
  RegisterFormClass<TfrmResht>(QStringLiteral("frmResht"));
  RegisterFormClass<TfrmStdSub>(QStringLiteral("frmStdSub"));
  RegisterFormClass<TrepStdSubLs>(QStringLiteral("repStdSubLs"));
  RegisterFormClass<TrepMarkLs>(QStringLiteral("repMarkLs"));
  RegisterFormClass<TfrmMarkEx>(QStringLiteral("frmMarkEx"));
  RegisterFormClass<TfrmMarkImp>(QStringLiteral("frmMarkImp"));
  RegisterFormClass<TfrmMark>(QStringLiteral("frmMark"));
  RegisterFormClass<TfrmRank>(QStringLiteral("frmRank"));
  RegisterFormClass<TfrmEdtRnk>(QStringLiteral("frmEdtRnk"));
}
