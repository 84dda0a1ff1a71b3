// Quote request URLs: exact texts and table layout for the group boundaries,
// codes read from the very page being written over, and the area limit.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ratedata/download/currency_options.h"
#include "ratedata/download/quote_urls.h"

namespace {

// The expected URLs begin with the service address and the quote path, built by literal
// concatenation with the address macro.
const std::string URL_PREFIX = KELVIX_SERVICE_ADDRESS "/d/quotes.csv?s=";
const std::string URL_SUFFIX = "&f=sl1d1t1ba&e=.csv";

// Spells i in base 26 as three letters, most significant first. For i = 27: 27 / 676 = 0, 27 / 26
// = 1 and 27 % 26 = 1, so the code is "ABB". Codes are distinct for every i below 17576.
std::string CodeFor(uint32_t i)
{
    return {char('A' + i / 676 % 26), char('A' + i / 26 % 26), char('A' + i % 26)};
}

// The URLs as a reader of the layout would expect them, built independently.
std::vector<std::string> ExpectedUrls(const std::vector<std::string>& codes)
{
    std::vector<std::string> urls;
    // Makes one URL per group of 64 codes. Within a group each symbol is "USD", then the code's
    // first three characters, then "=X", with commas between. Codes AAA and AAB give
    // s=USDAAA=X,USDAAB=X followed by the suffix.
    for (size_t first = 0; first < codes.size(); first += 64) {
        std::string url = URL_PREFIX;
        for (size_t i = first; i < codes.size() && i < first + 64; ++i) {
            url += (i > first ? ",USD" : "USD") + codes[i].substr(0, 3) + "=X";
        }
        urls.push_back(url + URL_SUFFIX);
    }
    return urls;
}

// Gives the whole list's symbols as one comma-separated text, as BuildQuoteUrls leaves it ahead of
// the URLs.
std::string JoinedSymbols(const std::vector<std::string>& codes)
{
    std::string text;
    for (const std::string& code : codes) {
        text += (text.empty() ? "USD" : ",USD") + code.substr(0, 3) + "=X";
    }
    return text;
}

// codeTexts owns the strings the entries point at. room holds the entries, and top() is one past
// its last element, the pointer from which the list is read downward.
struct List {
    std::vector<std::string> codeTexts;
    std::vector<CurrencyOption> room;
    CurrencyOption* top() { return room.data() + room.size(); }
};

List MakeList(const std::vector<std::string>& codes)
{
    List list{codes, std::vector<CurrencyOption>(codes.size())};
    for (size_t i = 0; i < codes.size(); ++i) {
        // Entry i goes to room[size - 1 - i], one below the previous entry, so reading down from
        // top() yields the codes in order. The code pointers stay valid after the List is
        // returned, because moving the vector keeps its element storage.
        list.room[codes.size() - 1 - i] = {4, "name", list.codeTexts[i].c_str()};
    }
    return list;
}

TEST(BuildQuoteUrls, GroupsOf64ExactTextsAndLayout)
{
    struct Row {
        uint32_t count, urls, reserved;
    };
    // reserved is the number of pointer slots in the table, count / 64 + 2. For 130 codes that is
    // 3 URLs and 4 slots. At an exact multiple, 64 codes give 1 URL yet 3 slots, one more than the
    // URL plus its null end.
    for (const Row row : {Row{1, 1, 2}, {63, 1, 2}, {64, 1, 3}, {65, 2, 3}, {128, 2, 4}, {130, 3, 4}}) {
        SCOPED_TRACE(row.count);
        std::vector<std::string> codes;
        for (uint32_t i = 0; i < row.count; ++i) {
            codes.push_back(CodeFor(i));
        }
        List list = MakeList(codes);
        // static keeps the 8 KiB off the stack, and alignas(8) lets the area's start hold the
        // pointer table. Filling with 0x5A shows every byte left unwritten.
        alignas(8) static char area[8192];
        std::memset(area, 0x5A, sizeof area);

        char* const end = BuildQuoteUrls(area, area + sizeof area, list.top(), row.count);
        ASSERT_NE(end, nullptr);
        EXPECT_EQ(QuoteTableEntries(row.count), row.reserved);
        const QuoteUrlTable table = reinterpret_cast<QuoteUrlTable>(area);
        const char* const symbols = area + row.reserved * sizeof(char*);
        EXPECT_EQ(std::string(symbols), JoinedSymbols(codes));
        // Each symbol is 8 characters and every symbol but the last adds a comma: 130 codes give 9
        // * 130 - 1 = 1169.
        EXPECT_EQ(std::strlen(symbols), 9 * row.count - 1);

        const std::vector<std::string> expected = ExpectedUrls(codes);
        ASSERT_EQ(expected.size(), row.urls);
        const char* next = symbols + 9 * row.count;  // URLs follow the symbol text's NUL
        for (uint32_t g = 0; g < row.urls; ++g) {
            EXPECT_EQ(table[g], next) << "URL " << g << " not right after the previous text";
            EXPECT_EQ(std::string(table[g]), expected[g]);
            next = table[g] + expected[g].size() + 1;
        }
        EXPECT_EQ(table[row.urls], nullptr);
        EXPECT_EQ(end, next);
        EXPECT_EQ(static_cast<uint64_t>(end - area), QuoteUrlAreaSize(row.count));
        EXPECT_EQ(static_cast<unsigned char>(*end), 0x5A) << "wrote past the last URL";
        // When a slot is reserved beyond the null end, which happens when count is a multiple of
        // 64, that slot must keep its fill bytes.
        if (row.urls + 1 < row.reserved) {
            char unwritten[sizeof(char*)];
            std::memset(unwritten, 0x5A, sizeof unwritten);
            EXPECT_EQ(std::memcmp(&table[row.urls + 1], unwritten, sizeof unwritten), 0);
        }
    }
}

TEST(BuildQuoteUrls, SingleSymbolAndFullGroupLengths)
{
    // A four-letter code contributes only its first three letters, so "EURO" gives "EUR".
    List one = MakeList({"EURO"});
    alignas(8) char area[256];
    ASSERT_NE(BuildQuoteUrls(area, area + sizeof area, one.top(), 1), nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<QuoteUrlTable>(area)[0]), URL_PREFIX + "USDEUR=X" + URL_SUFFIX);

