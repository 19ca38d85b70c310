#include "MarksForms.h"

#include "marks/kdStdLs.h"
#include "shell/FormRegistry.h"

void RegisterMarksForms() {
  RegisterFormClass<TrepStdSubLs>(QStringLiteral("repStdSubLs"));
}
