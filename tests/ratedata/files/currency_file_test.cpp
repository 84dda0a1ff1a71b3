// The field sequence of currency.dat: exact bytes, codes cut to four bytes,
// an empty list refused and a failed write ending the file at once.
#include <gtest/gtest.h>

#include "ratedata/files/rate_files.h"
#include "tests/ratedata/files/rate_fixture.h"

namespace {

// The expected bytes are a four-byte count stored low byte first, then each code in four bytes
// with its nul, then each name with its nul. For AED and USD that is 4 + 4 + 4 + 11 + 12 = 35
// bytes.
TEST(CurrencyFile, TwoOptionsGiveThe35ByteFile)
{
    // The explicit length 35 is needed because the literal holds nuls; without it the string would
    // end right after the 0x02.
    const std::string expected("\x02\0\0\0"
                               "AED\0"
                               "USD\0"
                               "UAE Dirham\0"
                               "U.S. Dollar\0",
                               35);
    EXPECT_EQ(CurrencyFileBytes(MakeOptionList({{"AED", "UAE Dirham"}, {"USD", "U.S. Dollar"}})), expected);
}

TEST(CurrencyFile, LongCodeGivesItsFirstFourBytes)
{
    std::string bytes = CurrencyFileBytes(MakeOptionList({{"EURO", "Euro"}}));
    // EURO fills all four code bytes with no room for a nul, and the code read back differs from
    // EUR's, so the fourth letter is kept rather than dropped.
    EXPECT_EQ(bytes.substr(4, 4), "EURO");
    EXPECT_NE(CurrencyCodeFromBytes(bytes.data() + 4), CurrencyCodeOf("EUR"));
}

struct WriteLog {
    int calls = 0;
    int failAt = 0;  // 1-based call that fails; 0 for none
};

// Returns 1 for every call except the failAt-th. With failAt 0 the pre-incremented count never
// matches, so every write succeeds.
uint32_t CountingWrite(void* context, const void*, uint32_t)
{
    auto* log = static_cast<WriteLog*>(context);
    return ++log->calls != log->failAt;
}

TEST(CurrencyFile, StopsAtTheFirstFailedWriteAndRefusesAnEmptyList)
{
    OptionList options = MakeOptionList({{"AED", "UAE Dirham"}, {"USD", "U.S. Dollar"}});
    struct Case {
        const char* what;
        uint32_t count;
        int failAt;
        uint32_t result;
        int calls;
    };
    // Two options take five writes: the count, two codes and two names. A failure at call n stops
    // after exactly n calls, and an empty list is refused before any write.
    const Case cases[] = {
        {"all five fields", 2, 0, 1, 5}, {"count fails", 2, 1, 0, 1}, {"second code fails", 2, 3, 0, 3},
        {"last name fails", 2, 5, 0, 5}, {"empty list", 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteLog log;
        log.failAt = c.failAt;
        EXPECT_EQ(WriteCurrencyFields(options.Top(), c.count, CountingWrite, &log), c.result);
        EXPECT_EQ(log.calls, c.calls);
    }
}

}  // namespace
