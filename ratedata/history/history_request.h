// The request for a pair's rate history: which pairs may be asked for and
// the address that asks, GET <service>/history.csv?s=EURJPY&d=90. Portable.
#ifndef KELVIX_HISTORY_REQUEST_H
#define KELVIX_HISTORY_REQUEST_H

#include <cstddef>
#include <cstdint>

#include "currency/currency_code.h"
#include "currency/history_wire.h"
#include "ratedata/download/service_address.h"

// Between the codes and the days: "&d=".
constexpr char HISTORY_DAYS_MARK[] = "&" HISTORY_DAYS_KEY "=";

// A chart is asked for while the user waits: the whole request, from
// connecting to its last byte, may take this long.
constexpr uint32_t HISTORY_REQUEST_DEADLINE_MS = 15000;

// The prefix, two codes, "&d=", the days' digits and the NUL.
constexpr size_t HISTORY_URL_CAPACITY =
    sizeof HISTORY_URL_PREFIX + 6 + sizeof HISTORY_DAYS_MARK - 1 + HISTORY_DAYS_DIGITS;

struct HistoryPair {
    CurrencyCode domestic = 0;
    CurrencyCode foreign = 0;
    bool operator==(const HistoryPair&) const = default;
};

// True for a code of three letters A to Z: only such codes go into a
// request, so no byte from the data files can change what it asks.
bool IsHistoryCode(CurrencyCode code);

// True when the pair has a history to ask for: two such codes that differ.
bool IsHistoryPair(const HistoryPair& pair);

// Writes the request's address into url; 0 (nothing written) when the pair
// is no history pair or days is not 1 to HISTORY_MAX_DAYS.
uint32_t ComposeHistoryUrl(const HistoryPair& pair, uint32_t days, char (&url)[HISTORY_URL_CAPACITY]);

#endif
