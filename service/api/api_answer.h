// The versioned API under /v1/: its paths, what an answer is built from, and
// the answer for a path and query. Latest rates come from the served set, a
// day and a range from the rate history, the currencies from both.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "service/history/history_snapshot.h"
#include "service/rates/rate_store.h"

namespace kelvix::service {

inline constexpr char API_LATEST_PATH[] = "/v1/latest";
inline constexpr char API_DAY_PATH[] = "/v1/day";
inline constexpr char API_RANGE_PATH[] = "/v1/range";
inline constexpr char API_CURRENCIES_PATH[] = "/v1/currencies";
inline constexpr char API_DOCUMENT_PATH[] = "/v1/openapi.json";

// "/v1" and every path under "/v1/": answered by the API, known or not.
bool IsApiPath(std::string_view path);

// What an answer's content (and so its Last-Modified) follows.
enum ApiContent {
    API_FROM_NOTHING,   // an error: no validators
    API_FROM_RATES,     // the served set
    API_FROM_HISTORY,   // the rate history
    API_FROM_BOTH,      // the served set and the history
    API_FROM_DOCUMENT,  // the API's own description, fixed in the program
};

struct ApiAnswer {
    int status = 200;
    std::string body;
    const char* contentType = "application/json";
    ApiContent from = API_FROM_NOTHING;
    // Rates of days the history has settled: the answer never changes.
    bool immutable = false;
};

struct ApiSources {
    const RateSnapshot* rates = nullptr;       // null: no rate set loaded yet
    const HistorySnapshot* history = nullptr;  // null: no history is kept
    std::string_view defaultBase = "EUR";      // the base when a request names none
    // Codes a value of which the providers' consensus holds back now, sorted;
    // null when nothing is judged (no providers).
    const std::vector<std::string>* heldCodes = nullptr;
};

// The answer to a GET of an API path with its raw query.
ApiAnswer AnswerApi(std::string_view path, std::string_view query, const ApiSources& sources);

}  // namespace kelvix::service
