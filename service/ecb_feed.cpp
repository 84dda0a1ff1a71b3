// Euro reference rates: the day with the latest date wins; any bad entry in
// that day rejects the whole feed so that a damaged file never half-applies.
#include "service/ecb_feed.h"

#include <pugixml.hpp>

#include <cstdlib>
#include <cstring>
#include <string>

#include "service/iso_names.h"
#include "service/seed_json.h"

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

int ParseEcbFeed(std::string_view xml, RateSet& set)
{
    set.quotes.clear();
    if (xml.empty() || xml.size() > MAX_RATE_DOCUMENT_BYTES)
        return 0;
    pugi::xml_document doc;
    if (!doc.load_buffer(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_utf8))
        return 0;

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
                return 0;
            if (iso > latestIso) {
                latestIso = iso;
                latest = day;
            }
        }
    }
    if (!latest)
        return 0;
    std::string date = QuoteDateFromIso(latestIso);

    double dollarsPerEuro = 0;
    RateSet perEuro;
    for (pugi::xml_node cube : latest.children()) {
        if (!IsCube(cube))
            continue;
        std::string code = cube.attribute("currency").value();
        double rate;
        if (!IsCurrencyCode(code) || code == "EUR" || !ParseRate(cube.attribute("rate").value(), rate))
            return 0;
        if (code == "USD") {
            if (dollarsPerEuro > 0)
                return 0;  // a second dollar rate: which one is true is unknown
            dollarsPerEuro = rate;
        } else {
            perEuro.quotes.push_back({code, IsoCurrencyName(code), rate, date, DEFAULT_QUOTE_TIME, {}});
        }
    }
    if (!(dollarsPerEuro > 0) || perEuro.quotes.size() + 2 > MAX_CURRENCIES)
        return 0;

    set.quotes = std::move(perEuro.quotes);
    for (CurrencyQuote& q : set.quotes)
        q.rate /= dollarsPerEuro;
    set.quotes.push_back({"EUR", IsoCurrencyName("EUR"), 1.0 / dollarsPerEuro, date, DEFAULT_QUOTE_TIME, {}});
    set.quotes.push_back({"USD", IsoCurrencyName("USD"), 1.0, date, DEFAULT_QUOTE_TIME, {}});
    return NormaliseRateSet(set);
}

}  // namespace kelvix::service
