/*
 * Ties two form names to factory functions, each of which creates its window under the owner
 * passed in.
 */
#include "TchForms.h"

#include "records/kdTch.h"
#include "records/kdTchLs.h"
#include "shell/FormRegistry.h"

void RegisterTeacherForms() {
  RegisterFormClass(QStringLiteral("frmTch"), [](QWidget* owner) -> QWidget* { return new TfrmTch(owner); });
  RegisterFormClass(QStringLiteral("repTchLs"), [](QWidget* owner) -> QWidget* { return new TrepTchLs(owner); });
}
