#include "RecordsForms.h"

#include "records/StuForms.h"
#include "records/ParForms.h"
#include "records/TchForms.h"
#include "shell/FormRegistry.h"

void RegisterRecordsForms() {
  // Each window of the module registers here under its own name (the menu item's name).
  RegisterStudentForms();
  RegisterParentForms();
  RegisterTeacherForms();
}
