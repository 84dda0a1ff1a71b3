// The API's endpoints, each answering its raw query from its sources, and
// what they share: the conversion of an amount and the 404 of a currency.
#pragma once

#include <string>
#include <string_view>

#include "service/api/api_answer.h"

namespace kelvix::service {

// A day counts as settled, its answers never to change, once the history
// holds a day this many days after it (quotes that arrive late, a provider
// lagging a day, are written by then).
constexpr int SETTLED_DAYS = 3;
// How far back a day without rates looks for the last day with them.
constexpr int DAY_LOOKBACK_DAYS = 14;
// The most rates (entries times symbols) one range answer holds: about 0.5 MB
// and 2 ms to build, near the longest history CSV, so that no request holds
// the server's one loop much longer than the others.
constexpr long MAX_RANGE_RATES = 20000;

ApiAnswer LatestAnswer(const ApiSources& sources, std::string_view query);
ApiAnswer DayAnswer(const HistorySnapshot& history, std::string_view query, std::string_view defaultBase);
ApiAnswer RangeAnswer(const HistorySnapshot& history, std::string_view query, std::string_view defaultBase);
ApiAnswer CurrenciesAnswer(const RateSnapshot& rates, const HistorySnapshot* history, std::string_view query);
ApiAnswer DocumentAnswer(std::string_view query);
// The API's description (OpenAPI 3.1), built into the program.
std::string_view ApiDocument();

// amount units of base in the other currency, from both currencies' rates
// per dollar: multiplied and divided in extended precision, held as a double
// (for an amount of 1 exactly the cross rate of the history's CSV).
double ConvertAmount(double amount, double basePerDollar, double otherPerDollar);

// 404 naming code, which where (the served set, the rate history) lacks.
ApiAnswer UnknownCurrency(const std::string& code, const char* where);

// The content type of a CSV answer.
inline constexpr char API_CSV_TYPE[] = "text/csv";

}  // namespace kelvix::service
