// The API's dispatch: each path to its endpoint and the sources it needs,
// and what the endpoints share.
#include "service/api/api_answer.h"

#include "service/api/api_endpoints.h"
#include "service/api/api_query.h"
#include "service/api/api_text.h"

namespace kelvix::service {

bool IsApiPath(std::string_view path)
{
    // "/v1/x" and "/v1/" match by the prefix, but "/v1x" and "/v10" do not, because the fourth
    // character must be a slash.
    return path == "/v1" || path.substr(0, 4) == "/v1/";
}

double ConvertAmount(double amount, double basePerDollar, double otherPerDollar)
{
    // The multiplication comes before the division. Amount 100, with the base at 0.9 per dollar
    // and the other at 150 per dollar, gives 100*150/0.9 ≈ 16666.67.
    return double(static_cast<long double>(amount) * static_cast<long double>(otherPerDollar) /
                  static_cast<long double>(basePerDollar));
}

ApiAnswer UnknownCurrency(const std::string& code, const char* where)
{
    // where picks the message: "served" names the served set, and any other value names the rate
    // history.
    return ApiError(404, "unknown_currency",
                    "Unknown currency " + code +
                        (std::string_view(where) == "served" ? ": no rates of it are served."
                                                             : ": the rate history holds no rates of it."));
}

ApiAnswer DocumentAnswer(std::string_view query)
{
    ApiQuery q;
    ApiAnswer answer;
    // The document takes no parameters, so any key in the query ends in the 400 that ReadApiQuery
    // built into answer.
    if (!ReadApiQuery(query, {}, API_DOCUMENT_PATH, q, answer))
        return answer;
    answer.from = API_FROM_DOCUMENT;
    answer.body = ApiDocument();
    return answer;
}

ApiAnswer AnswerApi(std::string_view path, std::string_view query, const ApiSources& sources)
{
    if (path == API_DOCUMENT_PATH)
        return DocumentAnswer(query);
    const bool latest = path == API_LATEST_PATH, currencies = path == API_CURRENCIES_PATH;
    const bool day = path == API_DAY_PATH, range = path == API_RANGE_PATH;
    // Only the five exact paths are answered; every other path under /v1 gets this 404.
    if (!latest && !currencies && !day && !range)
        return ApiError(404, "not_found",
                        "Not found. The API answers /v1/latest, /v1/day, /v1/range, /v1/currencies and "
                        "/v1/openapi.json.");
    // The sources are checked before dispatch, so each endpoint can dereference what it needs. The
    // currencies endpoint needs only the rates and gets the history possibly null.
    if ((latest || currencies) && !sources.rates)
        return ApiError(503, "no_rates", "No rates are loaded yet.");
    if ((day || range) && !sources.history)
        return ApiError(503, "no_history", "No rate history is kept.");
    if (latest)
        return LatestAnswer(sources, query);
    if (currencies)
        return CurrenciesAnswer(*sources.rates, sources.history, query);
    if (day)
        return DayAnswer(*sources.history, query, sources.defaultBase);
    return RangeAnswer(*sources.history, query, sources.defaultBase);
}

}  // namespace kelvix::service
