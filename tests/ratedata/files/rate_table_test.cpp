// The lookup of a currency code in the rate table: first entry wins, and a
// table that is not complete answers -1 whatever its codes say.
#include <gtest/gtest.h>

#include "ratedata/files/rate_table.h"

namespace {

TEST(FindCurrencyIndex, FirstEntryOfACompleteTableOnly)
{
    CurrencyCode codes[] = {CurrencyCodeOf("EUR"), CurrencyCodeOf("USD"), CurrencyCodeOf("EUR")};
    RateRecord records[3] = {};
    const struct {
        const char* label;
        bool usable;
        CurrencyCode* codes;
        int32_t count;
        CurrencyCode code;
        int32_t expected;
    } cases[] = {
        {"first of two", true, codes, 3, CurrencyCodeOf("EUR"), 0},
        {"later entry", true, codes, 3, CurrencyCodeOf("USD"), 1},
        {"absent", true, codes, 3, CurrencyCodeOf("JPY"), -1},
        {"past the count", true, codes, 1, CurrencyCodeOf("USD"), -1},
        {"table not usable", false, codes, 3, CurrencyCodeOf("EUR"), -1},
        {"no codes", true, nullptr, 3, CurrencyCodeOf("EUR"), -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        RateTableRecord table;
        table.codes = c.codes;
        table.records = records;
        table.CurrencyCount = c.count;
        table.usable = c.usable;
        EXPECT_EQ(FindCurrencyIndex(table, c.code), c.expected);
    }
}

}  // namespace
