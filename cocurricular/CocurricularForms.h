#pragma once
// Registers the windows of the co-curriculum and fitness module (the co-curricular mark sheets,
// the SEGAK sheets and the SEGAK grade bands) with the shell's form registry.
void RegisterCocurricularForms();
