// The currency converter page: an HTML form whose one drop-down list names
// every currency the service quotes, sorted by name, so that the first
// letters of a name typed in a client's list that keeps the page's order
// find its currency.
#pragma once

#include <algorithm>  // std::sort, for PageOrder
#include <cstddef>
#include <string>
#include <vector>

#include "currency/page_layout.h"  // FORM_MARKER
#include "service/rates/rate_set.h"

namespace kelvix::service {

// The page for a rate set. The form starts far enough into the page that a
// client which writes its quote symbols over the start of the page text it
// holds (9 bytes per currency plus a small table) never reaches the options.
std::string BuildCurrencyPage(const RateSet& set);

// The order of the page's options: indices into the set's quotes, by name
// (letters compared without case; the code orders equal names).
std::vector<std::size_t> PageOrder(const RateSet& set);

}  // namespace kelvix::service
