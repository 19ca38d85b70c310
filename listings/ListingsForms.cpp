#include "ListingsForms.h"

#include "shell/FormRegistry.h"

void RegisterListingsForms() {
}
