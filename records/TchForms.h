#pragma once
// Registers the teacher windows of the records module: "frmTch" (Teacher Maintenance) and
// "repTchLs" (Teacher Listing).
void RegisterTeacherForms();
