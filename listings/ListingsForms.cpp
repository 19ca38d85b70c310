#include "ListingsForms.h"

#include "listings/kdStuCard.h"
#include "listings/kdStuLsByCC.h"
#include "listings/kdStuLsByDuty.h"
#include "listings/kdStuLsByNYC.h"
#include "listings/kdStuLsByPrn.h"
#include "listings/kdStuLsByRlg.h"
#include "listings/kdStuLsBySGrp.h"
#include "listings/kdStuLsBySecS.h"
#include "listings/kdStuLsByStd.h"
#include "listings/kdStuMast.h"
#include "shell/FormRegistry.h"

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
}
