#pragma once
// Registers the windows of the marks module (the per-standard settings, the mark sheets, the
// rankings and the results) with the shell's form registry, each under its form name (the menu
// item's name).
void RegisterMarksForms();
