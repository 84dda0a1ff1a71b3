// Currency list extraction: forward-only byte searches over one shared
// position and count of remaining bytes, bounded by the option region once it
// is known.
#include "ratedata/download/currency_options.h"

#include <cstring>

namespace {

struct Scan {
    char* position;
    uint32_t remaining;
};

// The first match at or after the position with at least one byte of the
// range after it; the position moves past the match.
bool FindPattern(Scan& scan, const char* pattern)
{
    const uint32_t patternLength = static_cast<uint32_t>(std::strlen(pattern));
    while (scan.remaining > patternLength) {
        if (std::memcmp(scan.position, pattern, patternLength) == 0) {
            scan.position += patternLength;
            scan.remaining -= patternLength;
            return true;
        }
        ++scan.position;
        --scan.remaining;
    }
    scan.position += scan.remaining;
    scan.remaining = 0;
    return false;
}

// The first occurrence of byte, the range's last byte included; the position
// moves past it.
bool FindByte(Scan& scan, char byte)
{
    void* found = scan.remaining ? std::memchr(scan.position, byte, scan.remaining) : nullptr;
    if (!found) {
        scan.position += scan.remaining;
        scan.remaining = 0;
        return false;
    }
    const uint32_t passed = static_cast<uint32_t>(static_cast<char*>(found) - scan.position) + 1;
    scan.position += passed;
    scan.remaining -= passed;
    return true;
}

bool IsCodeByte(char byte)
{
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9');
}

// A code usable in a quote symbol: at least three bytes, the first three
// letters or digits (nothing that could end or split a URL).
bool IsUsableCode(const char* code, uint32_t length)
{
    if (length < CURRENCY_CODE_LETTERS) {
        return false;
    }
    for (uint32_t i = 0; i < CURRENCY_CODE_LETTERS; ++i) {
        if (!IsCodeByte(code[i])) {
            return false;
        }
    }
    return true;
}

}  // namespace

uint32_t FindCurrencyRegion(char* page, uint32_t length, const char* formMarker, CurrencyRegion* region)
{
    Scan scan{page, length};
    if (!FindPattern(scan, formMarker)) {
        return 0;
    }
    char* const regionStart = scan.position;
    if (!FindPattern(scan, "</select>")) {
        return 0;
    }
    // The region takes in the whole "</select>" and the one byte after it.
    Scan found{regionStart, static_cast<uint32_t>(scan.position + 1 - regionStart)};
    if (!FindPattern(found, "<option ")) {
        return 0;
    }
    constexpr uint32_t OPTION_START_LENGTH = sizeof "<option " - 1;
    region->start = found.position - OPTION_START_LENGTH;
    region->length = found.remaining + OPTION_START_LENGTH;
    return 1;
}

uint32_t ExtractRegionOptions(const CurrencyRegion& currencyRegion, CurrencyOption* listTop, uint32_t listRoom,
                              uint32_t* count)
{
    Scan region{currencyRegion.start, currencyRegion.length};
    uint32_t found = 0;
    while (FindPattern(region, " value=\"")) {
        char* const code = region.position;
        if (!FindByte(region, '"')) {
            return 0;
        }
        char* const codeEnd = region.position - 1;
        *codeEnd = '\0';
        if (!FindByte(region, '>')) {
            return 0;
        }
        char* const name = region.position;
        if (!FindByte(region, '<')) {
            return 0;
        }
        char* const nameEnd = region.position - 1;
        *nameEnd = '\0';
        if (!IsUsableCode(code, static_cast<uint32_t>(codeEnd - code))) {
            continue;
        }
        if (found == listRoom) {
            return 0;  // the list would run into the page text
        }
        // A NUL inside the name ends it there: currency.dat separates names by NUL.
        const void* innerNul = std::memchr(name, '\0', static_cast<size_t>(nameEnd - name));
        const char* const nameStop = innerNul ? static_cast<const char*>(innerNul) : nameEnd;
        CurrencyOption& entry = listTop[-(static_cast<intptr_t>(found) + 1)];
        entry.NameLength = static_cast<uint32_t>(nameStop - name) + 1;
        entry.NameText = name;
        entry.CodeText = code;
        ++found;
    }
    *count = found;
    return 1;
}

uint32_t ExtractCurrencyOptions(char* page, uint32_t length, const char* formMarker, CurrencyOption* listTop,
                                uint32_t listRoom, uint32_t* count)
{
    CurrencyRegion region;
    return FindCurrencyRegion(page, length, formMarker, &region) &&
        ExtractRegionOptions(region, listTop, listRoom, count);
}
