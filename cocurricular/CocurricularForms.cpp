#include "CocurricularForms.h"

#include "cocurricular/kdCcMark.h"
#include "cocurricular/kdGrow.h"
#include "cocurricular/kdSHWLs.h"
#include "cocurricular/kdSegk.h"
#include "cocurricular/kdSegkSLs.h"
#include "cocurricular/kdStdSgk.h"
#include "shell/FormRegistry.h"

void RegisterCocurricularForms() {
  RegisterFormClass<TfrmCcMark>(QStringLiteral("frmCcMark"));
  RegisterFormClass<TfrmGrow>(QStringLiteral("frmGrow"));
  RegisterFormClass<TfrmSegk>(QStringLiteral("frmSegk"));
  RegisterFormClass<TrepSegkSLs>(QStringLiteral("repSegkSLs"));
  RegisterFormClass<TrepSHWLs>(QStringLiteral("repSHWLs"));
  RegisterFormClass<TfrmStdSgk>(QStringLiteral("frmStdSgk"));
}
