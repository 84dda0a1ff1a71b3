// A pair's rate history on the wire, as Kelvix asks for it and the rate
// service answers: GET /history.csv?s=EURJPY&d=90, answered by one
// "YYYY-MM-DD,rate" line a day, oldest first, each ended by LF. A leaf: no
// other header.
#ifndef KELVIX_HISTORY_WIRE_H
#define KELVIX_HISTORY_WIRE_H

#include <cstdint>

// The path and its two query keys: s, the two codes (domestic then foreign,
// three letters A to Z each); d, the days counted back from the newest day
// held. Macros, so that a request's address is one literal.
#define HISTORY_PATH "/history.csv"
#define HISTORY_PAIR_KEY "s"
#define HISTORY_DAYS_KEY "d"

// The most days one request may span.
constexpr uint32_t HISTORY_MAX_DAYS = 3650;
// The most digits of d (HISTORY_MAX_DAYS written out).
constexpr uint32_t HISTORY_DAYS_DIGITS = 4;

// A line: the date, the separator, the rate as plain decimal text (at most
// 18 digits with at most one point; no sign, no exponent), then the line's
// end.
constexpr uint32_t HISTORY_DATE_LENGTH = 10;  // YYYY-MM-DD
constexpr char HISTORY_SEPARATOR = ',';
constexpr uint32_t HISTORY_RATE_DIGITS_MAX = 18;
constexpr uint32_t HISTORY_RATE_TEXT_MAX = HISTORY_RATE_DIGITS_MAX + 1;
// The longest line with its end (Kelvix also reads CR LF).
constexpr uint32_t HISTORY_LINE_MAX = HISTORY_DATE_LENGTH + 1 + HISTORY_RATE_TEXT_MAX + 2;
// The longest answer: a line for every day of the longest range.
constexpr uint32_t HISTORY_BODY_MAX = HISTORY_MAX_DAYS * HISTORY_LINE_MAX;

// The 404 answer for a currency the history does not hold: this text, the
// code, then ".\n".
constexpr char HISTORY_UNKNOWN_CODE_TEXT[] = "No rate history of ";

#endif
