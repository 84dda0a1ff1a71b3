// Finds the currency list in the service's converter page by exact byte
// patterns and cuts each code and name out in place (no copying).
#ifndef KELVIX_CURRENCY_OPTIONS_H
#define KELVIX_CURRENCY_OPTIONS_H

#include <cstdint>

#include "currency/page_layout.h"  // FORM_MARKER
#include "ratedata/files/currency_option.h"

// Bytes of a code that the quote requests use.
constexpr uint32_t CURRENCY_CODE_LETTERS = 3;

// Scans page[0, length) for formMarker, then the options of the first list
// after it, writing a NUL after each code and each name. Entries are stored
// downward from listTop (entry i at listTop[-(i + 1)]), at most listRoom of
// them. An option whose code does not begin with three letters or digits is
// passed over (it could not form a quote symbol); a name holding a NUL byte
// ends at that NUL. Nonzero on success, with
// *count set (0 is possible); on failure *count is not written.
uint32_t ExtractCurrencyOptions(char* page, uint32_t length, const char* formMarker, CurrencyOption* listTop,
                                uint32_t listRoom, uint32_t* count);

// The part of the page that holds the list: from the first "<option " after
// formMarker to the byte after the first "</select>" that follows. Nonzero
// when the page has one. The page's bytes after it are never read again.
struct CurrencyRegion {
    char* start;
    uint32_t length;
};
uint32_t FindCurrencyRegion(char* page, uint32_t length, const char* formMarker, CurrencyRegion* region);

// The options of a region found by FindCurrencyRegion, cut out and stored as
// ExtractCurrencyOptions does.
uint32_t ExtractRegionOptions(const CurrencyRegion& region, CurrencyOption* listTop, uint32_t listRoom,
                              uint32_t* count);

#endif
