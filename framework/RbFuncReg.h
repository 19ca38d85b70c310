#pragma once
// Start-up wiring of the report engine: the program's own report functions (GetValue, GetName,
// CurrToWord, AddMonth, Replicate) registered in the engine's function registry, and the seeding
// of a new school's layout store from "RbReport.dat" and the factory layouts.
//
// main() calls InitReportEngine() once, before any report window is opened.
#include <QList>
#include <QPair>
#include <QString>

#include "FormFuc.h"

namespace qv::report {
class FunctionRegistry;
}

// Adds the five functions to the registry (the engine's global one by default), in their order.
void RegisterReportFunctions(qv::report::FunctionRegistry* registry = nullptr);

// RegisterReportFunctions, the layout seeding of new schools (SetReportTemplateImporter), and
// the factory layouts' resources. Calling it again does nothing more.
void InitReportEngine();
