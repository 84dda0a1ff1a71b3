// The core load of currency.dat + rate.dat: which rate.dat contents make a
// complete table, the state after each kind of failure, the stored values,
// the currency names given to the lists, and the 169-currency snapshot.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "ratedata/files/rate_files.h"
#include "tests/ratedata/files/load_harness.h"
#include "tests/ratedata/files/rate_fixture.h"

namespace {

// These are three currencies with the dollar in the middle, so a good load of them leaves
// BaseIndex 1, which the failure cases compare against.
const std::vector<std::string> THREE = {"AED", "USD", "EUR"};
const std::string AED_LINE = QuoteLine("AED", "3.67246");
const std::string USD_LINE = QuoteLine("USD", "1");
const std::string EUR_LINE = QuoteLine("EUR", "0.857649");
const std::string THREE_LINES = AED_LINE + USD_LINE + EUR_LINE;

std::vector<std::string> NamesOf(const std::vector<std::string>& codes)
{
    std::vector<std::string> names;
    for (const std::string& code : codes)
        names.push_back(code + " name");
    return names;
}

// currency.dat with the given codes and a name area given byte for byte.
std::string CurrencyFileRaw(const std::vector<std::string>& codes, const std::string& nameArea)
{
    // The layout is a 4-byte header with the count in its first byte, then each code padded with
    // NULs to 4 bytes, then the name area as given. For two codes the names start at byte 12.
    std::string bytes(4, '\0');
    bytes[0] = static_cast<char>(codes.size());
    for (const std::string& code : codes)
        bytes += code + std::string(4 - code.size(), '\0');
    return bytes + nameArea;
}

struct LineCase {
    const char* what;
    std::vector<std::string> codes;
    std::string rate;
    bool complete;
};

TEST(RateLoad, CountsCompleteLinesExactly)
{
    const LineCase cases[] = {
        {"N lines", THREE, THREE_LINES, true},
        {"bare symbol field", THREE, "USDAED=X,3.67246,\"6/25/2025\",\"9:00pm\",N/A,N/A\r\n" + USD_LINE + EUR_LINE,
         true},
        {"blank line between two lines", THREE, AED_LINE + "\r\n" + USD_LINE + EUR_LINE, true},
        {"partial line after the last LF", THREE, THREE_LINES + "\"USDXYZ=X\",1.5,\"6/2", true},
        {"lone comma after the last LF", THREE, THREE_LINES + ",", true},
        {"N + 1 lines", THREE, THREE_LINES + QuoteLine("JPY", "144.1"), false},
        {"N - 1 lines", THREE, AED_LINE + USD_LINE, false},
        {"last line ends in CR without LF", THREE, THREE_LINES.substr(0, THREE_LINES.size() - 1), false},
        {"last line ends in LF without CR", THREE, AED_LINE + USD_LINE + "\"USDEUR=X\",0.85,\"6/25/2025\",\"9:00pm\"\n",
         false},
        {"last line cut after a comma", THREE, AED_LINE + USD_LINE + "\"USDEUR=X\",", false},
        {"last line cut after an opening quote", THREE, AED_LINE + USD_LINE + "\"USDEUR=X\",0.85,\"", false},
        {"empty rate.dat", THREE, "", false},
        // One record needs 8 bytes for its rate and both texts with NULs: a
        // line without symbol and rate is one byte short of that.
        {"texts one byte short of the storage", {"USD"}, ",,\"6/25/2025\",\"9:00pm\"\r\n", false},
        {"texts exactly filling the storage", {"USD"}, "X,,\"6/25/2025\",\"9:00pm\"\r\n", true},
    };
    // Whether or not the line count matches, every case must still refill both lists, set the
    // count and keep exactly one block. Only usable and the return value follow completeness.
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.what);
        LoadHarness load;
        EXPECT_EQ(load.Load(CurrencyFileForCodes(c.codes), c.rate) != 0, c.complete);
        EXPECT_EQ(load.domestic, NamesOf(c.codes));
        EXPECT_EQ(load.foreign, NamesOf(c.codes));
        EXPECT_EQ(load.table.CurrencyCount, static_cast<int32_t>(c.codes.size()));
        EXPECT_EQ(load.table.usable, c.complete);
        EXPECT_NE(load.table.records, nullptr);
        EXPECT_EQ(load.liveBlocks, 1);
    }
}

