// The currency board's rows: each kind of pair's amount, rate, quote date,
// time and age; the same texts as the main window shows for the same pair;
// the dates and times a quote may carry, around the three-day edge.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "conversion/arithmetic.h"
#include "conversion/conversion.h"
#include "tests/conversion/rate_table_fixture.h"
#include "ui/board/board_rows.h"

namespace {

// Every age is measured from this date, 6/25/2025. A quote of that day is 0 days old.
const int32_t TODAY = board::DayNumber(2025, 6, 25);

std::vector<QuoteRow> BoardQuotes()
{
    // Quotes per dollar: GBP's 0 means no rate, CHF's texts read as no date or time, 2/30 is no
    // real day, and ISK's date text is too long for the row.
    return {
        {"USD", 1.0, "6/25/2025", "9:00pm"},  {"EUR", 0.8123, "6/25/2025", "9:00pm"},
        {"JPY", 107.25, "6/21/2025", "4:00pm"}, {"GBP", 0.0, "6/24/2025", "9:00pm"},
        {"CHF", 0.9, "n/a", "later"},          {"KES", 129.5, "2/30/2025", "9:00pm"},
        {"ISK", 122.0, "6/25/2025 but a date text that goes on", "9:00pm"},
    };
}

board::Followed HundredOf(const char* base, uint32_t decimals = 2)
{
    board::Followed followed;
    // No base gives code 0, the "no base selected" case.
    followed.base = base ? CurrencyCodeFromText(base) : 0;
    followed.baseAmount = 100;
    followed.decimals = decimals;
    return followed;
}

// The euro as the base, holding amount (or no amount when held is false).
board::Followed Holding(double amount, bool held)
{
    board::Followed followed = HundredOf("EUR");
    followed.baseAmount = amount;
    followed.amountsHeld = held;
    return followed;
}

// 100 euros, the main window's foreign currency holding 500 at rate.
board::Followed WithForeign(const char* foreign, double rate)
{
    board::Followed followed = HundredOf("EUR");
    followed.foreign = CurrencyCodeFromText(foreign);
    followed.foreignAmount = 500;
    followed.pairRate = rate;
    return followed;
}

board::Row RowOf(const RateTableRecord& table, const board::Followed& followed, const char* code)
{
    board::Row row = {};
    // The pair's texts (rate, date, time, age) are composed first, then the amount on the same
    // row. ComposeAmount is called again later on a composed row to redo only the amount.
    board::ComposeRow(table, followed.base, CurrencyCodeFromText(code), TODAY, row);
    board::ComposeAmount(followed, row);
    return row;
}

TEST(BoardRows, TextsOfEachKindOfPair)
{
    const RateTableFixture fixture(BoardQuotes());
    const struct {
        const char* what;
        const char* base;
        const char* code;
        const char* amount;
        const char* rate;
        const char* date;
        const char* time;
        const char* age;
    } cases[] = {
        {"from the dollar", "USD", "EUR", " 81.23", "1 USD =  0.812300 EUR", "6/25/2025", "9:00pm", ""},
        {"across, four days old", "EUR", "JPY", " 13203.25", "1 EUR =  132.032500 JPY", "6/21/2025", "4:00pm",
         "4 days old"},
        {"to the dollar: the base's quote", "EUR", "USD", " 123.10", "1 EUR =  1.231072 USD", "6/25/2025", "9:00pm",
         ""},
        {"the base itself", "EUR", "EUR", " 100.00", "1 EUR = 1 EUR", "", "", ""},
        {"no quote", "EUR", "GBP", "NOT AVAILABLE", "", "6/24/2025", "9:00pm", ""},
        {"a base without a quote", "GBP", "EUR", "NOT AVAILABLE", "", "6/25/2025", "9:00pm", ""},
        {"no base selected", nullptr, "JPY", "NOT AVAILABLE", "", "6/21/2025", "4:00pm", "4 days old"},
        {"a code the table lacks", "EUR", "XYZ", "NOT AVAILABLE", "", "", "", ""},
        {"texts that are no date and time", "EUR", "CHF", " 110.79", "1 EUR =  1.107965 CHF", "n/a", "later", ""},
        {"a day that no month has", "EUR", "KES", " 15942.38", "1 EUR =  159.423858 KES", "2/30/2025", "9:00pm",
         ""},
        {"a long date text, cut", "EUR", "ISK", " 15019.08", "1 EUR =  150.190816 ISK", "6/25/2025 but a date te",
         "9:00pm", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // EUR to JPY is 107.25 / 0.8123 = 132.0325 per euro, so 100 euros show " 13203.25". For
        // USD the table's own 1.0 applies, which gives 1 / 0.8123 = 1.231072.
        const board::Row row = RowOf(fixture.table, HundredOf(c.base), c.code);
        EXPECT_STREQ(row.codeText, c.code);
        EXPECT_STREQ(row.amount, c.amount);
        EXPECT_STREQ(row.rateText, c.rate);
        EXPECT_STREQ(row.date, c.date);
        EXPECT_STREQ(row.time, c.time);
        EXPECT_STREQ(row.age, c.age);
        // A stored rate of 0 goes exactly with the NOT AVAILABLE amount.
        EXPECT_EQ(row.rate == 0, std::strcmp(c.amount, board::NOT_AVAILABLE) == 0);
    }
}

TEST(BoardRows, AmountsFollowTheDecimalsAndWhatWasTyped)
{
    const RateTableFixture fixture(BoardQuotes());
    const struct {
        const char* what;
        board::Followed followed;
        const char* code;
        const char* amount;
    } cases[] = {
        {"no decimals", HundredOf("EUR", 0), "JPY", " 13203"},
        {"more than 15 act as 15", HundredOf("EUR", 16), "JPY", " 13203.25003077681"},
        {"zero", Holding(0, true), "JPY", "0"},
        {"a text that is no number", Holding(100, false), "JPY", ""},
        {"still no rate", Holding(100, false), "GBP", "NOT AVAILABLE"},
        // The main window's foreign currency shows the amount it holds
        // (typed there: 500), as long as the rate is the pair's.
        {"the foreign amount held", WithForeign("JPY", 107.25 / 0.8123), "JPY", " 500.00"},
        {"another currency than the foreign one", WithForeign("USD", 1 / 0.8123), "JPY", " 13203.25"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_STREQ(RowOf(fixture.table, c.followed, c.code).amount, c.amount);
    }
}

// Pair by pair, the row shows what the main window shows once that pair is
// selected with the amount typed before: the foreign box's text and the
// information text's rate line. Typed into the foreign box of the pair, the
// row of the foreign currency shows that amount.
TEST(BoardRows, ShowWhatTheMainWindowShowsForThePair)
{
    const RateTableFixture fixture(BoardQuotes());
    // Five bases, five codes, four typed texts and four decimal settings give 400 combinations.
    const char* const codes[] = {"USD", "EUR", "JPY", "CHF", "KES"};
    const char* const typed[] = {"100", "1,250.75", "0.5", "123456789012.345678"};
    for (const char* base : codes) {
        for (const char* code : codes) {
            for (const char* amount : typed) {
                for (uint32_t decimals : {0u, 2u, 4u, 16u}) {
                    SCOPED_TRACE(std::string(base) + " to " + code + ", " + amount + ", " + std::to_string(decimals));
                    ConversionStateRecord state;
                    // The foreign side is set to EUR before the amount is typed on the domestic
                    // side. Switching the foreign side to the code afterwards yields the pair's
                    // amount text and rate.
                    SelectCurrency(state, fixture.table, DOMESTIC_SIDE, fixture.IndexOf(base), decimals);
                    SelectCurrency(state, fixture.table, FOREIGN_SIDE, fixture.IndexOf("EUR"), decimals);
                    char text[AMOUNT_TEXT_CAPACITY] = {};
                    std::strcpy(text, amount);
                    ConvertTypedAmount(state, DOMESTIC_SIDE, text, decimals);
                    const SelectionOutcome pair =
                        SelectCurrency(state, fixture.table, FOREIGN_SIDE, fixture.IndexOf(code), decimals);
                    // Every code listed here has a nonzero quote in BoardQuotes, so each pair has
                    // a rate.
                    ASSERT_TRUE(pair.rateAvailable);
                    char information[512];
                    ComposeInformationText(fixture.table, state, pair.rate, information, sizeof information);
                    const std::string lines = information;
                    // The rate line is the information text's second line, between its first and
                    // second CRLF.
                    const size_t start = lines.find("\r\n") + 2;

                    board::Followed followed;
                    followed.base = CurrencyCodeFromText(base);
                    followed.baseAmount = state.DomesticAmount;
                    followed.decimals = decimals;
                    board::Row row = RowOf(fixture.table, followed, code);
                    EXPECT_STREQ(row.amount, pair.amount.text);
                    EXPECT_EQ(row.rateText, lines.substr(start, lines.find("\r\n", start) - start));

                    std::strcpy(text, amount);
                    // Now the amount is typed on the foreign side. The row for that foreign
                    // currency must show the converted foreign amount exactly as FormatReal writes
                    // it with the same decimals.
                    ConvertTypedAmount(state, FOREIGN_SIDE, text, decimals);
                    followed.baseAmount = state.DomesticAmount;
                    followed.foreign = state.ForeignCodeRef;
                    followed.foreignAmount = state.ForeignAmount;
                    followed.pairRate = state.CurrentRate;
                    board::ComposeAmount(followed, row);
                    char shown[AMOUNT_FORMAT_CAPACITY];
                    FormatReal(state.ForeignAmount, decimals, shown);
                    EXPECT_STREQ(row.amount, shown);
                }
            }
        }
    }
}

// From these cases, QuoteDay accepts only M/D/YYYY: a month and day of one or two digits (a
// leading zero allowed), a four-digit year, a real calendar day and nothing after it. An age shows
// only past three days, so never for future or unreadable dates.
TEST(BoardRows, QuoteDatesAndTheirAge)
{
    const struct {
        const char* text;
        int32_t day;  // days before TODAY; NO_DAY for no date
        const char* age;
    } cases[] = {
        {"6/25/2025", 0, ""},
        {"6/22/2025", 3, ""},  // three days: not yet old
        {"6/21/2025", 4, "4 days old"},
        {"06/21/2025", 4, "4 days old"},
        {"6/26/2025", -1, ""},  // a day ahead
        {"12/31/2024", 176, "176 days old"},
        {"2/29/2024", 482, "482 days old"},
        {"3/1/2025", 116, "116 days old"},
        {"2/29/2025", board::NO_DAY, ""},
        {"13/1/2025", board::NO_DAY, ""},
        {"6/0/2025", board::NO_DAY, ""},
        {"6/25/25", board::NO_DAY, ""},
        {"6/25/20250", board::NO_DAY, ""},
        {"6-25-2025", board::NO_DAY, ""},
        {"6/25/2025 ", board::NO_DAY, ""},
        {"/25/2025", board::NO_DAY, ""},
        {"", board::NO_DAY, ""},
        {"N/A", board::NO_DAY, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const int32_t day = board::QuoteDay(c.text, std::strlen(c.text));
        EXPECT_EQ(day, c.day == board::NO_DAY ? board::NO_DAY : TODAY - c.day);
        // A table per case gives EUR the tested date, and rows are composed from the dollar.
        const RateTableFixture fixture({{"USD", 1.0, "6/25/2025", "9:00pm"}, {"EUR", 0.8123, c.text, "9:00pm"}});
        EXPECT_STREQ(RowOf(fixture.table, HundredOf("USD"), "EUR").age, c.age);
    }
    // Day 0 is 1 January 1970. 2000 is a leap year, so February 28 to March 1 spans 2 days.
    EXPECT_EQ(board::DayNumber(1970, 1, 1), 0);
    EXPECT_EQ(board::DayNumber(2000, 3, 1) - board::DayNumber(2000, 2, 28), 2);
}

TEST(BoardRows, QuoteTimes)
{
    const struct {
        const char* text;
        int32_t minute;
    } cases[] = {
        {"9:00pm", 21 * 60}, {"4:05pm", 16 * 60 + 5}, {"12:00am", 0},  {"12:30pm", 12 * 60 + 30},
        {"11:59pm", 1439},   {"09:15am", 555},         {"13:00pm", -1}, {"0:30am", -1},
        {"9:0pm", -1},       {"9:60pm", -1},           {"9:00", -1},    {"9:00 pm", -1},
        {"9:00PM", -1},      {"", -1},                 {"later", -1},
    };
    // QuoteMinute counts minutes from midnight for h:mm followed directly by lowercase am or pm.
    // Hours run 1 to 12 and minutes are two digits up to 59, so 12am is 0 and 09:15am is 555. Any
    // other text gives -1.
    for (const auto& c : cases)
        EXPECT_EQ(board::QuoteMinute(c.text, std::strlen(c.text)), c.minute) << c.text;
}

}  // namespace
