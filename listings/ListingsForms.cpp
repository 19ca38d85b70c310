/*
 * Links each form name to the window class that is created for it, so that the shell can open a
 * listing by name without knowing its class.
 */
#include "ListingsForms.h"

#include "listings/kdAgmStaLs.h"
#include "listings/kdClassA.h"
#include "listings/kdInOutLs.h"
#include "listings/kdRaceSecLs.h"
#include "listings/kdRaceStaLs.h"
#include "listings/kdRaceStdLs.h"
#include "listings/kdStuCard.h"
#include "listings/kdStuCert.h"
#include "listings/kdStuLsByCC.h"
#include "listings/kdStuLsByDuty.h"
#include "listings/kdStuLsByNYC.h"
#include "listings/kdStuLsByPrn.h"
#include "listings/kdStuLsByRlg.h"
#include "listings/kdStuLsBySecS.h"
#include "listings/kdStuLsBySGrp.h"
#include "listings/kdStuLsByStd.h"
#include "listings/kdStuMast.h"
#include "shell/FormRegistry.h"

// This has to run before a window is asked for by one of these names. A new listing needs its
// header included above and a line here, since the template is given the class itself. The names
// are the class names without the leading T; they are plain text, so a misspelt one still compiles
// and shows only when the window is looked up.
void RegisterListingsForms() {
  RegisterFormClass<TrepStuCard>(QStringLiteral("repStuCard"));
  RegisterFormClass<TrepStuMast>(QStringLiteral("repStuMast"));
  RegisterFormClass<TrepStuByCC>(QStringLiteral("repStuByCC"));
  RegisterFormClass<TrepStuByRlg>(QStringLiteral("repStuByRlg"));
  RegisterFormClass<TrepStuBySGrp>(QStringLiteral("repStuBySGrp"));
  RegisterFormClass<TrepStuByPrnChk>(QStringLiteral("repStuByPrnChk"));
  RegisterFormClass<TrepStuByDuty>(QStringLiteral("repStuByDuty"));
  RegisterFormClass<TrepStuBySecS>(QStringLiteral("repStuBySecS"));
  RegisterFormClass<TrepStuByStd>(QStringLiteral("repStuByStd"));
  RegisterFormClass<TrepStuByNYC>(QStringLiteral("repStuByNYC"));
  RegisterFormClass<TrepStuCert>(QStringLiteral("repStuCert"));
  RegisterFormClass<TrepClassA>(QStringLiteral("repClassA"));
  RegisterFormClass<TrepInOutLs>(QStringLiteral("repInOutLs"));
  RegisterFormClass<TrepRaceStaLs>(QStringLiteral("repRaceStaLs"));
  RegisterFormClass<TrepRaceStdLs>(QStringLiteral("repRaceStdLs"));
  RegisterFormClass<TrepAgmStaLs>(QStringLiteral("repAgmStaLs"));
  RegisterFormClass<TrepRaceSecLs>(QStringLiteral("repRaceSecLs"));
}
