#include "ResultsForms.h"

#include "shell/FormRegistry.h"

void RegisterResultsForms() {
}
