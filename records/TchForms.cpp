#include "TchForms.h"

#include "records/kdTch.h"
#include "shell/FormRegistry.h"

void RegisterTeacherForms() {
  RegisterFormClass(QStringLiteral("frmTch"), [](QWidget* owner) -> QWidget* { return new TfrmTch(owner); });
}
