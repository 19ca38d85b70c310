#include "ListingsForms.h"

#include "listings/kdStuCard.h"
#include "shell/FormRegistry.h"

void RegisterListingsForms() {
  RegisterFormClass<TrepStuCard>(QStringLiteral("repStuCard"));
}
