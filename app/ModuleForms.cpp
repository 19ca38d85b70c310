/*
 * Fills the shell's form registry in one call, the shell's own windows first and then each
 * module's; a module added to the program needs its registration function included and called
 * here.
 */
#include "app/ModuleForms.h"

#include "attendance/AttendanceForms.h"
#include "cocurricular/CocurricularForms.h"
#include "exchange/ExchangeForms.h"
#include "headcount/HeadCountForms.h"
#include "listings/ListingsForms.h"
#include "marks/MarksForms.h"
#include "reading/ReadingForms.h"
#include "records/RecordsForms.h"
#include "results/ResultsForms.h"
#include "shell/FormRegistry.h"

void RegisterModuleForms() {
  RegisterShellForms();
  RegisterRecordsForms();
  RegisterMarksForms();
  RegisterAttendanceForms();
  RegisterResultsForms();
  RegisterListingsForms();
  RegisterHeadCountForms();
  RegisterReadingForms();
  RegisterCocurricularForms();
  RegisterExchangeForms();
}
