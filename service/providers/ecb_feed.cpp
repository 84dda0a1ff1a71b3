// Euro reference rates: the day with the latest date wins; any bad entry in
// that day rejects the whole feed so that a damaged file never half-applies.
#include "service/providers/ecb_feed.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "service/rates/common_names.h"
#include "service/rates/seed_json.h"
#include "service/rates/quote_dates.h"

namespace kelvix::service {

int ParseEcbRate(const char* text, double& rate)
{
    std::size_t n = std::strlen(text);
    if (n == 0 || n > 32 || std::strspn(text, "0123456789.") != n)
        return 0;
    char* end = nullptr;
    rate = std::strtod(text, &end);
    return end == text + n && rate > 0 && rate < 1e15;
}

namespace {

// Local name of an element, without any namespace prefix.
bool IsCube(const pugi::xml_node& node)
{
    const char* name = node.name();
    const char* colon = std::strrchr(name, ':');
    return std::strcmp(colon ? colon + 1 : name, "Cube") == 0;
}

// The document's days: each day's Cube with its "YYYY-MM-DD" time, in file
// order. 0 when the document is not XML or a day's time is not a date.
int ReadDays(std::string_view xml, std::size_t maxBytes, pugi::xml_document& doc,
             std::vector<std::pair<std::string, pugi::xml_node>>& days, std::string& why)
{
    if (xml.empty() || xml.size() > maxBytes) {
        why = xml.empty() ? "empty" : "larger than " + std::to_string(maxBytes) + " bytes";
        return 0;
    }
    pugi::xml_parse_result parsed = doc.load_buffer(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!parsed) {
        why = std::string("not XML (") + parsed.description() + " at byte " + std::to_string(parsed.offset) + ")";
        return 0;
    }
    // The envelope holds one Cube, whose Cube children are the days.
    for (pugi::xml_node outer : doc.document_element().children()) {
        if (!IsCube(outer))
            continue;
        for (pugi::xml_node day : outer.children()) {
            if (!IsCube(day))
                continue;
            std::string iso = day.attribute("time").value();
            if (QuoteDateFromIso(iso).empty()) {
                why = "a day's time is not a date: \"" + SanitiseName(iso.substr(0, 16)) + "\"";
                return 0;
            }
            days.emplace_back(std::move(iso), day);
        }
    }
    if (days.empty()) {
        why = "no day of rates (not a reference rates document)";
        return 0;
    }
    return 1;
}

// One day's rates as a dollar-based set: for each currency X, (X per euro) /
// (USD per euro); the euro is 1 / (USD per euro); the dollar is 1. Any bad
// entry refuses the day.
int ReadDay(pugi::xml_node day, const std::string& iso, RateSet& set, std::string& why)
{
    std::string date = QuoteDateFromIso(iso);
    double dollarsPerEuro = 0;
    RateSet perEuro;
    for (pugi::xml_node cube : day.children()) {
        if (!IsCube(cube))
            continue;
        std::string code = cube.attribute("currency").value();
        double rate;
        if (!IsCurrencyCode(code) || code == "EUR") {
            why = "a currency is not a three-letter code other than EUR: \"" + SanitiseName(code.substr(0, 16)) + "\"";
            return 0;
        }
        if (!ParseEcbRate(cube.attribute("rate").value(), rate)) {
            why = "rate of " + code + " is not a positive number";
            return 0;
        }
        if (code == "USD") {
            if (dollarsPerEuro > 0) {
                why = "the dollar's rate given twice";  // which one is true is unknown
                return 0;
            }
            dollarsPerEuro = rate;
        } else {
            perEuro.quotes.push_back({code, CommonCurrencyName(code), rate, date, DEFAULT_QUOTE_TIME, {}});
        }
    }
    if (!(dollarsPerEuro > 0)) {
        why = "no rate of the dollar";
        return 0;
    }
    if (perEuro.quotes.size() + 2 > MAX_CURRENCIES) {
        why = "more than " + std::to_string(MAX_CURRENCIES) + " currencies";
        return 0;
    }
    set.quotes = std::move(perEuro.quotes);
    for (CurrencyQuote& q : set.quotes)
        q.rate /= dollarsPerEuro;
    set.quotes.push_back({"EUR", CommonCurrencyName("EUR"), 1.0 / dollarsPerEuro, date, DEFAULT_QUOTE_TIME, {}});
    set.quotes.push_back({"USD", CommonCurrencyName("USD"), 1.0, date, DEFAULT_QUOTE_TIME, {}});
    if (!NormaliseRateSet(set)) {
        why = "rates fail the checks (a code given twice, or a rate in dollars out of range)";
        return 0;
    }
    return 1;
}

}  // namespace

int ParseEcbFeed(std::string_view xml, RateSet& set, std::string* why)
{
    set.quotes.clear();
    std::string reason;
    pugi::xml_document doc;
    std::vector<std::pair<std::string, pugi::xml_node>> days;
    if (!ReadDays(xml, MAX_RATE_DOCUMENT_BYTES, doc, days, reason)) {
        if (why)
            *why = std::move(reason);
        return 0;
    }
    auto latest =
        std::max_element(days.begin(), days.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    if (!ReadDay(latest->second, latest->first, set, reason)) {
        set.quotes.clear();
        if (why)
            *why = std::move(reason);
        return 0;
    }
    return 1;
}

int ApplyFeed(RateStore& store, UpdateState& state, std::string_view body, const std::string& dataDir, long long now,
              UpdateReport& report)
{
    RateSet feed;
    std::string why;
    if (!ParseEcbFeed(body, feed, &why)) {
        report.error = "feed is not a valid reference rates document: " + why;
        return UPDATE_REJECTED;
    }
    return ApplyRateSet(store, state, "ecb", std::move(feed), dataDir, now, report);
}

}  // namespace kelvix::service
