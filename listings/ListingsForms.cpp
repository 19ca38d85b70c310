#include "ListingsForms.h"

#include "listings/kdAgmStaLs.h"
#include "listings/kdClassA.h"
#include "listings/kdInOutLs.h"
#include "listings/kdRaceSecLs.h"
#include "listings/kdRaceStaLs.h"
#include "listings/kdRaceStdLs.h"
#include "listings/kdStuCard.h"
#include "listings/kdStuCert.h"
#include "shell/FormRegistry.h"

void RegisterListingsForms() {
  RegisterFormClass<TrepStuCard>(QStringLiteral("repStuCard"));
  RegisterFormClass<TrepStuCert>(QStringLiteral("repStuCert"));
  RegisterFormClass<TrepClassA>(QStringLiteral("repClassA"));
  RegisterFormClass<TrepInOutLs>(QStringLiteral("repInOutLs"));
  RegisterFormClass<TrepRaceStaLs>(QStringLiteral("repRaceStaLs"));
  RegisterFormClass<TrepRaceStdLs>(QStringLiteral("repRaceStdLs"));
  RegisterFormClass<TrepAgmStaLs>(QStringLiteral("repAgmStaLs"));
  RegisterFormClass<TrepRaceSecLs>(QStringLiteral("repRaceSecLs"));
}
