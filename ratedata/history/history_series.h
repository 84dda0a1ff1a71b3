// A pair's rate history as the rate service sends it: one line a day, oldest
// first, "YYYY-MM-DD,rate" (the rate as plain decimal text), read strictly
// into points; and what an answer as a whole amounts to. Portable.
#ifndef KELVIX_HISTORY_SERIES_H
#define KELVIX_HISTORY_SERIES_H

#include <cstdint>

#include "currency/currency_code.h"
#include "currency/history_wire.h"
#include "ratedata/history/history_request.h"

// The most bytes of a history answer that are read (every day of the longest
// range on a line of the longest form); a longer one is refused whole, never
// read in part.
constexpr uint32_t HISTORY_BODY_LIMIT = HISTORY_BODY_MAX;

struct HistoryPoint {
    int32_t day;  // days since 1970-01-01
    double rate;  // foreign units per domestic unit, finite and above 0
};

// Reads size bytes at body into at most capacity points. Every line must be a
// date, a comma and a rate, ended by LF or CR LF (the last line's end may be
// missing); the dates must rise from line to line. Nonzero with the number
// of points in *count (0 for an empty body); 0 for anything else, with
// *count untouched.
uint32_t ParseHistorySeries(const char* body, uint32_t size, HistoryPoint* points, uint32_t capacity, uint32_t* count);

// What the answer to a history request comes to.
enum class HistoryOutcome {
    SERIES,        // at least one point
    EMPTY,         // a good answer without a point
    UNREACHABLE,   // no connection: refused, no such host, a certificate refused
    NO_ANSWER,     // connected, but no whole answer within the request's time
    NOT_FOUND,     // 404: the service knows no such currency
    ERROR_STATUS,  // any other status than 200
    UNUSABLE,      // 200, but a body too long or not a series
};

// The answer: whether the request was answered (reached), its HTTP status and
// the size bytes of its body; the points go into points (at most capacity),
// their number into *count (0 unless SERIES).
HistoryOutcome ReadHistoryAnswer(uint32_t reached, uint32_t status, const char* body, uint32_t size,
                                 HistoryPoint* points, uint32_t capacity, uint32_t* count);

// The currency of pair that a 404 answer's body names as one the history
// does not hold ("No rate history of ISK.", with LF or CR LF); 0 when the
// body is anything else or names neither of the two.
CurrencyCode MissingHistoryCode(const char* body, uint32_t size, const HistoryPair& pair);

#endif
