// ExchangeRate-API open access adapter: the last update time is the quote
// time of every rate; the next update time paces the fetches.
#include "service/providers/provider_erapi.h"

#include "service/json_doc.h"
#include "service/providers/provider_json.h"

namespace kelvix::service {

int ParseErApiLatest(std::string_view body, RateSet& set, long long& nextUpdate, std::string& error)
{
    // Cleared first, so a refused answer never leaves the previous quotes behind.
    set.quotes.clear();
    nlohmann::json doc;
    if (!ReadProviderJson(body, doc, error))
        return 0;
    const nlohmann::json *result = Member(doc, "result"), *base = Member(doc, "base_code"),
                         *last = Member(doc, "time_last_update_unix"), *next = Member(doc, "time_next_update_unix"),
                         *rates = Member(doc, "rates");
    if (!result) {
        error = "not an open access answer (no result)";
        return 0;
    }
    // A result that is not the string "success", including one that is not a string at all,
    // compares unequal.
    if (*result != "success") {
        error = "result is not success";
        return 0;
    }
    if (!base || *base != "USD") {
        error = "base_code is not USD";
        return 0;
    }
    if (!last || !last->is_number_integer() || !next || !next->is_number_integer() || !rates) {
        error = "update times or rates missing";
        return 0;
    }
    // nextUpdate is set before the rates are read, so it changes even when the rates are then
    // refused.
    nextUpdate = next->get<long long>();
    // The last update time becomes the quote time of every rate.
    return DollarRatesFromJson(*rates, last->get<long long>(), set, error);
}

}  // namespace kelvix::service
