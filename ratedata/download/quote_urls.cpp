// Builds the quote request URLs from the currency list: one symbol per
// currency ("USD" + code + "=X"), 64 symbols to a request.
#include "ratedata/download/quote_urls.h"

#include <cstring>
#include <string_view>

#include "ratedata/download/service_address.h"

namespace {

constexpr std::string_view TEMPLATE = QUOTE_URL_TEMPLATE;
// The template up to and including "?s=", and what follows the symbols.
constexpr std::string_view URL_PREFIX = TEMPLATE.substr(0, TEMPLATE.find("?s=") + 3);
constexpr std::string_view URL_SUFFIX = TEMPLATE.substr(TEMPLATE.find("?s=") + 3);
static_assert(TEMPLATE.find("?s=") != std::string_view::npos, "quote template needs ?s=");
static_assert(URL_SUFFIX == "&f=sl1d1t1ba&e=.csv");

// Symbol bytes of a full group of 64: the nine-byte symbols with the comma after the last one
// dropped.
constexpr uint32_t FULL_GROUP_SYMBOLS = QUOTE_GROUP_SIZE * QUOTE_SYMBOL_SIZE - 1;  // 575

char* Append(char* out, std::string_view text)
{
    std::memcpy(out, text.data(), text.size());
    return out + text.size();
}

}  // namespace

uint64_t QuoteUrlAreaSize(uint32_t count)
{
    // Groups are rounded up: 70 currencies make 2 groups, one of 64 and one of 6.
    const uint64_t groups = (static_cast<uint64_t>(count) + QUOTE_GROUP_SIZE - 1) / QUOTE_GROUP_SIZE;
    const uint64_t symbolText = static_cast<uint64_t>(QUOTE_SYMBOL_SIZE) * count;
    // Each URL holds the prefix, the suffix, its NUL and its group's symbols less one comma per
    // group; for 70 currencies that is 2 × (prefix + suffix + 1) + 630 − 2 bytes.
    const uint64_t urlTexts = groups * (URL_PREFIX.size() + URL_SUFFIX.size() + 1) + symbolText - groups;
    return QuoteTableEntries(count) * sizeof(char*) + symbolText + urlTexts;
}

char* BuildQuoteUrls(char* area, char* areaLimit, CurrencyOption* listTop, uint32_t count)
{
    // Everything is checked before any byte is written, so a rejected call leaves the list and the
    // area untouched.
    if (count == 0 || areaLimit < area || QuoteUrlAreaSize(count) > static_cast<uint64_t>(areaLimit - area)) {
        return nullptr;
    }
    // Read every code first: the texts below may overwrite the page they lie in.
    for (uint32_t i = 0; i < count; ++i) {
        CurrencyOption& entry = listTop[-(static_cast<intptr_t>(i) + 1)];
        char code[4] = {};
        // CodeLetters shares its bytes with NameLength, so from here on the entry's name length is
        // lost.
        std::memcpy(code, entry.CodeText, 3);
        std::memcpy(entry.CodeLetters, code, sizeof code);
    }

    const char** const table = reinterpret_cast<const char**>(area);
    char* const symbols = area + QuoteTableEntries(count) * sizeof(char*);
    char* out = symbols;
    for (uint32_t i = 0; i < count; ++i) {
        const CurrencyOption& entry = listTop[-(static_cast<intptr_t>(i) + 1)];
        out = Append(out, "USD");
        out = Append(out, std::string_view(entry.CodeLetters, 3));
        out = Append(out, "=X,");
    }
    // The comma after the last symbol becomes the NUL that ends the symbol text.
    out[-1] = '\0';

    const char* read = symbols;
    uint32_t group = 0;
    for (uint32_t remaining = count; remaining > 0; ++group) {
        const uint32_t taken = remaining >= QUOTE_GROUP_SIZE ? QUOTE_GROUP_SIZE : remaining;
        // A partial group has no comma after its last symbol: 6 currencies give 6 × 9 − 1 = 53
        // bytes.
        const uint32_t length = taken == QUOTE_GROUP_SIZE ? FULL_GROUP_SYMBOLS : taken * QUOTE_SYMBOL_SIZE - 1;
        table[group] = out;
        out = Append(out, URL_PREFIX);
        out = Append(out, std::string_view(read, length));
        out = Append(out, URL_SUFFIX);
        *out++ = '\0';
        // The extra byte skips the comma between groups, or the NUL after the last group.
        read += length + 1;
        remaining -= taken;
    }
    // The null entry ends the table for DownloadQuotes.
    table[group] = nullptr;
    return out;
}
