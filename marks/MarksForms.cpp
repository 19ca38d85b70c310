#include "MarksForms.h"

#include "marks/kdMark.h"
#include "marks/kdMarkEx.h"
#include "marks/kdMarkLs.h"
#include "marks/kdStd.h"
#include "marks/kdStdLs.h"
#include "shell/FormRegistry.h"

void RegisterMarksForms() {
  RegisterFormClass<TfrmStdSub>(QStringLiteral("frmStdSub"));
  RegisterFormClass<TrepStdSubLs>(QStringLiteral("repStdSubLs"));
  RegisterFormClass<TrepMarkLs>(QStringLiteral("repMarkLs"));
  RegisterFormClass<TfrmMarkEx>(QStringLiteral("frmMarkEx"));
  RegisterFormClass<TfrmMark>(QStringLiteral("frmMark"));
}
