// Strict JSON documents.
#include "service/json_doc.h"

#include <algorithm>
#include <set>
#include <vector>

namespace kelvix::service {

using nlohmann::json;

namespace {

// Printable ASCII without quotes, cut short: a key from outside, for a message.
std::string PrintableText(std::string_view text, std::size_t max)
{
    std::string out;
    // substr clamps max to the text's length; each byte outside 0x20..0x7E, and each quote or
    // backslash, becomes '?', so a key read as a\"b prints as a?b inside the message's own quotes.
    for (char c : text.substr(0, max))
        out += (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') ? c : '?';
    return out;
}

}  // namespace

bool JsonWithinBounds(std::string_view text)
{
    // Every key and value but the first follows a comma, a colon or an opening bracket.
    std::size_t items = 1;
    int depth = 0;
    bool inString = false, escaped = false;
    // Counts without tokenizing: for {"a":[1,2]} the count goes 1, then 2 at '{', 3 at ':', 4 at
    // '[' and 5 at ',', matching its five values (object, key, array, 1 and 2).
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
            // Stray closers only lower depth; the parser rejects such text afterwards.
            --depth;
        } else if (c == ',' || c == ':') {
            ++items;
        }
        // Checked after every byte, so a text past the limit is refused as soon as it crosses it,
        // without scanning the rest.
        if (items > MAX_JSON_ITEMS)
            return false;
    }
    return true;
}

json ParseJsonNoRepeats(std::string_view text, std::string* why, std::size_t* syntaxErrorAt)
{
    auto refuse = [&](std::string reason) {
        if (why)
            *why = std::move(reason);
        return json(json::value_t::discarded);
    };
    // Bounds are checked first, so a document past them is refused before any tree is built.
    if (!JsonWithinBounds(text))
        return refuse("nested deeper than " + std::to_string(MAX_JSON_DEPTH) + " or more than " +
                      std::to_string(MAX_JSON_ITEMS) + " keys and values");
    // One set per open object, so the same key in a nested object, as in {"a":{"a":1}}, is not
    // counted as a repeat.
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
            // Only the first repeat is kept; the callback still returns true, so parsing runs to
            // the end and the refusal comes after it.
            repeated = parsed.get<std::string>();
        }
        return true;
    };
    json doc;
    try {
        doc = json::parse(text.begin(), text.end(), track);
    } catch (const json::parse_error& e) {
        // The library counts the byte it stopped at from 1.
        if (syntaxErrorAt)
            *syntaxErrorAt = e.byte > 0 ? e.byte - 1 : 0;
        // The message gives the library's 1-based byte, while syntaxErrorAt received the 0-based
        // offset that TextPosition takes.
        return refuse("not JSON (syntax error at byte " + std::to_string(e.byte) + ")");
    } catch (const json::exception&) {
        return refuse("not JSON (a number out of range)");
    }
    if (!repeated.empty())
        return refuse("key \"" + PrintableText(repeated, 32) + "\" given twice");
    return doc;
}

std::string TextPosition(std::string_view text, std::size_t offset)
{
    text = text.substr(0, std::min(offset, text.size()));
    std::size_t lineStart = text.rfind('\n');
    std::size_t line = 1 + std::size_t(std::count(text.begin(), text.end(), '\n'));
    std::size_t column = offset - (lineStart == std::string_view::npos ? 0 : lineStart + 1) + 1;
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

const json* Member(const json& object, const char* key)
{
    if (!object.is_object())
        return nullptr;
    auto it = object.find(key);
    // The pointer refers into object and stays valid only while object is alive and unchanged.
    return it == object.end() ? nullptr : &*it;
}

}  // namespace kelvix::service
