#pragma once
// The code-table windows in the form registry: every code-table definition with a form name
// opens its window under that name (the windows with behaviour of their own as their classes,
// the others as TfrmTbl made from the definition), and the teacher tables' window "frmTblTch".
// The comment codes' window comes with the comment module.

void RegisterCodeTableForms();
