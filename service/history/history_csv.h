// The history answer: /history.csv?s=EURJPY&d=90 as one "YYYY-MM-DD,rate"
// line per day on which both currencies have a quote, oldest first, the rate
// crossed through the dollar as Kelvix crosses its quotes.
#pragma once

#include <string>
#include <string_view>

#include "service/history/history_snapshot.h"

namespace kelvix::service {

// Significant digits of a history rate: ten, as long as 18 digits in all hold
// them, and never fewer than six (a day whose rate needs more is left out).
constexpr int HISTORY_RATE_DIGITS = 10;
constexpr int HISTORY_RATE_LEAST_DIGITS = 6;

// Units of foreign per unit of domestic from their dollar rates, divided in
// extended precision and held as a double; 0 when not usable.
double CrossRate(double domesticPerDollar, double foreignPerDollar);

// The answer for a raw query: 200 with the lines (none when no day of the
// range has both), 400 with a line of text for a malformed query (s not two
// different codes of three letters A to Z, d not 1 to MAX_HISTORY_DAYS,
// either missing or given twice), 404 with a line of text for a code the
// history does not hold. d counts days back from the newest day held.
int BuildHistoryCsv(const HistorySnapshot& history, std::string_view rawQuery, std::string& body);

}  // namespace kelvix::service
