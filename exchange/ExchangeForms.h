#pragma once
// The data-exchange module: installs the school portal's upload behind the hooks the student,
// teacher and attendance modules call.
void RegisterExchangeForms();
