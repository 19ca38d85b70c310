#include "AttendanceForms.h"

#include "attendance/kdAbs.h"
#include "attendance/kdAbsQ.h"
#include "attendance/kdAttSheetL2.h"
#include "attendance/kdAttSheetLs.h"
#include "shell/FormRegistry.h"

void RegisterAttendanceForms() {
  RegisterFormClass(QStringLiteral("frmAbsent"), &TfrmAbsent::Open);
  RegisterFormClass(QStringLiteral("frmAbsentQ"), &TfrmAbsentQ::Open);
  RegisterFormClass<TrepAttSheetL2>(QStringLiteral("repAttSheetL2"));
  RegisterFormClass<TrepAttSheetLs>(QStringLiteral("repAttSheetLs"));
}
