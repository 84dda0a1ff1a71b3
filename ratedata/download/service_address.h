// Where Kelvix downloads from: fixed at build time (KELVIX_SERVICE_ADDRESS).
#ifndef KELVIX_SERVICE_ADDRESS_H
#define KELVIX_SERVICE_ADDRESS_H

#include "currency/history_wire.h"

#ifndef KELVIX_SERVICE_ADDRESS
#define KELVIX_SERVICE_ADDRESS "http://127.0.0.1:8573"
#endif

// The currency converter page that lists every currency.
#define CURRENCY_PAGE_URL KELVIX_SERVICE_ADDRESS "/currency?u"
// The quote download; the symbols go after "s=".
#define QUOTE_URL_TEMPLATE KELVIX_SERVICE_ADDRESS "/d/quotes.csv?s=&f=sl1d1t1ba&e=.csv"
// A pair's rate history; the pair's two codes, "&d=" and the days follow.
#define HISTORY_URL_PREFIX KELVIX_SERVICE_ADDRESS HISTORY_PATH "?" HISTORY_PAIR_KEY "="

#endif
