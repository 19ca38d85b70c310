/*
 * Ties the names of the attendance windows and reports to the classes behind them, so that the
 * form registry can deal with them by string. Everything happens in one function, which has to run
 * before any of these names is looked up. Each key is the class name without its leading T, and
 * the compiler checks only the class, not the string, so a renamed class needs its key changed by
 * hand.
 */
#include "AttendanceForms.h"

#include "attendance/kdAbs.h"
#include "attendance/kdAbsQ.h"
#include "attendance/kdAttAbsAnLs.h"
#include "attendance/kdAttChkLs.h"
#include "attendance/kdAttDailyLs.h"
#include "attendance/kdAttMthAnLs.h"
#include "attendance/kdAttMthCLs.h"
#include "attendance/kdAttRaceAnLs.h"
#include "attendance/kdAttSheetL2.h"
#include "attendance/kdAttSheetLs.h"
#include "attendance/kdBioClock.h"
#include "attendance/kdBioClockS.h"
#include "attendance/kdStuAbsAn.h"
#include "attendance/kdTAbs.h"
#include "attendance/kdTAbsLs.h"
#include "attendance/kdTAnn.h"
#include "attendance/kdTchAbsAn.h"
#include "attendance/kdTchAbsLs.h"
#include "attendance/kdTchCard.h"
#include "attendance/kdTchDLogLs.h"
#include "attendance/kdTchMLogLs.h"
#include "attendance/kdTchWLogLs.h"
#include "attendance/kdTLog.h"
#include "attendance/kdTLogLs.h"
#include "attendance/kdVLog.h"
#include "attendance/kdVstLs.h"
#include "shell/FormRegistry.h"

void RegisterAttendanceForms() {
  // These two pass their own Open function to the registry, while the entries below name just the
  // type as a template argument. A change to the signature of Open therefore has to fit what
  // RegisterFormClass accepts.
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
  RegisterFormClass<TrepAttMthAnLs>(QStringLiteral("repAttMthAnLs"));
  RegisterFormClass<TrepAttMthCLs>(QStringLiteral("repAttMthCLs"));
  RegisterFormClass<TrepAttAbsAnLs>(QStringLiteral("repAttAbsAnLs"));
  RegisterFormClass<TrepAttRaceAnLs>(QStringLiteral("repAttRaceAnLs"));
  RegisterFormClass<TrepAttChkLs>(QStringLiteral("repAttChkLs"));
  RegisterFormClass<TrepAttDailyLs>(QStringLiteral("repAttDailyLs"));
  RegisterFormClass<TrepStuAbsAn>(QStringLiteral("repStuAbsAn"));
  // This key differs from frmTchLog above only in its prefix, and the two lead to different
  // classes; a mixed-up prefix would still compile.
  RegisterFormClass<TrepTchLog>(QStringLiteral("repTchLog"));
  RegisterFormClass<TrepTchDLog>(QStringLiteral("repTchDLog"));
  RegisterFormClass<TrepTchWLog>(QStringLiteral("repTchWLog"));
  RegisterFormClass<TrepTchMLog>(QStringLiteral("repTchMLog"));
  RegisterFormClass<TrepTchAbsAn>(QStringLiteral("repTchAbsAn"));
  RegisterFormClass<TrepTchAbsLs>(QStringLiteral("repTchAbsLs"));
  // The same holds for this key and frmTchAbs, and repTchAbsAn and repTchAbsLs are further
  // separate entries, so the whole string matters.
  RegisterFormClass<TrepTchAbs>(QStringLiteral("repTchAbs"));
  RegisterFormClass<TrepTchCard>(QStringLiteral("repTchCard"));
}
