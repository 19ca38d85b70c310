/*
 * Ties each window and report class of the module to the string under which the shell's registry
 * knows it, so that a form can be looked up by name. The strings matter outside this function:
 * TfrmHealthSheet looks up its report by such a name and keeps Print disabled when the lookup
 * finds nothing, so a string changed here must change for its callers too.
 */
#include "CocurricularForms.h"

#include "cocurricular/kdCCRaceStdLs.h"
#include "cocurricular/kdCcBonus.h"
#include "cocurricular/kdCcGrade.h"
#include "cocurricular/kdCcHnr.h"
#include "cocurricular/kdCcHnrLs.h"
#include "cocurricular/kdCcMark.h"
#include "cocurricular/kdCcMkLs.h"
#include "cocurricular/kdGrow.h"
#include "cocurricular/kdSHWLs.h"
#include "cocurricular/kdSegk.h"
#include "cocurricular/kdSegkSLs.h"
#include "cocurricular/kdStdSgk.h"
#include "shell/FormRegistry.h"

void RegisterCocurricularForms() {
  RegisterFormClass<TrepCCRaceStdLs>(QStringLiteral("repCCRaceStdLs"));
  RegisterFormClass<TfrmCcBonus>(QStringLiteral("frmCcBonus"));
  RegisterFormClass<TrepCcGrade>(QStringLiteral("repCcGrade"));
  RegisterFormClass<TfrmCcHnr>(QStringLiteral("frmCcHnr"));
  RegisterFormClass<TrepCcHnrLs>(QStringLiteral("repCcHnrLs"));
  RegisterFormClass<TfrmCcMark>(QStringLiteral("frmCcMark"));
  RegisterFormClass<TrepCcMkLs>(QStringLiteral("repCcMkLs"));
  RegisterFormClass<TfrmGrow>(QStringLiteral("frmGrow"));
  RegisterFormClass<TfrmSegk>(QStringLiteral("frmSegk"));
  RegisterFormClass<TrepSegkSLs>(QStringLiteral("repSegkSLs"));
  RegisterFormClass<TrepSHWLs>(QStringLiteral("repSHWLs"));
  RegisterFormClass<TfrmStdSgk>(QStringLiteral("frmStdSgk"));
}
