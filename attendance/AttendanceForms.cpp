#include "AttendanceForms.h"

#include "attendance/kdAbs.h"
#include "attendance/kdAbsQ.h"
#include "shell/FormRegistry.h"

void RegisterAttendanceForms() {
  RegisterFormClass(QStringLiteral("frmAbsent"), &TfrmAbsent::Open);
  RegisterFormClass(QStringLiteral("frmAbsentQ"), &TfrmAbsentQ::Open);
}
