// Reading an API query strictly: each key the endpoint takes, at most once,
// its value percent-decoded; and the values the rate requests share (base,
// symbols, amount, format) and their dates, each refused with a 400 that
// says what was wrong.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "service/api/api_answer.h"
#include "service/rates/quote_csv.h"

namespace kelvix::service {

// The most symbols one request may name: as many as a quote request.
constexpr std::size_t MAX_API_SYMBOLS = MAX_SYMBOLS;
// The largest amount converted.
constexpr double MAX_API_AMOUNT = 1e15;

struct ApiQuery {
    std::vector<std::pair<std::string_view, std::string>> values;  // key, decoded value
};

// The value of key, or null when the query does not give it.
const std::string* QueryValue(const ApiQuery& query, std::string_view key);

// Reads raw ("a=1&b=2"; empty pairs are skipped) into query. 0 with a 400 in
// error for a key not among keys, a key given twice or a bad percent escape.
int ReadApiQuery(std::string_view raw, std::initializer_list<std::string_view> keys, std::string_view path,
                 ApiQuery& query, ApiAnswer& error);

enum ApiFormat { API_JSON, API_CSV };

struct RateRequest {
    std::string base;
    std::vector<std::string> symbols;  // in the order asked; empty: every currency but the base
    double amount = 1;
    ApiFormat format = API_JSON;
};

// base (three letters A to Z; defaultBase when absent), symbols (1 to
// MAX_API_SYMBOLS such codes separated by commas, none twice), amount (a
// plain decimal above 0, at most MAX_API_AMOUNT) and format (json or csv).
int ReadRateRequest(const ApiQuery& query, std::string_view defaultBase, RateRequest& request, ApiAnswer& error);

// The day of key ("YYYY-MM-DD", 1970-01-01 to 9999-12-31), which must be given.
int ReadApiDay(const ApiQuery& query, const char* key, std::int32_t& day, ApiAnswer& error);

}  // namespace kelvix::service
