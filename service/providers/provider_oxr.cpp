// Open Exchange Rates adapter: the timestamp is the quote time of every rate.
#include "service/providers/provider_oxr.h"

#include "service/json_doc.h"
#include "service/providers/provider_json.h"

namespace kelvix::service {

int ParseOxrLatest(std::string_view body, RateSet& set, std::string& error)
{
    set.quotes.clear();
    nlohmann::json doc;
    if (!ReadProviderJson(body, doc, error))
        return 0;
    // All three members must be present before any of them is checked.
    const nlohmann::json *base = Member(doc, "base"), *stamp = Member(doc, "timestamp"), *rates = Member(doc, "rates");
    if (!base || !stamp || !rates) {
        error = "not a latest.json answer (no base, timestamp or rates)";
        return 0;
    }
    if (*base != "USD") {
        error = "base is not USD";
        return 0;
    }
    // A timestamp written as a float or a string is refused, not rounded.
    if (!stamp->is_number_integer()) {
        error = "bad timestamp";
        return 0;
    }
    return DollarRatesFromJson(*rates, stamp->get<long long>(), set, error);
}

std::string OxrRequestUrl(const std::string& url, const std::string& key)
{
    // Adds the key with "?" or "&" depending on whether url already has a query. For example,
    // ".../latest.json" becomes ".../latest.json?app_id=K", and "...?base=USD" becomes
    // "...?base=USD&app_id=K".
    return url + (url.find('?') == std::string::npos ? "?" : "&") + "app_id=" + key;
}

}  // namespace kelvix::service
