// Providers' JSON answers and their dollar-based rates objects.
#include "service/providers/provider_json.h"

#include "service/rates/common_names.h"
#include "service/json_doc.h"
#include "service/rates/quote_dates.h"

namespace kelvix::service {

using nlohmann::json;

int ReadProviderJson(std::string_view body, json& doc, std::string& error)
{
    // Size is checked before parsing, so an oversized body is never parsed.
    if (body.size() > MAX_PROVIDER_BODY) {
        error = "larger than " + std::to_string(MAX_PROVIDER_BODY) + " bytes";
        return 0;
    }
    // On failure ParseJsonNoRepeats returns a discarded value and has put the reason in error.
    doc = ParseJsonNoRepeats(body, &error);
    if (doc.is_discarded())
        return 0;
    if (!doc.is_object()) {
        error = "not a JSON object";
        return 0;
    }
    return 1;
}

int DollarRatesFromJson(const json& rates, long long unixTime, RateSet& set, std::string& error)
{
    set.quotes.clear();
    std::string date, time;
    // The time is converted first; a bad time refuses the answer before any rate is read.
    if (!QuoteDateTimeFromUnix(unixTime, date, time)) {
        error = "bad quote time";
        return 0;
    }
    if (!rates.is_object() || rates.empty() || rates.size() > MAX_CURRENCIES) {
        error = "no \"rates\" object of 1 to " + std::to_string(MAX_CURRENCIES) + " currencies";
        return 0;
    }
    for (const auto& [code, value] : rates.items()) {
        if (!IsCurrencyCode(code) || !value.is_number()) {
            error = "a rate is not a three-letter code with a number";
            return 0;
        }
        double rate = value.get<double>();
        // Written as a negation so that any value failing the comparison is refused, a NaN
        // included.
        if (!(rate >= MIN_RATE && rate <= MAX_RATE)) {
            error = "rate of " + code + " is out of range";
            return 0;
        }
        set.quotes.push_back({code, CommonCurrencyName(code), rate, date, time, {}});
    }
    const json* usd = Member(rates, "USD");
    // All values are already known to be numbers in range, so only the dollar's exact value of 1.0
    // is left to check.
    if (!usd || usd->get<double>() != 1.0) {
        error = "the dollar is missing or not 1";
        return 0;
    }
    // Normalisation is the last gate: its refusal refuses the whole answer.
    if (!NormaliseRateSet(set)) {
        error = "rates fail the checks";
        return 0;
    }
    return 1;
}

}  // namespace kelvix::service
