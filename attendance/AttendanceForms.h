#pragma once
// Registers the windows of the attendance module (the register, quick attendance and the monthly
// attendance sheets) with the shell's form registry, each under its form name.
void RegisterAttendanceForms();
