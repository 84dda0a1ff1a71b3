// Quote request addresses of one update: the currencies' symbols grouped 64 to
// a request, laid out as a null-terminated table, the symbol text and the URLs
// (their sizes in currency/page_layout.h).
#ifndef KELVIX_QUOTE_URLS_H
#define KELVIX_QUOTE_URLS_H

#include <cstddef>
#include <cstdint>

#include "currency/page_layout.h"
#include "ratedata/files/currency_option.h"

// The URL texts in request order, ended by a null entry.
using QuoteUrlTable = const char* const*;

// Bytes that BuildQuoteUrls writes for count currencies.
uint64_t QuoteUrlAreaSize(uint32_t count);

// Lays out, from area (aligned for pointers): the table, the symbol text
// (symbols joined by commas, NUL-terminated) and the URL texts, each with its
// NUL. Every code is read before anything is written, so the codes may lie in
// the area itself: the first three bytes of each CodeText are first copied into
// the entry's CodeLetters (over its NameLength: the list serves no other
// reader after this). The list must lie outside [area, areaLimit). Returns the first byte
// after the last URL's NUL, or null when count is 0 or the texts would pass
// areaLimit.
char* BuildQuoteUrls(char* area, char* areaLimit, CurrencyOption* listTop, uint32_t count);

#endif
