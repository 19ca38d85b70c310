#include "AttendanceForms.h"

#include "shell/FormRegistry.h"

void RegisterAttendanceForms() {
}
