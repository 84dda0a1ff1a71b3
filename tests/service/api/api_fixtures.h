// The served set the API tests answer from: three providers' recorded
// answers merged as the service merges them.
#pragma once

#include "service/rates/rate_set.h"

namespace kelvix::service::test {

// Open Exchange Rates of 2025-06-25 21:00 (169 currencies), ExchangeRate-API
// of 2025-06-26 00:00 (161, all of them in the first) and the euro reference
// rates of 2025-12-17 16:00 as Frankfurter serves them (30 and the dollar),
// merged in that order, each quote marked with its provider: the newest quote
// wins. Served: the euro rates' 31 currencies from ecb, 130 others from
// erapi, and BTC, CLF, CNH, XAG, XAU, XDR, XPD, XPT from oxr alone.
RateSet ThreeProviderSet();

}  // namespace kelvix::service::test
