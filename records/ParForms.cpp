/*
 * Ties the names frmPrt and repPrtLs to factories that create the parent windows under the given
 * owner.
 */
#include "ParForms.h"

#include "records/kdPar.h"
#include "records/kdParLs.h"
#include "shell/FormRegistry.h"

void RegisterParentForms() {
  RegisterFormClass(QStringLiteral("frmPrt"), [](QWidget* owner) -> QWidget* { return new TfrmPrt(owner); });
  RegisterFormClass(QStringLiteral("repPrtLs"), [](QWidget* owner) -> QWidget* { return new TrepPrtLs(owner); });
}
