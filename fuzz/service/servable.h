// The property every service fuzzer checks: whatever a reader accepts is a
// set that may be served as it is.
#pragma once

#include <cstdlib>
#include <string>

#include "service/rates/rate_set.h"

namespace kelvix::service {

inline void CheckServable(const RateSet& set)
{
    if (set.quotes.empty() || set.quotes.size() > MAX_CURRENCIES)
        std::abort();
    const CurrencyQuote* usd = FindQuote(set, "USD");
    if (!usd || usd->rate != 1.0)
        std::abort();
    for (std::size_t i = 0; i < set.quotes.size(); ++i) {
        const CurrencyQuote& q = set.quotes[i];
        if (i > 0 && !(set.quotes[i - 1].code < q.code))
            std::abort();
        if (q.name.empty() || q.name.find_first_of("<>\"&") != std::string::npos)
            std::abort();
        if (!IsQuoteDate(q.date) || !IsQuoteTime(q.time) || !(q.rate >= MIN_RATE && q.rate <= MAX_RATE))
            std::abort();
    }
}

}  // namespace kelvix::service