    std::vector<std::string> codes(64, "JPY");
    List full = MakeList(codes);
    alignas(8) static char big[4096];
    ASSERT_NE(BuildQuoteUrls(big, big + sizeof big, full.top(), 64), nullptr);
    const std::string url = reinterpret_cast<QuoteUrlTable>(big)[0];
    // 64 symbols of 8 characters plus 63 commas make 575 characters between prefix and suffix.
    EXPECT_EQ(url.size() - URL_PREFIX.size() - URL_SUFFIX.size(), 575u);
}

// A compact page with many options: the table and symbols written from the
// area's start reach codes further down the page that are not yet used.
TEST(BuildQuoteUrls, CodesInThePageBeingOverwritten)
{
    constexpr uint32_t COUNT = 1000;
    // One "<option " opens the region. After it, every value attribute counts whatever its tag,
    // and each empty name ends at the next '<'. The closing "<</select> " ends the last name and
    // leaves one byte after the list end.
    std::string page = std::string(FORM_MARKER) + "<option ";
    std::vector<std::string> codes;
    for (uint32_t i = 0; i < COUNT; ++i) {
        codes.push_back(CodeFor(i * 7));
        page += "<i value=\"" + codes.back() + "\">";
    }
    page += "<</select> ";
    alignas(8) static char area[131072];
    // The page, the URL area and the 1000 list entries stored down from the area's end must all
    // fit together.
    ASSERT_LT(page.size() + QuoteUrlAreaSize(COUNT), sizeof area - COUNT * sizeof(CurrencyOption));
    std::memcpy(area, page.data(), page.size());
    CurrencyOption* const listTop = reinterpret_cast<CurrencyOption*>(area + sizeof area);
    uint32_t count = 0;
    ASSERT_TRUE(ExtractCurrencyOptions(area, static_cast<uint32_t>(page.size()), FORM_MARKER, listTop, COUNT, &count));
    ASSERT_EQ(count, COUNT);

    // URL writing is bounded by the lowest list entry, listTop - count. The table and symbols
    // overwrite the page from its start while codes later in the page are still to be read.
    ASSERT_NE(BuildQuoteUrls(area, reinterpret_cast<char*>(listTop - count), listTop, count), nullptr);
    const QuoteUrlTable table = reinterpret_cast<QuoteUrlTable>(area);
    const std::vector<std::string> expected = ExpectedUrls(codes);
    // 1000 codes make 15 groups of 64 and one group of 40, so 16 URLs.
    ASSERT_EQ(expected.size(), 16u);
    for (size_t g = 0; g < expected.size(); ++g) {
        EXPECT_EQ(std::string(table[g]), expected[g]) << "URL " << g;
    }
}

TEST(BuildQuoteUrls, RefusesWhatDoesNotFitOrIsEmpty)
{
    std::vector<std::string> codes(65, "CHF");
    List list = MakeList(codes);
    const uint64_t need = QuoteUrlAreaSize(65);
    std::vector<char> area(need + 1, 0x5A);
    // An area one byte short of QuoteUrlAreaSize is refused before any byte is written. A count of
    // zero is refused too, and exactly the needed size returns the area's end.
    EXPECT_EQ(BuildQuoteUrls(area.data(), area.data() + need - 1, list.top(), 65), nullptr);
    EXPECT_EQ(std::count(area.begin(), area.end(), 0x5A), static_cast<long>(area.size())) << "wrote on refusal";
    EXPECT_EQ(BuildQuoteUrls(area.data(), area.data() + need, list.top(), 0), nullptr);
    EXPECT_EQ(BuildQuoteUrls(area.data(), area.data() + need, list.top(), 65), area.data() + need);
}

}  // namespace
