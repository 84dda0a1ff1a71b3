// Fuzzes the update's WorkArea flow: an arbitrary page at the start of a
// 256 KiB area, the option list at its end (free to take the page bytes after
// the list's region), then the quote URLs written over the page. Checks that
// the list stays clear of the region it was cut from, the URL texts against
// the codes read before the build, and that nothing is written past the list.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "currency/page_layout.h"
#include "ratedata/download/currency_options.h"
#include "ratedata/download/quote_urls.h"
#include "ratedata/download/service_address.h"
#include "ratedata/download/update_area.h"

namespace {

constexpr uint32_t AREA_SIZE = WORK_AREA_SIZE;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size >= AREA_SIZE) {
        size = AREA_SIZE - 1;
    }
    static std::vector<char> area(AREA_SIZE);
    std::memcpy(area.data(), data, size);
    area[size] = '\0';
    CurrencyRegion region;
    if (!FindCurrencyRegion(area.data(), static_cast<uint32_t>(size), FORM_MARKER, &region)) {
        return 0;
    }
    CurrencyOption* const listTop = reinterpret_cast<CurrencyOption*>(area.data() + AREA_SIZE);
    const char* const regionEnd = region.start + region.length;
    const uint32_t listRoom = UpdateListRoom(AREA_SIZE, static_cast<uint32_t>(regionEnd - area.data()));
    uint32_t count = 0;
    if (!ExtractRegionOptions(region, listTop, listRoom, &count) || count == 0) {
        return 0;
    }
    if (reinterpret_cast<const char*>(listTop - count) < regionEnd) {
        std::abort();  // the list ran into the region it was cut from
    }
    std::vector<std::string> codes;
    for (uint32_t i = 0; i < count; ++i) {
        const CurrencyOption& option = CurrencyOptionAt(listTop, i);
        if (option.CodeText < region.start || option.NameText + option.NameLength > regionEnd) {
            std::abort();
        }
        codes.emplace_back(option.CodeText, 3);
    }
    char* const limit = area.data() + UpdateUrlLimit(AREA_SIZE, count);
    if (limit != reinterpret_cast<char*>(listTop - count)) {
        std::abort();  // the plan's URL limit is not the list's lowest entry
    }
    char* const end = BuildQuoteUrls(area.data(), limit, listTop, count);
    if (!end) {
        return 0;  // too many currencies for the room left: the update fails
    }
    if (end > limit) {
        std::abort();
    }
    const QuoteUrlTable table = reinterpret_cast<QuoteUrlTable>(area.data());
    const std::string prefix = KELVIX_SERVICE_ADDRESS "/d/quotes.csv?s=";
    uint32_t next = 0;
    uint32_t url = 0;
    for (; table[url]; ++url) {
        if (next == count) {
            std::abort();  // a URL without a symbol
        }
        std::string expected = prefix;
        for (uint32_t k = 0; k < QUOTE_GROUP_SIZE && next < count; ++k, ++next) {
            expected += (k ? ",USD" : "USD") + codes[next] + "=X";
        }
        expected += "&f=sl1d1t1ba&e=.csv";
        if (expected != table[url] || table[url] + expected.size() >= end) {
            std::abort();
        }
    }
    // Each URL held the next 64 symbols (the last one the rest) and none was
    // empty: with every symbol taken, the URLs are exactly the list's groups.
    if (next != count) {
        std::abort();
    }
    return 0;
}
