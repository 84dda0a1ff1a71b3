// Strict JSON documents and dollar-based rates objects.
#include "service/json_doc.h"

#include <set>
#include <vector>

#include "service/common_names.h"

namespace kelvix::service {

using nlohmann::json;

bool JsonWithinBounds(std::string_view text)
{
    // Every key and value but the first follows a comma, a colon or an opening bracket.
    std::size_t items = 1;
    int depth = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > MAX_JSON_DEPTH)
                return false;
            ++items;
        } else if (c == ']' || c == '}') {
            --depth;
        } else if (c == ',' || c == ':') {
            ++items;
        }
        if (items > MAX_JSON_ITEMS)
            return false;
    }
    return true;
}

json ParseJsonNoRepeats(std::string_view text, std::string* why)
{
    auto refuse = [&](std::string reason) {
        if (why)
            *why = std::move(reason);
        return json(json::value_t::discarded);
    };
    if (!JsonWithinBounds(text))
        return refuse("nested deeper than " + std::to_string(MAX_JSON_DEPTH) + " or more than " +
                      std::to_string(MAX_JSON_ITEMS) + " keys and values");
    std::vector<std::set<std::string>> keys;  // the keys of each open object
    std::string repeated;
    json::parser_callback_t track = [&](int, json::parse_event_t event, json& parsed) {
        if (event == json::parse_event_t::object_start) {
            keys.emplace_back();
        } else if (event == json::parse_event_t::object_end) {
            if (!keys.empty())
                keys.pop_back();
        } else if (event == json::parse_event_t::key && !keys.empty() && parsed.is_string() && repeated.empty() &&
                   !keys.back().insert(parsed.get<std::string>()).second) {
            repeated = parsed.get<std::string>();
        }
        return true;
    };
    json doc;
    try {
        doc = json::parse(text.begin(), text.end(), track);
    } catch (const json::parse_error& e) {
        return refuse("not JSON (syntax error at byte " + std::to_string(e.byte) + ")");
    } catch (const json::exception&) {
        return refuse("not JSON (a number out of range)");
    }
    if (!repeated.empty())
        return refuse("key \"" + SanitiseName(repeated.substr(0, 32)) + "\" given twice");
    return doc;
}

int ReadProviderJson(std::string_view body, json& doc, std::string& error)
{
    if (body.size() > MAX_PROVIDER_BODY) {
        error = "larger than " + std::to_string(MAX_PROVIDER_BODY) + " bytes";
        return 0;
    }
    doc = ParseJsonNoRepeats(body, &error);
    if (doc.is_discarded())
        return 0;
    if (!doc.is_object()) {
        error = "not a JSON object";
        return 0;
    }
    return 1;
}

const json* Member(const json& object, const char* key)
{
    if (!object.is_object())
        return nullptr;
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

int DollarRatesFromJson(const json& rates, long long unixTime, RateSet& set, std::string& error)
{
    set.quotes.clear();
    std::string date, time;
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
        if (!(rate >= MIN_RATE && rate <= MAX_RATE)) {
            error = "rate of " + code + " is out of range";
            return 0;
        }
        set.quotes.push_back({code, CommonCurrencyName(code), rate, date, time, {}});
    }
    const json* usd = Member(rates, "USD");
    if (!usd || usd->get<double>() != 1.0) {
        error = "the dollar is missing or not 1";
        return 0;
    }
    if (!NormaliseRateSet(set)) {
        error = "rates fail the checks";
        return 0;
    }
    return 1;
}

}  // namespace kelvix::service
