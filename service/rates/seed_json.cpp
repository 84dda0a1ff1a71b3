// JSON forms of rate sets, read with nlohmann::json without exceptions: every
// value is type-checked before use.
#include "service/rates/seed_json.h"

#include <nlohmann/json.hpp>

#include <set>
#include <vector>

#include "service/rates/common_names.h"
#include "service/json_doc.h"
#include "service/rates/quote_dates.h"

namespace kelvix::service {
namespace {

using nlohmann::json;

// Every parse in this file goes through ParseJsonNoRepeats; a failure shows as a discarded value,
// and ParseSeed reports why as its error.
json ParseJson(std::string_view text, std::string* why = nullptr)
{
    return ParseJsonNoRepeats(text, why);
}

// A provider name as saved: 1 to 16 lower-case letters, digits or '-'.
bool IsProviderName(const json& value)
{
    if (!value.is_string())
        return false;
    const std::string& text = value.get_ref<const std::string&>();
    // A provider with an upper-case letter, a space or more than 16 bytes fails the whole saved
    // set.
    if (text.empty() || text.size() > 16)
        return false;
    for (char c : text)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'))
            return false;
    return true;
}

// Sets error and returns 0, so each failure below is one return statement.
int Fail(std::string& error, std::string why)
{
    error = std::move(why);
    return 0;
}

}  // namespace

int ParseSeed(std::string_view text, const SeedOptions& options, RateSet& set, std::string& error)
{
    // Cleared first; on failure the set may still hold the quotes read before the failing one.
    set.quotes.clear();
    std::string why;
    json doc = ParseJson(text, &why);
    if (doc.is_discarded())
        return Fail(error, why);
    const json* rates = Member(doc, "rates");
    if (!rates || !rates->is_object())
        return Fail(error, "no \"rates\" object");
    // The base may be omitted; when present it must equal the string "USD", which a non-string
    // never does.
    if (const json* base = Member(doc, "base"); base && *base != "USD")
        return Fail(error, "base is not USD");
    // Checked before the loop, so a huge rates object is refused without building quotes.
    if (rates->size() > MAX_CURRENCIES)
        return Fail(error, "too many rates");

    double amount = 1;
    // Rates are quoted for amount dollars and divided by it below: with amount 100, a rate of 9250
    // becomes 92.5 per dollar.
    if (const json* a = Member(doc, "amount")) {
        if (!a->is_number() || !(a->get<double>() > 0))
            return Fail(error, "bad \"amount\"");
        amount = a->get<double>();
    }
    std::string date, time;
    // The date comes from the first found of: an integer timestamp, giving date and time; an ISO
    // date, with DEFAULT_QUOTE_TIME; or both options, without which the seed fails.
    if (const json* ts = Member(doc, "timestamp")) {
        if (!ts->is_number_integer() || !QuoteDateTimeFromUnix(ts->get<long long>(), date, time))
            return Fail(error, "bad \"timestamp\"");
    } else if (const json* d = Member(doc, "date")) {
        if (!d->is_string() || (date = QuoteDateFromIso(d->get<std::string>())).empty())
            return Fail(error, "bad \"date\"");
        time = DEFAULT_QUOTE_TIME;
    } else if (options.date.empty() || options.time.empty()) {
        return Fail(error, "no \"timestamp\" or \"date\": give --quote-date and --quote-time");
    }
    // A given option overrides its part from the document, so --quote-time alone replaces the time
    // of a dated seed.
    if (!options.date.empty())
        date = options.date;
    if (!options.time.empty())
        time = options.time;

    // Without a names file an empty object is used and every name comes from CommonCurrencyName; a
    // file that does not parse as an object fails the seed.
    json names = options.namesJson ? ParseJson(*options.namesJson) : json::object();
    if (!names.is_object())
        return Fail(error, "names file is not a JSON object");

    // The operator's list names what it lists; the common names the rest.
    auto nameOf = [&](const std::string& code) {
        // A names entry is used only when its value is a string; otherwise the common name stands.
        const json* name = Member(names, code.c_str());
        return name && name->is_string() ? name->get<std::string>() : CommonCurrencyName(code);
    };
    for (const auto& [code, value] : rates->items()) {
        if (!IsCurrencyCode(code))
            return Fail(error, "a rate key is not a three-letter code");
        if (!value.is_number())
            return Fail(error, "rate of " + code + " is not a number");
        // The provider is left empty, so ProviderRank puts a seed quote after every listed
        // provider.
        set.quotes.push_back({code, nameOf(code), value.get<double>() / amount, date, time, {}});
    }
    bool hasDollar = false;
    for (const CurrencyQuote& q : set.quotes)
        hasDollar = hasDollar || q.code == "USD";
    // A seed may leave the dollar out; it is added at exactly 1. A listed USD other than 1 is kept
    // and fails NormaliseRateSet.
    if (!hasDollar)
        set.quotes.push_back({"USD", nameOf("USD"), 1.0, date, time, {}});
    // NormaliseRateSet also sorts the quotes and sanitises the names from the names file or common
    // names.
    if (!NormaliseRateSet(set))
        return Fail(error, "rates fail the checks (codes, rates from 1e-12 to 1e12, USD at 1, date and time)");
    return 1;
}

std::set<std::string> NameListCodes(std::string_view namesJson)
{
    std::set<std::string> codes;
    // A names file that does not parse, or is not an object, gives an empty set rather than an
    // error; entries with bad codes or non-string values are skipped.
    json names = ParseJson(namesJson);
    if (names.is_object()) {
        for (const auto& [code, name] : names.items()) {
            if (IsCurrencyCode(code) && name.is_string())
                codes.insert(code);
        }
    }
    return codes;
}

std::string SerialiseRateSet(const RateSet& set)
{
    json quotes = json::array();
    for (const CurrencyQuote& q : set.quotes) {
        json item = {{"code", q.code}, {"name", q.name}, {"rate", q.rate}, {"date", q.date}, {"time", q.time}};
        // Omitted when empty, which ParseSavedRateSet reads back as an empty provider.
        if (!q.provider.empty())
            item["provider"] = q.provider;
        quotes.push_back(std::move(item));
    }
    json doc = {{"format", "kelvix-rate-set-1"}, {"quotes", quotes}};
    // Indented by one space, ending in a newline.
    return doc.dump(1) + "\n";
}

int ParseSavedRateSet(std::string_view text, RateSet& set)
{
    set.quotes.clear();
    json doc = ParseJson(text);
    const json* format = Member(doc, "format");
    const json* quotes = Member(doc, "quotes");
    // The format tag written by SerialiseRateSet must match exactly; anything else gives 0.
    if (!format || *format != "kelvix-rate-set-1" || !quotes || !quotes->is_array())
        return 0;
    if (quotes->size() > MAX_CURRENCIES)
        return 0;
    for (const json& item : *quotes) {
        const json *code = Member(item, "code"), *name = Member(item, "name"), *rate = Member(item, "rate"),
                   *date = Member(item, "date"), *time = Member(item, "time");
        // One quote with a missing or wrongly typed field fails the whole set.
        if (!code || !code->is_string() || !name || !name->is_string() || !rate || !rate->is_number() || !date ||
            !date->is_string() || !time || !time->is_string())
            return 0;
        // The provider was added later: a set saved before it has none.
        const json* provider = Member(item, "provider");
        if (provider && !IsProviderName(*provider))
            return 0;
        set.quotes.push_back({code->get<std::string>(), name->get<std::string>(), rate->get<double>(),
                              date->get<std::string>(), time->get<std::string>(),
                              provider ? provider->get<std::string>() : std::string()});
    }
    // A saved set passes the same checks as a fresh one, and is sorted and its names sanitised
    // again.
    return NormaliseRateSet(set);
}

}  // namespace kelvix::service
