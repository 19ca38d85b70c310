#include "AttendanceForms.h"

#include "attendance/kdAbs.h"
#include "attendance/kdAbsQ.h"
#include "attendance/kdAttSheetL2.h"
#include "attendance/kdAttSheetLs.h"
#include "attendance/kdBioClock.h"
#include "attendance/kdBioClockS.h"
#include "attendance/kdTAbs.h"
#include "attendance/kdTAnn.h"
#include "attendance/kdTLog.h"
#include "attendance/kdVLog.h"
#include "attendance/kdVstLs.h"
#include "shell/FormRegistry.h"

void RegisterAttendanceForms() {
  RegisterFormClass(QStringLiteral("frmAbsent"), &TfrmAbsent::Open);
  RegisterFormClass(QStringLiteral("frmAbsentQ"), &TfrmAbsentQ::Open);
  RegisterFormClass<TrepAttSheetL2>(QStringLiteral("repAttSheetL2"));
  RegisterFormClass<TrepAttSheetLs>(QStringLiteral("repAttSheetLs"));
  RegisterFormClass<TfrmTchLog>(QStringLiteral("frmTchLog"));
  RegisterFormClass<TfrmTchAbs>(QStringLiteral("frmTchAbs"));
  RegisterFormClass<TfrmTchAnn>(QStringLiteral("frmTchAnn"));
  RegisterFormClass<TfrmVstLog>(QStringLiteral("frmVstLog"));
  RegisterFormClass<TrepVstLs>(QStringLiteral("repVstLs"));
  RegisterFormClass<TfrmBioClock>(QStringLiteral("frmBioClock"));
  RegisterFormClass<TfrmBioClockS>(QStringLiteral("frmBioClockS"));
}
