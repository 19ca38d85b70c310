#pragma once
// The windows of every module, registered with the shell's form registry: the program calls it at
// start-up, and the test programs that open the windows of the whole program call it too.

// Registers the windows and commands of the shell and of every module; calling it again is
// harmless (a registration replaces the one of the same name).
void RegisterModuleForms();
