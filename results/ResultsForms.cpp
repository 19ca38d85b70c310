#include "ResultsForms.h"

#include "results/kdMonResult.h"
#include "results/kdRepCrd.h"
#include "results/kdSemResult.h"
#include "shell/FormRegistry.h"

void RegisterResultsForms() {
  RegisterFormClass<TrepMonResult>(QStringLiteral("repMonResult"));
  RegisterFormClass<TrepRepCrd>(QStringLiteral("repRepCrd"));
  RegisterFormClass<TrepSemResult>(QStringLiteral("repSemResult"));
}
