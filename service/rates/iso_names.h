// English display names of currencies (ISO 4217 and a few market codes),
// written in plain ASCII, for sets whose source carries no names.
#pragma once

#include <string>
#include <string_view>

namespace kelvix::service {

// The English name of a code, or the code itself when it is not known.
std::string IsoCurrencyName(std::string_view code);

// True when the code is in the table of names.
bool IsKnownCurrencyCode(std::string_view code);

}  // namespace kelvix::service
