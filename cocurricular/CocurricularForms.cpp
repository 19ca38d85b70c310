#include "CocurricularForms.h"

#include "cocurricular/kdCcMark.h"
#include "cocurricular/kdSegk.h"
#include "cocurricular/kdStdSgk.h"
#include "shell/FormRegistry.h"

void RegisterCocurricularForms() {
  RegisterFormClass<TfrmCcMark>(QStringLiteral("frmCcMark"));
  RegisterFormClass<TfrmSegk>(QStringLiteral("frmSegk"));
  RegisterFormClass<TfrmStdSgk>(QStringLiteral("frmStdSgk"));
}
