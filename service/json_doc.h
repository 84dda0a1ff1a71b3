// Strict JSON reading shared by the configuration, the seed, saved-set and
// names readers and the provider parsers: a document past its bounds or
// with a key given twice is refused before it is used.
#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>
#include <string_view>

namespace kelvix::service {

// Bounds of every JSON document read, far above what a configuration, a
// seed, a saved set of MAX_CURRENCIES quotes or a provider's answer needs:
// arrays and objects nested at most this deep, and at most this many keys
// and values in all. With them a document's tree takes at most about 4 MiB
// beside its text, and one that passes them is refused before anything of it
// is built.
constexpr int MAX_JSON_DEPTH = 32;
constexpr std::size_t MAX_JSON_ITEMS = 32 * 1024;

// Whether text keeps within MAX_JSON_DEPTH and MAX_JSON_ITEMS (brackets and
// separators inside strings do not count). Says nothing else of its form.
bool JsonWithinBounds(std::string_view text);

// Parses a document; a key given twice in one object (the library would
// silently keep the last), a document past the bounds above or bad JSON gives
// a discarded value, and why, if given, says which of them it was. For bad
// JSON, syntaxErrorAt, if given, receives the offset of the byte where the
// reader stopped (else it is left as it was).
nlohmann::json ParseJsonNoRepeats(std::string_view text, std::string* why = nullptr,
                                  std::size_t* syntaxErrorAt = nullptr);

// "line L, column C" of the byte at offset in text (both counted from 1;
// columns in bytes).
std::string TextPosition(std::string_view text, std::size_t offset);

// The member of an object, or null (also when doc is not an object).
const nlohmann::json* Member(const nlohmann::json& object, const char* key);

}  // namespace kelvix::service
