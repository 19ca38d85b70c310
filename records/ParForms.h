#pragma once
// Registers the parent windows (frmPrt, repPrtLs) with the shell's form registry.
void RegisterParentForms();
