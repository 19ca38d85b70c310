#include "AttendanceForms.h"

#include "attendance/kdAttSheetL2.h"
#include "attendance/kdAttSheetLs.h"
#include "shell/FormRegistry.h"

void RegisterAttendanceForms() {
  RegisterFormClass<TrepAttSheetL2>(QStringLiteral("repAttSheetL2"));
  RegisterFormClass<TrepAttSheetLs>(QStringLiteral("repAttSheetLs"));
}
