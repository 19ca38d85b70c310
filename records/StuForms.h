#pragma once
// Registers the student register's windows (the student form and its listing report).
void RegisterStudentForms();
