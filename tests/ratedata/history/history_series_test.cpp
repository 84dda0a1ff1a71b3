// The rate history's portable core: dates and day numbers, the strict reader
// of an answer's body, what an answer amounts to, and the request's address.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ratedata/history/history_date.h"
#include "ratedata/history/history_request.h"
#include "ratedata/history/history_series.h"

namespace {

// Each valid text must read to its day number and compose back to the same text. Each invalid one
// must fail and leave the output alone. The accepted range runs from 1000-01-01 (day -354285) to
// 9999-12-31 (day 2932896). 2000-02-29 is day 11016 but 1900-02-29 fails, so a century year is a
// leap year only when divisible by 400.
TEST(HistoryDates, ReadAndWrittenBack)
{
    struct Case {
        const char* text;
        bool valid;
        int32_t day;  // since 1970-01-01
    };
    const Case cases[] = {
        {"1970-01-01", true, 0},     {"2014-05-06", true, 16196},   {"2000-02-29", true, 11016},
        {"2024-02-29", true, 19782}, {"1000-01-01", true, -354285}, {"9999-12-31", true, 2932896},
        {"1900-02-29", false, 0},    {"2023-02-29", false, 0},      {"2014-04-31", false, 0},
        {"2014-13-01", false, 0},    {"2014-00-10", false, 0},      {"2014-01-00", false, 0},
        {"0999-12-31", false, 0},    {"2014/05/06", false, 0},      {"2014-5-06x", false, 0},
        {"+014-05-06", false, 0},    {"2014-05-0a", false, 0},
    };
    for (const Case& c : cases) {
        // 12345 is a marker value: a failed read must leave it unchanged, which the invalid branch
        // checks.
        int32_t day = 12345;
        EXPECT_EQ(ReadDateText(c.text, &day) != 0, c.valid) << c.text;
        if (!c.valid) {
            EXPECT_EQ(day, 12345) << c.text << ": written on failure";
            continue;
        }
        EXPECT_EQ(day, c.day) << c.text;
        // Composing the read day back and comparing the whole string shows that the written form
        // is the same zero-padded ten characters that the reader accepts.
        char back[DATE_TEXT_CAPACITY];
        ComposeDateText(day, back);
        EXPECT_STREQ(back, c.text);
    }
    // The day after the last readable date composes to an all-zero placeholder instead of a
    // five-digit year.
    char text[DATE_TEXT_CAPACITY];
    ComposeDateText(2932897, text);  // 10000-01-01
    EXPECT_STREQ(text, "0000-00-00");
}

// Every day of 1999 to 2001 (a century leap year among them) follows the one
// before.
TEST(HistoryDates, ConsecutiveDaysAreConsecutiveNumbers)
{
    int32_t previous = 0;
    ASSERT_TRUE(ReadDateText("1998-12-31", &previous));
    // 3 * 366 = 1098 days from 1999-01-01 runs through 1999, 2000 (366 days) and 2001, ending on
    // 2002-01-02.
    for (int32_t day = previous + 1; day <= previous + 3 * 366; ++day) {
        char text[DATE_TEXT_CAPACITY];
        ComposeDateText(day, text);
        int32_t read = 0;
        // ASSERT stops at the first broken day, so a fault gives one message rather than hundreds.
        ASSERT_TRUE(ReadDateText(text, &read)) << text;
        ASSERT_EQ(read, day) << text;
    }
}

// What one ParseHistorySeries call yields: whether it accepted the body and, only if it did, the
// points it reported.
struct Parsed {
    bool ok = false;
    std::vector<HistoryPoint> points;
};

// Capacity defaults to 8, which holds every accepted body below.
Parsed Parse(const std::string& body, uint32_t capacity = 8)
{
    // There is one slot beyond the capacity, and every slot starts at day -1, so a write past the
    // room shows in that extra slot.
    std::vector<HistoryPoint> room(capacity + 1, HistoryPoint{-1, -1});
    // This marker must still be there after a refusal, which proves that a failed parse never
    // reports a count.
    uint32_t count = 0xDEADBEEF;
    Parsed out;
    out.ok = ParseHistorySeries(body.data(), static_cast<uint32_t>(body.size()), room.data(), capacity, &count) != 0;
    if (out.ok)
        out.points.assign(room.begin(), room.begin() + count);
    else
        EXPECT_EQ(count, 0xDEADBEEF) << "count written on failure";
    // This check runs on success and on failure, so neither path may write past capacity.
    EXPECT_EQ(room[capacity].day, -1) << "wrote beyond the room";
    return out;
}

// Accepted bodies hold "date,rate" lines in rising date order with LF or CR LF ends, and the last
// end may be missing. Days may skip. A rate is a plain decimal of up to eighteen digits, with
// leading zeros allowed.
TEST(HistorySeries, ReadsWellFormedBodies)
{
    struct Case {
        const char* what;
        std::string body;
        std::vector<double> rates;
    };
    // "eighteen digits" is 6 + 12 digits and is accepted. The refused "nineteen digits" below has
    // 10 + 9.
    const Case cases[] = {
        {"empty body: no points", "", {}},
        {"one line without its end", "2014-05-06,141.23", {141.23}},
        {"LF ends", "2014-05-05,140.5\n2014-05-06,141.23\n", {140.5, 141.23}},
        {"CR LF ends", "2014-05-05,140.5\r\n2014-05-06,141.23\r\n", {140.5, 141.23}},
        {"a gap of days (weekends)", "2014-05-02,140\n2014-05-05,0.0071\n", {140, 0.0071}},
        {"eighteen digits", "2014-05-06,123456.789012345678\n", {123456.789012345678}},
        {"leading zeros", "2014-05-06,0007.50\n", {7.5}},
    };
    for (const Case& c : cases) {
        const Parsed parsed = Parse(c.body);
        ASSERT_TRUE(parsed.ok) << c.what;
        ASSERT_EQ(parsed.points.size(), c.rates.size()) << c.what;
        for (size_t i = 0; i < c.rates.size(); ++i)
            EXPECT_DOUBLE_EQ(parsed.points[i].rate, c.rates[i]) << c.what;
    }
    // With capacity 2 both lines fit exactly. Consecutive dates give day numbers one apart, so
    // each point carries its date's day number.
    const Parsed two = Parse("2014-05-05,1\n2014-05-06,2\n", 2);
    ASSERT_TRUE(two.ok);
    EXPECT_EQ(two.points[0].day + 1, two.points[1].day);
}

// Each body is refused as a whole even when its first lines are good. Parse also checks that no
// count was reported and nothing was written past the room.
TEST(HistorySeries, RefusesAnythingElseWhole)
{
    struct Case {
        const char* what;
        std::string body;
    };
    // The NUL case passes length 15 so that the bytes after the NUL stay in the string. "a rate
    // text too long" has one significant digit but 25 characters, so rate text length is bounded
    // separately from the digit count.
    const Case cases[] = {
        {"more lines than room", "2014-05-01,1\n2014-05-02,1\n2014-05-03,1\n"},
        {"an empty line", "2014-05-05,1\n\n2014-05-06,1\n"},
        {"a lone line end", "\n"},
        {"a date twice", "2014-05-05,1\n2014-05-05,2\n"},
        {"newest first", "2014-05-06,1\n2014-05-05,2\n"},
        {"no rate", "2014-05-05,\n"},
        {"no comma", "2014-05-05 1.5\n"},
        {"a zero rate", "2014-05-05,0.000\n"},
        {"a sign", "2014-05-05,-1.5\n"},
        {"a plus", "2014-05-05,+1.5\n"},
        {"an exponent", "2014-05-05,1.5e3\n"},
        {"a blank before the rate", "2014-05-05, 1.5\n"},
        {"a blank after the rate", "2014-05-05,1.5 \n"},
        {"a point first", "2014-05-05,.5\n"},
        {"a point last", "2014-05-05,5.\n"},
        {"two points", "2014-05-05,1.2.3\n"},
        {"a comma decimal", "2014-05-05,1,5\n"},
        {"nineteen digits", "2014-05-05,1234567890.123456789\n"},
        {"a rate text too long", "2014-05-05,0000000000000000000000001\n"},
        {"a NUL inside", std::string("2014-05-05,1\0\n", 15)},
        {"a lone CR end", "2014-05-05,1\r2014-05-06,1\n"},
        {"an invalid date", "2014-02-30,1\n"},
        {"an HTML page", "<html><body>Not here</body></html>\n"},
        {"a cut line", "2014-05-05,1\n2014-0"},
    };
    // Capacity 2 makes the three-line case overflow while the other cases fit.
    for (const Case& c : cases)
        EXPECT_FALSE(Parse(c.body, 2).ok) << c.what;
}

// The cases show the classification. Without a reached answer the outcome is UNREACHABLE whatever
// the status or body. 404 gives NOT_FOUND. Any other status but 200, including 0, gives
// ERROR_STATUS even with a good body. An empty 200 body gives EMPTY. A 200 body that is not a
// series, or is longer than HISTORY_BODY_LIMIT, gives UNUSABLE. Only SERIES reports a nonzero
// count.
TEST(HistoryAnswer, WhatEachAnswerAmountsTo)
{
    const std::string good = "2014-05-05,140.5\n2014-05-06,141.23\n";
    const std::string tooLong(HISTORY_BODY_LIMIT + 1, 'x');
    struct Case {
        const char* what;
        uint32_t reached, status;
        const std::string* body;
        HistoryOutcome outcome;
        uint32_t count;
    };
    const std::string empty;
    const std::string page = "<html>Bad Gateway</html>";
    const Case cases[] = {
        {"a series", 1, 200, &good, HistoryOutcome::SERIES, 2},
        {"no answer", 0, 0, &empty, HistoryOutcome::UNREACHABLE, 0},
        {"no answer, whatever was read", 0, 200, &good, HistoryOutcome::UNREACHABLE, 0},
        {"an empty series", 1, 200, &empty, HistoryOutcome::EMPTY, 0},
        {"an unknown code", 1, 404, &page, HistoryOutcome::NOT_FOUND, 0},
        {"a malformed query", 1, 400, &page, HistoryOutcome::ERROR_STATUS, 0},
        {"a series with an error status", 1, 500, &good, HistoryOutcome::ERROR_STATUS, 0},
        {"a status WinINet could not tell", 1, 0, &good, HistoryOutcome::ERROR_STATUS, 0},
        {"a page instead of a series", 1, 200, &page, HistoryOutcome::UNUSABLE, 0},
        {"a body beyond the limit", 1, 200, &tooLong, HistoryOutcome::UNUSABLE, 0},
    };
    for (const Case& c : cases) {
        HistoryPoint points[4];
        // Starting at 99 shows that every outcome writes the count, including the zero for
        // non-series answers.
        uint32_t count = 99;
        EXPECT_EQ(ReadHistoryAnswer(c.reached, c.status, c.body->data(), static_cast<uint32_t>(c.body->size()), points,
                                    4, &count),
                  c.outcome)
            << c.what;
        EXPECT_EQ(count, c.count) << c.what;
    }
}

// The longest answer the service may send, every day of the longest range on
// a line of the longest form, is read whole.
TEST(HistoryAnswer, TheLongestAnswerIsRead)
{
    // Each line has 10 date bytes, a comma, 19 rate bytes and CR LF, 32 bytes in all.
    // HISTORY_MAX_DAYS is 3650 (see the address test), so HISTORY_BODY_LIMIT must be 3650 * 32 =
    // 116800.
    std::string body;
    int32_t first = 0;
    ASSERT_TRUE(ReadDateText("2015-06-28", &first));
    const std::string rate = "12345678.1234567891";
    ASSERT_EQ(rate.size(), HISTORY_RATE_TEXT_MAX);
    for (uint32_t i = 0; i < HISTORY_MAX_DAYS; ++i) {
        char date[DATE_TEXT_CAPACITY];
        ComposeDateText(first + static_cast<int32_t>(i), date);
        body += std::string(date) + "," + rate + "\r\n";
    }
    ASSERT_EQ(body.size(), HISTORY_BODY_LIMIT);
    std::vector<HistoryPoint> points(HISTORY_MAX_DAYS);
    uint32_t count = 0;
    EXPECT_EQ(ReadHistoryAnswer(1, 200, body.data(), static_cast<uint32_t>(body.size()), points.data(),
                                HISTORY_MAX_DAYS, &count),
              HistoryOutcome::SERIES);
    EXPECT_EQ(count, HISTORY_MAX_DAYS);
}

// A 404 that names one of the pair's currencies, as the service words it.
TEST(HistoryAnswer, TheMissingCurrencyNamedByA404)
{
    // A code is returned only for "No rate history of XYZ." where XYZ is one of the pair's own
    // upper-case codes, followed by no end, LF or CR LF. A lower-case or four-letter code, a
    // missing period, an extra line end or any other body gives 0.
    const HistoryPair pair{CurrencyCodeOf("GBP"), CurrencyCodeOf("ISK")};
    const struct {
        const char* body;
        const char* named;  // null: none
    } cases[] = {
        {"No rate history of ISK.\n", "ISK"},   {"No rate history of GBP.\r\n", "GBP"},
        {"No rate history of ISK.", "ISK"},     {"No rate history of XAU.\n", nullptr},  // not of the pair
        {"No rate history of isk.\n", nullptr}, {"No rate history of ISKK.\n", nullptr},
        {"No rate history of ISK\n", nullptr},  {"No rate history of ISK.\n\n", nullptr},
        {"<html>Not Found</html>", nullptr},    {"", nullptr},
    };
    for (const auto& c : cases) {
        const CurrencyCode named = MissingHistoryCode(c.body, static_cast<uint32_t>(std::string(c.body).size()), pair);
        EXPECT_EQ(named, c.named ? CurrencyCodeFromText(c.named) : 0) << c.body;
    }
}

// The address is HISTORY_URL_PREFIX, the domestic code, the foreign code, then "&d=" and the day
// count. It is made only for two different codes of three upper-case letters and 1 to
// HISTORY_MAX_DAYS days. Refusing "E&d" keeps query characters out of the address.
TEST(HistoryRequest, AddressOnlyForThreeLetterPairsAndBoundedDays)
{
    const std::string prefix = HISTORY_URL_PREFIX;
    struct Case {
        const char* what;
        CurrencyCode domestic, foreign;
        uint32_t days;
        const char* tail;  // after the prefix; null: refused
    };
    const Case cases[] = {
        {"the default range", CurrencyCodeOf("EUR"), CurrencyCodeOf("JPY"), 90, "EURJPY&d=90"},
        {"one day", CurrencyCodeOf("USD"), CurrencyCodeOf("GBP"), 1, "USDGBP&d=1"},
        {"the longest", CurrencyCodeOf("GBP"), CurrencyCodeOf("USD"), HISTORY_MAX_DAYS, "GBPUSD&d=3650"},
        {"no days", CurrencyCodeOf("EUR"), CurrencyCodeOf("JPY"), 0, nullptr},
        {"too many days", CurrencyCodeOf("EUR"), CurrencyCodeOf("JPY"), HISTORY_MAX_DAYS + 1, nullptr},
        {"the same currency", CurrencyCodeOf("EUR"), CurrencyCodeOf("EUR"), 90, nullptr},
        {"no code", 0, CurrencyCodeOf("EUR"), 90, nullptr},
        {"lower case", CurrencyCodeOf("eur"), CurrencyCodeOf("JPY"), 90, nullptr},
        {"a query in a code", CurrencyCodeOf("E&d"), CurrencyCodeOf("JPY"), 90, nullptr},
        {"four bytes", 0x44434241, CurrencyCodeOf("JPY"), 90, nullptr},
        {"two letters", CurrencyCodeFromText("EU"), CurrencyCodeOf("JPY"), 90, nullptr},
    };
    for (const Case& c : cases) {
        char url[HISTORY_URL_CAPACITY];
        // Prefilling with '#' shows whether a refused call touched the buffer.
        std::fill(std::begin(url), std::end(url), '#');
        const bool made = ComposeHistoryUrl(HistoryPair{c.domestic, c.foreign}, c.days, url) != 0;
        EXPECT_EQ(made, c.tail != nullptr) << c.what;
        if (c.tail)
            EXPECT_EQ(std::string(url), prefix + c.tail) << c.what;
        else
            EXPECT_EQ(url[0], '#') << c.what << ": written";
    }
}

}  // namespace