// These are the four states a failed load can leave behind, checked one by one in the switch
// below.
enum class After { Unchanged, NoTable, UnusableTable, NoDollar };

struct FailureCase {
    const char* what;
    std::string currency;
    std::string rate;
    bool refuseBlock;
    After after;
};

TEST(RateLoad, FailureLeavesTheStateOfItsKind)
{
    // These codes differ from THREE, so the lists show whether the failed load got as far as
    // refilling them.
    const std::vector<std::string> next = {"GBP", "USD", "JPY"};
    const std::string nextLines = QuoteLine("GBP", "0.73") + USD_LINE + QuoteLine("JPY", "144.1");
    const std::string three = CurrencyFileForCodes(THREE);
    const FailureCase cases[] = {
        {"currency.dat shorter than 4 bytes", std::string("\3\0", 2), THREE_LINES, false, After::Unchanged},
        {"no currency (N = 0)", std::string(4, '\0'), THREE_LINES, false, After::Unchanged},
        {"currency.dat shorter than its codes", three.substr(0, 4 + 4 * 2), THREE_LINES, false, After::Unchanged},
        {"N so large the table size overflows", "\xff\xff\xff\xff" + three.substr(4), THREE_LINES, false,
         After::Unchanged},
        // Lists shorter than the table would show names beside other rates.
        {"names run out after 2 of 3", CurrencyFileRaw(THREE, std::string("A\0B\0", 4)), THREE_LINES, false,
         After::Unchanged},
        {"no name area", CurrencyFileRaw(THREE, ""), THREE_LINES, false, After::Unchanged},
        {"new block not allocated", CurrencyFileForCodes(next), nextLines, true, After::NoTable},
        {"line count not N", CurrencyFileForCodes(next), nextLines + QuoteLine("EUR", "0.9"), false,
         After::UnusableTable},
        {"no USD", CurrencyFileForCodes({"GBP", "JPY", "EUR"}), THREE_LINES, false, After::NoDollar},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.what);
        LoadHarness load;
        // A good first load gives the Unchanged cases a table to compare against. firstCodes keeps
        // its block so the test can see that the block was not replaced.
        ASSERT_TRUE(load.Load(CurrencyFileForCodes(THREE), THREE_LINES));
        CurrencyCode* firstCodes = load.table.codes;
        // This is set only after the first load, so just the second load's allocation is refused.
        load.refuseBlock = c.refuseBlock;

        EXPECT_EQ(load.Load(c.currency, c.rate), 0u);
        RateTableRecord& table = load.table;
        switch (c.after) {
        // Failures found while reading currency.dat must leave the earlier lists, table and block
        // exactly as they were.
        case After::Unchanged:
            EXPECT_EQ(load.domestic, NamesOf(THREE));
            EXPECT_EQ(table.CurrencyCount, 3);
            EXPECT_EQ(table.codes, firstCodes);
            EXPECT_TRUE(table.usable);
            EXPECT_EQ(table.BaseIndex, 1);
            EXPECT_EQ(load.liveBlocks, 1);
            break;
        // The lists already hold the new names here. The old block has been released (no live
        // blocks) and both pointers are null, while the count still reads 3.
        case After::NoTable:
            EXPECT_EQ(load.domestic, NamesOf(next));
            EXPECT_EQ(table.CurrencyCount, 3);
            EXPECT_EQ(table.codes, nullptr);
            EXPECT_EQ(table.records, nullptr);
            EXPECT_FALSE(RateTableHasIndex(table, 0));
            EXPECT_EQ(table.BaseIndex, 1);
            EXPECT_EQ(load.liveBlocks, 0);
            break;
        // A wrong line count keeps the new block but zeroes every code, so a lookup by code
        // matches nothing.
        case After::UnusableTable:
            EXPECT_EQ(load.foreign, NamesOf(next));
            EXPECT_NE(table.records, nullptr);
            EXPECT_FALSE(RateTableHasIndex(table, 0));
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(table.codes[i], 0u) << "selection by code must find nothing";
            EXPECT_EQ(table.BaseIndex, 1);
            EXPECT_EQ(load.liveBlocks, 1);
            break;
        // The table is built, yet the load returns 0. BaseIndex must be -1 rather than the older
        // table's 1.
        case After::NoDollar:
            EXPECT_TRUE(RateTableHasIndex(table, 2));
            EXPECT_EQ(table.codes[2], CurrencyCodeOf("EUR"));
            EXPECT_EQ(table.BaseIndex, -1) << "no index left over from the older table";
            EXPECT_EQ(load.liveBlocks, 1);
            break;
        }
    }
}

