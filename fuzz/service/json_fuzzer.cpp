// Fuzzes the strict JSON reader that every document goes through (the
// configuration, seeds, the saved set, provider answers), deep nesting
// included: whatever it builds keeps within its nesting and item bounds, and
// anything past them is refused before it is built.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "service/json_doc.h"

using namespace kelvix::service;
using nlohmann::json;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    bool within = JsonWithinBounds(text);
    json doc = ParseJsonNoRepeats(text);
    if (doc.is_discarded())
        return 0;
    if (!within)
        std::abort();
    // Depth and items of what was built, walked without recursion.
    std::vector<std::pair<const json*, int>> open{{&doc, 1}};
    std::size_t items = 0;
    while (!open.empty()) {
        auto [value, depth] = open.back();
        open.pop_back();
        ++items;
        if (value->is_structured() && depth > MAX_JSON_DEPTH)
            std::abort();
        if (value->is_object())
            items += value->size();  // the keys
        if (value->is_structured()) {
            for (const json& child : *value)
                open.push_back({&child, depth + 1});
        }
    }
    if (items > MAX_JSON_ITEMS)
        std::abort();
    return 0;
}
