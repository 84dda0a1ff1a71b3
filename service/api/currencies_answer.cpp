// /v1/currencies: every code served or held in the history, with its name,
// whether it is served now, and the first and last day the history holds.
#include <map>

#include "service/api/api_endpoints.h"
#include "service/api/api_query.h"
#include "service/api/api_text.h"
#include "service/rates/common_names.h"
#include "service/rates/quote_dates.h"

namespace kelvix::service {
namespace {

// A code's served quote and history series; map entries start with both null, so a code that is
// only served keeps a null series, and a code only in the history keeps a null quote.
struct Listed {
    const CurrencyQuote* served = nullptr;
    const HistorySeries* series = nullptr;
};

// Writes the series' first or last held day (front or back of days) as a quoted ISO day, or null
// when the code has no series or its series holds no days.
void AppendDayJson(const HistorySeries* series, bool last, std::string& out)
{
    if (!series || series->days.empty()) {
        out += "null";
        return;
    }
    out += '"';
    AppendIsoDay(last ? series->days.back() : series->days.front(), out);
    out += '"';
}

}  // namespace

ApiAnswer CurrenciesAnswer(const RateSnapshot& rates, const HistorySnapshot* history, std::string_view query)
{
    ApiQuery q;
    RateRequest request;  // only its format is taken
    ApiAnswer error;
    // With format the only key allowed, a base, symbols or amount in the query already fails here
    // with a 400, so ReadRateRequest only checks the format and the EUR default is never used.
    if (!ReadApiQuery(query, {"format"}, API_CURRENCIES_PATH, q, error) || !ReadRateRequest(q, "EUR", request, error))
        return error;
    // Keyed by code, so a code that is both served and held appears once, and both formats list
    // codes in sorted order.
    std::map<std::string_view, Listed> listed;
    for (const CurrencyQuote& quote : rates.set.quotes)
        listed[quote.code].served = &quote;
    if (history)
        for (const auto& [code, series] : history->series)
            listed[code].series = series.get();

    ApiAnswer answer;
    answer.from = API_FROM_BOTH;
    std::string& out = answer.body;
    out.reserve(listed.size() * 110 + 32);
    if (request.format == API_CSV) {
        answer.contentType = API_CSV_TYPE;
        out += "code,name,served,first_day,last_day\r\n";
        for (const auto& [code, entry] : listed) {
            out += code;
            out += ',';
            // A code held only in the history has no quote to name it, so it takes its common
            // name.
            AppendCsvField(entry.served ? entry.served->name : CommonCurrencyName(code), out);
            out += entry.served ? ",true," : ",false,";
            // Without held days, both date fields stay empty: a served code with no series ends
            // its line with "true,," before the line break.
            if (entry.series && !entry.series->days.empty()) {
                AppendIsoDay(entry.series->days.front(), out);
                out += ',';
                AppendIsoDay(entry.series->days.back(), out);
            } else {
                out += ',';
            }
            out += "\r\n";
        }
        return answer;
    }
    out += "{\"currencies\":[";
    for (const auto& [code, entry] : listed) {
        // Only the first object follows the opening bracket directly; every later one needs a
        // comma.
        out += out.back() == '[' ? "{\"code\":" : ",{\"code\":";
        AppendJsonString(code, out);
        out += ",\"name\":";
        AppendJsonString(entry.served ? entry.served->name : CommonCurrencyName(code), out);
        out += entry.served ? ",\"served\":true,\"first_day\":" : ",\"served\":false,\"first_day\":";
        AppendDayJson(entry.series, false, out);
        out += ",\"last_day\":";
        AppendDayJson(entry.series, true, out);
        out += '}';
    }
    out += "]}\n";
    return answer;
}

}  // namespace kelvix::service