// Doubles are compared as bit patterns so the rounding must match exactly and 0 cannot pass for
// -0.
uint64_t Bits(double value)
{
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

TEST(RateLoad, StoresRatesAndTextsInTheBlock)
{
    const std::vector<std::string> codes = {"AED", "USD", "EUR", "JPY", "GBP", "XAU", "XAG", "XPT", "XPD"};
    const std::string rate = AED_LINE + USD_LINE + QuoteLine("EUR", "0.00") +
        QuoteLine("GBP", "144.5", "Jun 25, 2025", "4:59pm") +  // another currency's symbol
        QuoteLine("GBP", "N/A") + QuoteLine("XAU", "3.1415926535897932") + QuoteLine("XAG", "-3.5") +
        QuoteLine("XPT", "1e400") + QuoteLine("XPD", "1e5000");
    struct Expected {
        double rate;
        const char* date;
        const char* time;
    };
    // Record i comes from line i whatever symbol the line names, so JPY's record takes the 144.5
    // from a GBP line. Lines whose rate is rejected store 0 but keep their date and time.
    const Expected expected[] = {
        {3.67246, "6/25/2025", "9:00pm"},
        {1, "6/25/2025", "9:00pm"},
        {0, "6/25/2025", "9:00pm"},
        {144.5, "Jun 25, 2025", "4:59pm"},
        {0, "6/25/2025", "9:00pm"},  // rejected text: no quote
        {std::strtod("3.1415926535897932", nullptr), "6/25/2025", "9:00pm"},
        {0, "6/25/2025", "9:00pm"},  // negative: no quote
        {0, "6/25/2025", "9:00pm"},  // beyond a double: no quote
        {0, "6/25/2025", "9:00pm"},  // beyond the extended range
    };
    LoadHarness load;
    ASSERT_TRUE(load.Load(CurrencyFileForCodes(codes), rate));
    for (size_t i = 0; i < codes.size(); ++i) {
        SCOPED_TRACE(codes[i]);
        const RateRecord& record = load.table.records[i];
        EXPECT_EQ(Bits(*record.rate), Bits(expected[i].rate));
        EXPECT_STREQ(record.date, expected[i].date);
        EXPECT_EQ(record.dateLength, std::strlen(expected[i].date) + 1);
        EXPECT_STREQ(record.time, expected[i].time);
        EXPECT_EQ(record.timeLength, std::strlen(expected[i].time) + 1);
        EXPECT_TRUE(load.InBlock(record.rate) && load.InBlock(record.date) && load.InBlock(record.time));
        // The rate pointer must sit on a double's alignment inside the block.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(record.rate) % alignof(double), 0u);
    }
    // The block is codes, records and text storage of rate.dat's size; on
    // the 32-bit target that is exactly 24 bytes a currency more than rate.dat.
    if (sizeof(void*) == 4) {
        // With nine codes this is 216 bytes plus rate.dat's length.
        EXPECT_EQ(load.blockSize, 24 * codes.size() + rate.size());
    }
}

TEST(RateLoad, BaseIndexIsTheFirstDollar)
{
    struct Case {
        std::vector<std::string> codes;
        bool complete;
        int32_t base;
    };
    // Only the first "USD" counts, so the first case gives 5, not 9. The third case has three full
    // lines and a usable table, yet the load returns 0, which shows that a load also needs a
    // dollar to report success.
    const Case cases[] = {
        {{"AED", "AFN", "ALL", "AMD", "ANG", "USD", "AOA", "ARS", "AUD", "USD"}, true, 5},
        {{"USD"}, true, 0},
        {{"GBP", "EUR", "USDX"}, false, -1},  // a four-letter code is not "USD"
    };
    for (const Case& c : cases) {
        std::string lines;
        for (const std::string& code : c.codes)
            lines += QuoteLine(code, "1.5");
        LoadHarness load;
        EXPECT_EQ(load.Load(CurrencyFileForCodes(c.codes), lines) != 0, c.complete);
        EXPECT_EQ(load.table.BaseIndex, c.base);
        EXPECT_TRUE(load.table.usable);
    }
}

TEST(RateLoad, SecondLoadReplacesListsAndTable)
{
    LoadHarness load;
    ASSERT_TRUE(load.Load(CurrencyFileForCodes(THREE), THREE_LINES));
    // The second load must release the first block (one live block), set BaseIndex to 0 for the
    // new leading USD, and read EUR's rate from the new rate.dat.
    ASSERT_TRUE(load.Load(CurrencyFileForCodes({"USD", "EUR"}), USD_LINE + EUR_LINE));
    EXPECT_EQ(load.domestic, NamesOf({"USD", "EUR"}));
    EXPECT_EQ(load.foreign, NamesOf({"USD", "EUR"}));
    EXPECT_EQ(load.liveBlocks, 1);
    EXPECT_EQ(load.table.CurrencyCount, 2);
    EXPECT_EQ(load.table.BaseIndex, 0);
    EXPECT_EQ(*load.table.records[1].rate, 0.857649);
}

TEST(RateLoad, ListsGetTheNamesTheAreaHolds)
{
    struct Case {
        const char* what;
        std::vector<std::string> codes;
        std::string nameArea;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"last name without its NUL ends with the area",
         {"AED", "USD"},
         std::string("Dirham\0Dollar", 13),
         {"Dirham", "Dollar"}},
        {"empty names", {"AED", "USD"}, std::string("\0\0", 2), {"", ""}},
        {"bytes after the N-th name", {"USD"}, std::string("Dirham\0junk", 11), {"Dirham"}},
    };
    // The names are cut from the area at each NUL, one per code. The last name may end where the
    // area ends, and anything after the N-th name is ignored.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string lines;
        for (const std::string& code : c.codes)
            lines += QuoteLine(code, "2");
        LoadHarness load;
        EXPECT_TRUE(load.Load(CurrencyFileRaw(c.codes, c.nameArea), lines));
        EXPECT_EQ(load.domestic, c.names);
        EXPECT_EQ(load.foreign, c.names);
    }
}

