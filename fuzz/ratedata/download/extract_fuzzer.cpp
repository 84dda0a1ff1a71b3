// Fuzzes the currency list extraction over arbitrary pages: every entry must
// lie in the page, its texts ended by the NULs the extraction wrote, and the
// list must stay within the room it was given.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ratedata/download/currency_options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) {
        return 0;
    }
    const uint32_t listRoom = data[0] % 64;  // small rooms reach the full-room path
    std::vector<char> page(data + 1, data + size);
    std::vector<CurrencyOption> room(listRoom + 1);
    CurrencyOption* const listTop = room.data() + listRoom;
    uint32_t count = 0xFFFFFFFF;
    if (!ExtractCurrencyOptions(page.data(), static_cast<uint32_t>(page.size()), FORM_MARKER, listTop, listRoom,
                                &count)) {
        if (count != 0xFFFFFFFF) {
            std::abort();  // count written on failure
        }
        return 0;
    }
    if (count > listRoom) {
        std::abort();
    }
    const char* const begin = page.data();
    const char* const end = begin + page.size();
    for (uint32_t i = 0; i < count; ++i) {
        const CurrencyOption& entry = CurrencyOptionAt(listTop, i);
        if (entry.CodeText < begin || entry.CodeText + 3 >= end || entry.NameText < begin || entry.NameLength == 0 ||
            entry.NameText + entry.NameLength > end || entry.NameText[entry.NameLength - 1] != '\0' ||
            std::memchr(entry.NameText, '\0', entry.NameLength) != entry.NameText + entry.NameLength - 1 ||
            !std::memchr(entry.CodeText, '\0', end - entry.CodeText)) {
            std::abort();
        }
    }
    return 0;
}
