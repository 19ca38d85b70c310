#pragma once
// Registers the windows of the records module (students, parents, teachers and their reports)
// with the shell's form registry, each under its form name (the menu item's name).
void RegisterRecordsForms();
