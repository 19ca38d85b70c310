#pragma once
// Registers the windows of the reading programme (the weekly reading sheets, the reading
// settings and the activity codes) with the shell's form registry, each under its form name.
void RegisterReadingForms();
