// Currencies' names as people know them ("Japanese Yen", "Polish Zloty"),
// from the names list built into the service, whatever the source of the
// rates: ISO 4217's names ("Yen", "Zloty") remain for codes the list lacks.
#pragma once

#include <string>
#include <string_view>

#include "service/rates/rate_set.h"

namespace kelvix::service {

// The name people know a code by: the bundled list's, else the ISO 4217
// name, else the code itself.
std::string CommonCurrencyName(std::string_view code);

// Gives every quote whose name is no more than its code or its ISO 4217 name
// (as sets saved before the common names carry) its common name; a name an
// operator's list gave stays. Returns how many names changed.
int AdoptCommonNames(RateSet& set);

}  // namespace kelvix::service
