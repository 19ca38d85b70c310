#include "ReadingForms.h"

#include "reading/kdNilam.h"
#include "reading/kdMentor.h"
#include "reading/kdNilamH.h"
#include "reading/kdRdMem.h"
#include "reading/kdRead.h"
#include "reading/kdStdNlm.h"
#include "reading/kdTblNlm.h"
#include "shell/FormRegistry.h"

void RegisterReadingForms() {
  RegisterFormClass<TfrmRead>(QStringLiteral("frmRead"));
  RegisterFormClass<TfrmNilam>(QStringLiteral("frmNilam"));
  RegisterFormClass<TfrmNilamH>(QStringLiteral("frmNilamH"));
  RegisterFormClass<TfrmMentor>(QStringLiteral("frmMentor"));
  RegisterFormClass<TfrmRdMem>(QStringLiteral("frmRdMem"));
  RegisterFormClass<TfrmStdNlm>(QStringLiteral("frmStdNlm"));
  RegisterFormClass<TfrmTblNlm>(QStringLiteral("frmTblNlm"));
}
