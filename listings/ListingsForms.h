#pragma once
// Registers the windows of the listings module (the student listings, the student card and the certificate) with the shell's form registry, each under
// its form name.
void RegisterListingsForms();
