/*
 * Gives the form registry a factory for each window name, which builds the window with the owner
 * passed in.
 */
#include "StuForms.h"

#include "records/kdStu.h"
#include "records/kdStuLs.h"
#include "shell/FormRegistry.h"

void RegisterStudentForms() {
  RegisterFormClass(QStringLiteral("frmStu"), [](QWidget* owner) -> QWidget* { return new TfrmStu(owner); });
  RegisterFormClass(QStringLiteral("repStuByClass"), [](QWidget* owner) -> QWidget* { return new TrepStuByClass(owner); });
}