// A download must name, line by line, the symbols it was asked for, and hold
// at least one usable rate besides the dollar's; files on disk keep the
// positional rule (the plain load passes every row that has N lines).
TEST(RateLoad, DownloadedPairNamesItsSymbolsAndHasARate)
{
    // The fourth code, EURO, is answered in the accepted cases by a USDEUR line.
    const std::vector<std::string> codes = {"AED", "USD", "EUR", "EURO"};
    const std::string aed = QuoteLine("AED", "3.67246");
    const std::string usd = QuoteLine("USD", "1");
    const std::string eur = QuoteLine("EUR", "0.857649");
    // This builds a line that lists the symbol but gives 0.00 as the rate and N/A as the date and
    // time.
    auto notAvailable = [](const char* code) {
        return "\"USD" + std::string(code) + "=X\",0.00,\"N/A\",\"N/A\",N/A,N/A\r\n";
    };
    struct Case {
        const char* what;
        std::string rate;
        bool accepted;
    };
    const Case cases[] = {
        {"the symbols asked for, in order", aed + usd + eur + eur, true},
        {"bare symbols in lower case", "usdaed=x,3.67246,\"6/25/2025\",\"9:00pm\",N/A,N/A\r\n" + usd + eur + eur, true},
        {"some currencies not available", notAvailable("AED") + usd + eur + notAvailable("EUR"), true},
        {"the dollar's own line not available", aed + notAvailable("USD") + eur + eur, true},
        {"every line not available",
         notAvailable("AED") + notAvailable("USD") + notAvailable("EUR") + notAvailable("EUR"), false},
        {"only the dollar has a rate", notAvailable("AED") + usd + notAvailable("EUR") + notAvailable("EUR"), false},
        {"lines in another order", usd + aed + eur + eur, false},
        {"another currency's symbol", aed + usd + QuoteLine("GBP", "0.73") + eur, false},
        {"another base currency", "\"EURAED=X\",3.67246,\"6/25/2025\",\"9:00pm\",N/A,N/A\r\n" + usd + eur + eur, false},
        {"a quote opened but not closed", aed + usd + "\"USDEUR=X,0.85,\"6/25/2025\",\"9:00pm\",N/A,N/A\r\n" + eur,
         false},
        {"a blank inside the symbol", aed + usd + "\"USDEUR=X \",0.85,\"6/25/2025\",\"9:00pm\",N/A,N/A\r\n" + eur,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoadHarness download;
        EXPECT_EQ(download.CheckDownload(CurrencyFileForCodes(codes), c.rate) != 0, c.accepted);
        // Every case holds four full lines, so the plain load of the same pair must pass even
        // where the download check refuses it.
        LoadHarness onDisk;
        EXPECT_TRUE(onDisk.Load(CurrencyFileForCodes(codes), c.rate));
    }
}

TEST(RateLoad, SnapshotOf169CurrenciesLoadsWhole)
{
    const std::vector<SnapshotCurrency> currencies = ReadSnapshotRates();
    ASSERT_EQ(currencies.size(), 169u);
    LoadHarness load;
    ASSERT_TRUE(load.Load(CurrencyFileBytes(SnapshotOptions(currencies)), SnapshotQuoteLines(currencies)));
    ASSERT_EQ(load.table.CurrencyCount, 169);
    ASSERT_EQ(load.domestic.size(), 169u);
    for (size_t i = 0; i < currencies.size(); ++i) {
        const SnapshotCurrency& currency = currencies[i];
        SCOPED_TRACE(currency.code);
        char code[5];
        // The code is written back as text into the 5-byte buffer and compared with the snapshot's
        // three letters.
        CurrencyCodeToText(load.table.codes[i], code);
        EXPECT_EQ(code, currency.code);
        EXPECT_EQ(load.domestic[i], currency.code + " name");
        if (currency.code == "USD") {
            EXPECT_EQ(load.table.BaseIndex, static_cast<int32_t>(i));
        }
        // Within one unit in the last place of the nearest double.
        double nearest = std::strtod(currency.rate.c_str(), nullptr);
        double stored = *load.table.records[i].rate;
        // For doubles of the same sign, bit patterns one apart are neighbouring values, so a
        // difference of at most 1 means the stored rate is within one unit in the last place of
        // strtod's result.
        EXPECT_LE(std::abs(static_cast<int64_t>(Bits(stored) - Bits(nearest))), 1) << currency.rate;
        EXPECT_STREQ(load.table.records[i].date, "6/25/2025");
        EXPECT_STREQ(load.table.records[i].time, "9:00pm");
    }
}

}  // namespace
