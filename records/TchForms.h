#pragma once
// Registers the teacher windows of the records module: "frmTch" (Teacher Maintenance).
void RegisterTeacherForms();
