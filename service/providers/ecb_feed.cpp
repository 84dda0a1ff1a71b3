// Euro reference rates: the day with the latest date wins; any bad entry in
// that day rejects the whole feed so that a damaged file never half-applies.
#include "service/providers/ecb_feed.h"

#include <pugixml.hpp>

#include <cstdlib>
#include <cstring>
#include <string>

#include "service/rates/common_names.h"
#include "service/rates/seed_json.h"

namespace kelvix::service {
namespace {

// A rate attribute: digits with at most one point, nothing else.
bool ParseRate(const char* text, double& rate)
{
    std::size_t n = std::strlen(text);
    if (n == 0 || n > 32 || std::strspn(text, "0123456789.") != n)
        return false;
    char* end = nullptr;
    rate = std::strtod(text, &end);
    return end == text + n && rate > 0 && rate < 1e15;
}

// Local name of an element, without any namespace prefix.
bool IsCube(const pugi::xml_node& node)
{
    const char* name = node.name();
    const char* colon = std::strrchr(name, ':');
    return std::strcmp(colon ? colon + 1 : name, "Cube") == 0;
}

}  // namespace

int ParseEcbFeed(std::string_view xml, RateSet& set, std::string* why)
{
    set.quotes.clear();
    auto refuse = [&](std::string reason) {
        if (why)
            *why = std::move(reason);
        return 0;
    };
    if (xml.empty() || xml.size() > MAX_RATE_DOCUMENT_BYTES)
        return refuse(xml.empty() ? "empty" : "larger than " + std::to_string(MAX_RATE_DOCUMENT_BYTES) + " bytes");
    pugi::xml_document doc;
    pugi::xml_parse_result parsed = doc.load_buffer(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!parsed)
        return refuse(std::string("not XML (") + parsed.description() + " at byte " + std::to_string(parsed.offset) +
                      ")");

    // The envelope holds one Cube, whose Cube children are the days.
    pugi::xml_node latest;
    std::string latestIso;
    for (pugi::xml_node outer : doc.document_element().children()) {
        if (!IsCube(outer))
            continue;
        for (pugi::xml_node day : outer.children()) {
            if (!IsCube(day))
                continue;
            std::string iso = day.attribute("time").value();
            if (QuoteDateFromIso(iso).empty())
                return refuse("a day's time is not a date: \"" + SanitiseName(iso.substr(0, 16)) + "\"");
            if (iso > latestIso) {
                latestIso = iso;
                latest = day;
            }
        }
    }
    if (!latest)
        return refuse("no day of rates (not a reference rates document)");
    std::string date = QuoteDateFromIso(latestIso);

    double dollarsPerEuro = 0;
    RateSet perEuro;
    for (pugi::xml_node cube : latest.children()) {
        if (!IsCube(cube))
            continue;
        std::string code = cube.attribute("currency").value();
        double rate;
        if (!IsCurrencyCode(code) || code == "EUR")
            return refuse("a currency is not a three-letter code other than EUR: \"" +
                          SanitiseName(code.substr(0, 16)) + "\"");
        if (!ParseRate(cube.attribute("rate").value(), rate))
            return refuse("rate of " + code + " is not a positive number");
        if (code == "USD") {
            if (dollarsPerEuro > 0)
                return refuse("the dollar's rate given twice");  // which one is true is unknown
            dollarsPerEuro = rate;
        } else {
            perEuro.quotes.push_back({code, CommonCurrencyName(code), rate, date, DEFAULT_QUOTE_TIME, {}});
        }
    }
    if (!(dollarsPerEuro > 0))
        return refuse("no rate of the dollar");
    if (perEuro.quotes.size() + 2 > MAX_CURRENCIES)
        return refuse("more than " + std::to_string(MAX_CURRENCIES) + " currencies");

    set.quotes = std::move(perEuro.quotes);
    for (CurrencyQuote& q : set.quotes)
        q.rate /= dollarsPerEuro;
    set.quotes.push_back({"EUR", CommonCurrencyName("EUR"), 1.0 / dollarsPerEuro, date, DEFAULT_QUOTE_TIME, {}});
    set.quotes.push_back({"USD", CommonCurrencyName("USD"), 1.0, date, DEFAULT_QUOTE_TIME, {}});
    if (!NormaliseRateSet(set))
        return refuse("rates fail the checks (a code given twice, or a rate in dollars out of range)");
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
