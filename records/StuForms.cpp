#include "StuForms.h"

#include "records/kdStu.h"
#include "shell/FormRegistry.h"

void RegisterStudentForms() {
  RegisterFormClass(QStringLiteral("frmStu"), [](QWidget* owner) -> QWidget* { return new TfrmStu(owner); });
}
