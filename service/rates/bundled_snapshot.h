// The rate set and the currency names built into the program, so that it
// answers offline on its first start from any working directory.
#pragma once

#include <string_view>

#include "service/rates/rate_set.h"

namespace kelvix::service {

// The bundled source text: the euro-based reference rates against the dollar
// of one day, in the Frankfurter JSON form.
std::string_view BundledSnapshotJson();

// The bundled names list: {"CODE": "Name as people know it", ...}, in the
// form of Open Exchange Rates' currencies.json.
std::string_view BundledNamesJson();

// The provider its quotes carry in the saved set: not a provider's, so never history.
inline constexpr char BUNDLED_PROVIDER[] = "bundled";

// The bundled set: those rates, the dollar, common names. Nonzero on success.
int LoadBundledSnapshot(RateSet& set);

}  // namespace kelvix::service
