#pragma once
// The windows of the academic targets (head count), registered under their form names.
void RegisterHeadCountForms();
