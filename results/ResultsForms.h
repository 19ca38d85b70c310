#pragma once
// Registers the windows of the results module (the report cards, result sheets, result analyses and charts) with the shell's form registry, each under
// its form name.
void RegisterResultsForms();
