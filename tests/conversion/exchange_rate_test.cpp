// The exchange rate and the information text of a selected pair, and how a
// selection is checked against the current table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "conversion/conversion.h"
#include "tests/conversion/rate_table_fixture.h"

namespace {

#define SOURCE "\r\nSource: Kelvix rate service\r\nURL: " CURRENCY_PAGE_URL

const char* const NOT_AVAILABLE = "Exchange Rate:\r\nNOT AVAILABLE";

// Selects the domestic currency, then the foreign one, as the window does at
// start; returns what the second selection asks of the window.
SelectionOutcome SelectPair(ConversionStateRecord& state, const RateTableFixture& fixture, const char* domestic,
                            const char* foreign)
{
    SelectCurrency(state, fixture.table, DOMESTIC_SIDE, fixture.IndexOf(domestic), 2);
    return SelectCurrency(state, fixture.table, FOREIGN_SIDE, fixture.IndexOf(foreign), 2);
}

// What the window shows for an outcome: the not-available text, or the
// information text composed whole in a buffer of the length asked first.
std::string InformationOf(const RateTableRecord& table, const ConversionStateRecord& state,
                          const SelectionOutcome& outcome)
{
    if (!outcome.rateAvailable)
        return NOT_AVAILABLE;
    const size_t length = ComposeInformationText(table, state, outcome.rate, nullptr, 0);
    std::vector<char> text(length + 1, '#');
    EXPECT_EQ(ComposeInformationText(table, state, outcome.rate, text.data(), text.size()), length);
    EXPECT_EQ(text[length], '\0');
    return std::string(text.data(), length);
}

struct PairCase {
    const char* domestic;
    const char* foreign;
    double rate;  // 0: not available
    std::string text;
};

TEST(ExchangeRate, RateAndInformationTextOfEachCase)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<QuoteRow> rows = ExampleQuotes();
    rows.push_back({"XNN", nan, "1/1/2000", "0:00am"});
    rows.push_back({"XIN", inf, "1/1/2000", "0:00am"});
    rows.push_back({"XLO", 1e-300, "1/1/2000", "0:00am"});
    rows.push_back({"XHI", 1e300, "1/1/2000", "0:00am"});
    rows.push_back({"CHF", 0.804699, "6/25/2025", "9:00pm"});
    rows.push_back({"KES", 129.399484, "6/25/2025", "9:00pm"});
    const RateTableFixture fixture(rows);

    const PairCase cases[] = {
        // Neither side the dollar: foreign quote over domestic quote, two dated lines.
        {"EUR", "JPY", 0x1.0810a3e15df29p+7,
         "Exchange Rate:\r\n1 EUR =  132.032500 JPY\r\nLast updated: \r\n"
         "EUR on 6/9/2008 at 4:05pm;\r\nJPY on 6/10/2008 at 4:10pm." SOURCE},
        // Domestic dollar: the foreign quote itself; the dollar's zero quote is never read.
        {"USD", "EUR", 0.8123,
         "Exchange Rate:\r\n1 USD =  0.812300 EUR\r\nLast updated: \r\n"
         "EUR on 6/9/2008 at 4:05pm." SOURCE},
        // Foreign dollar: the reciprocal of the domestic quote.
        {"EUR", "USD", 0x1.3b278d48a4a3p+0,
         "Exchange Rate:\r\n1 EUR =  1.231072 USD\r\nLast updated: \r\n"
         "EUR on 6/9/2008 at 4:05pm." SOURCE},
        // Same currency: 1, even for the dollar and for a currency without a quote.
        {"USD", "USD", 1.0, "Exchange Rate:\r\n1 USD = 1 USD"},
        {"GBP", "GBP", 1.0, "Exchange Rate:\r\n1 GBP = 1 GBP"},
        // Real quotes of one day. The quotient lies just below the midpoint
        // of two doubles and rounds to extended precision onto it, then to
        // the even one: a unit in the last place above the double nearest to
        // the quotient (0x1.419c125e70999p+7), which division in doubles
        // gives. Both worked out in exact rational arithmetic from the two
        // stored doubles, as is the ZWD / KWD quotient below.
        {"CHF", "KES", 0x1.419c125e7099ap+7,
         "Exchange Rate:\r\n1 CHF =  160.804827 KES\r\nLast updated: \r\n"
         "CHF on 6/25/2025 at 9:00pm;\r\nKES on 6/25/2025 at 9:00pm." SOURCE},
        // A rate below 0.000001 shows as " 0." but is held at full value.
        {"ZWD", "KWD", 0x1.9c511dc3a41dfp-31,
         "Exchange Rate:\r\n1 ZWD =  0. KWD\r\nLast updated: \r\n"
         "ZWD on 6/8/2008 at 9:00am;\r\nKWD on 6/8/2008 at 9:30am." SOURCE},
        // Missing quotes on either side, with and without the dollar.
        {"EUR", "GBP", 0, NOT_AVAILABLE},
        {"GBP", "EUR", 0, NOT_AVAILABLE},
        {"USD", "GBP", 0, NOT_AVAILABLE},
        {"GBP", "USD", 0, NOT_AVAILABLE},
        // Quotes that are not finite numbers count as missing.
        {"EUR", "XNN", 0, NOT_AVAILABLE},
        {"XNN", "USD", 0, NOT_AVAILABLE},
        {"XIN", "EUR", 0, NOT_AVAILABLE},
        // Quotients a double cannot hold (overflow, underflow to 0): not available.
        {"XLO", "XHI", 0, NOT_AVAILABLE},
        {"XHI", "XLO", 0, NOT_AVAILABLE},
    };
    for (const PairCase& c : cases) {
        SCOPED_TRACE(std::string(c.domestic) + " -> " + c.foreign);
        ConversionStateRecord state;
        const SelectionOutcome outcome = SelectPair(state, fixture, c.domestic, c.foreign);
        EXPECT_TRUE(outcome.handled);
        EXPECT_EQ(outcome.rateAvailable, c.rate != 0);
        EXPECT_EQ(state.CurrentRate, c.rate) << std::hexfloat << state.CurrentRate;
        EXPECT_EQ(InformationOf(fixture.table, state, outcome), c.text);
    }
}

TEST(ExchangeRate, CrossRateWhenTheTableNamesNoDollar)
{
    const std::vector<QuoteRow> rows = {
        {"EUR", 0.8123, "6/9/2008", "4:05pm"},
        {"USD", 1.0, "6/9/2008", "4:00pm"},
    };
    // BaseIndex -1 (no dollar found by a first load), and a stale BaseIndex
    // that names another currency: both compute a cross rate of two quotes.
    for (int32_t base : {-1, 0}) {
        SCOPED_TRACE(base);
        const RateTableFixture fixture(rows, base);
        ConversionStateRecord state;
        const SelectionOutcome outcome = SelectPair(state, fixture, "EUR", "USD");
        EXPECT_EQ(state.CurrentRate, 0x1.3b278d48a4a3p+0);
        EXPECT_EQ(InformationOf(fixture.table, state, outcome),
                  "Exchange Rate:\r\n1 EUR =  1.231072 USD\r\nLast updated: \r\n"
                  "EUR on 6/9/2008 at 4:05pm;\r\nUSD on 6/9/2008 at 4:00pm." SOURCE);
    }
}

TEST(ExchangeRate, LongDateAndTimeTextsAreShownWhole)
{
    const std::string date(300, 'D');
    const std::string time(400, 'T');
    const RateTableFixture fixture({{"EUR", 0.8123, date, time}, {"JPY", 107.25, date, time}});
    ConversionStateRecord state;
    const SelectionOutcome outcome = SelectPair(state, fixture, "EUR", "JPY");
    EXPECT_EQ(InformationOf(fixture.table, state, outcome),
              "Exchange Rate:\r\n1 EUR =  132.032500 JPY\r\nLast updated: \r\n"
              "EUR on " +
                  date + " at " + time + ";\r\nJPY on " + date + " at " + time + "." SOURCE);
}

TEST(ExchangeRate, RecordTextsAreReadNoFurtherThanTheirLength)
{
    RateTableFixture fixture({{"USD", 1.0, "", ""}, {"EUR", 0.8123, "", ""}});
    // Date and time texts that lack their NUL within the length the record
    // gives, in blocks of exactly that length (a read past them is caught by
    // the sanitizers).
    const std::vector<char> date = {'6', '/', '9', '/', '2', '0', '0', '8', '!'};
    const std::vector<char> time = {'4', ':', '0', '5', 'p', 'm', '!'};
    RateRecord& record = fixture.table.records[1];
    record.date = date.data();
    record.dateLength = static_cast<uint32_t>(date.size());
    record.time = time.data();
    record.timeLength = static_cast<uint32_t>(time.size());
    ConversionStateRecord state;
    const SelectionOutcome outcome = SelectPair(state, fixture, "USD", "EUR");
    EXPECT_EQ(InformationOf(fixture.table, state, outcome),
              "Exchange Rate:\r\n1 USD =  0.812300 EUR\r\nLast updated: \r\n"
              "EUR on 6/9/2008 at 4:05pm." SOURCE);
}

TEST(ExchangeRate, InformationTextIsCutToTheBufferItIsGiven)
{
    const RateTableFixture fixture(ExampleQuotes());
    ConversionStateRecord state;
    const SelectionOutcome outcome = SelectPair(state, fixture, "USD", "EUR");
    const std::string whole = InformationOf(fixture.table, state, outcome);
    const size_t capacities[] = {0, 1, 2, 17, whole.size(), whole.size() + 1, whole.size() + 2};
    for (size_t capacity : capacities) {
        SCOPED_TRACE(capacity);
        // Guard bytes after the given capacity must stay as they are.
        std::vector<char> buffer(capacity + 8, '#');
        EXPECT_EQ(ComposeInformationText(fixture.table, state, outcome.rate, buffer.data(), capacity), whole.size());
        const size_t kept = capacity == 0 ? 0 : std::min(whole.size(), capacity - 1);
        EXPECT_EQ(std::string(buffer.data(), kept), whole.substr(0, kept));
        if (capacity != 0) {
            EXPECT_EQ(buffer[kept], '\0');
        }
        EXPECT_EQ(std::string(buffer.data() + capacity, 8), "########");
    }
}

TEST(CurrencySelection, FirstSelectionFindsTheOtherSideUnselected)
{
    const RateTableFixture fixture(ExampleQuotes());
    ConversionStateRecord state;
    const SelectionOutcome outcome = SelectCurrency(state, fixture.table, DOMESTIC_SIDE, fixture.IndexOf("EUR"), 2);
    EXPECT_TRUE(outcome.handled);
    EXPECT_FALSE(outcome.rateAvailable);
    EXPECT_EQ(InformationOf(fixture.table, state, outcome), NOT_AVAILABLE);
    EXPECT_EQ(outcome.amount.box, 0);
    EXPECT_EQ(state.DomesticIndex, 1);
    EXPECT_EQ(state.DomesticCodeRef, CurrencyCodeOf("EUR"));
    EXPECT_EQ(state.ForeignIndex, -1);
    EXPECT_EQ(state.CurrentRate, 0);
}

bool SameState(const ConversionStateRecord& a, const ConversionStateRecord& b)
{
    return a.DomesticIndex == b.DomesticIndex && a.ForeignIndex == b.ForeignIndex &&
        a.DomesticCodeRef == b.DomesticCodeRef && a.ForeignCodeRef == b.ForeignCodeRef &&
        a.CurrentRate == b.CurrentRate && a.DomesticAmount == b.DomesticAmount && a.ForeignAmount == b.ForeignAmount &&
        a.AmountsHeld == b.AmountsHeld && a.PendingSide == b.PendingSide;
}

TEST(CurrencySelection, NotificationsThatChangeNothing)
{
    const RateTableFixture fixture(ExampleQuotes());
    RateTableRecord unusable = fixture.table;
    unusable.usable = false;
    RateTableRecord released = fixture.table;
    released.codes = nullptr;
    released.records = nullptr;
    released.usable = false;

    struct Case {
        const char* name;
        const RateTableRecord* table;
        int controlId;
        int32_t selection;
    };
    const Case cases[] = {
        {"no selection", &fixture.table, FOREIGN_SIDE, -1},
        {"index at the count", &fixture.table, FOREIGN_SIDE, 6},
        {"index beyond the count", &fixture.table, DOMESTIC_SIDE, 1000},
        {"another control id", &fixture.table, 3, 2},
        {"control id 0", &fixture.table, 0, 2},
        {"table not usable (a failed load)", &unusable, FOREIGN_SIDE, 2},
        {"table released", &released, DOMESTIC_SIDE, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConversionStateRecord state;
        SelectPair(state, fixture, "USD", "EUR");
        state.DomesticAmount = 100;
        const ConversionStateRecord before = state;
        const SelectionOutcome outcome = SelectCurrency(state, *c.table, c.controlId, c.selection, 2);
        EXPECT_FALSE(outcome.handled);
        EXPECT_TRUE(SameState(state, before));
    }
}

TEST(CurrencySelection, OtherSideIsFoundByCodeInAReloadedTable)
{
    const RateTableFixture first(ExampleQuotes());
    // A shorter table in another order: the held foreign index (JPY at 2) now
    // names GBP, and index 5 no longer exists.
    const RateTableFixture reordered({
        {"JPY", 108.0, "7/1/2008", "1:00pm"},
        {"USD", 1.0, "7/1/2008", "1:00pm"},
        {"GBP", 0.5, "7/1/2008", "1:00pm"},
        {"EUR", 0.8, "7/1/2008", "1:00pm"},
    });
    const RateTableFixture withoutForeign({{"EUR", 0.8, "7/1/2008", "1:00pm"}});

    ConversionStateRecord state;
    SelectPair(state, first, "EUR", "JPY");
    SelectionOutcome outcome = SelectCurrency(state, reordered.table, DOMESTIC_SIDE, reordered.IndexOf("EUR"), 2);
    EXPECT_TRUE(outcome.rateAvailable);
    EXPECT_EQ(state.ForeignIndex, 0);
    EXPECT_DOUBLE_EQ(state.CurrentRate, 135.0);
    EXPECT_EQ(InformationOf(reordered.table, state, outcome).rfind("Exchange Rate:\r\n1 EUR =  135.000000 JPY\r\n", 0),
              0u);

    state = ConversionStateRecord();
    SelectPair(state, first, "ZWD", "KWD");  // foreign index 5
    outcome = SelectCurrency(state, withoutForeign.table, DOMESTIC_SIDE, 0, 2);
    EXPECT_TRUE(outcome.handled);
    EXPECT_FALSE(outcome.rateAvailable);
    EXPECT_EQ(InformationOf(withoutForeign.table, state, outcome), NOT_AVAILABLE);
    EXPECT_EQ(state.CurrentRate, 0);
    EXPECT_EQ(state.ForeignCodeRef, CurrencyCodeOf("KWD"));
}

// Refilled lists forget the selection: the first list selected again finds
// the other side unselected, even where its former index still names a
// currency, and the pair then converts the held amount.
TEST(CurrencySelection, RefilledListsForgetTheSelectionButNotTheAmounts)
{
    const RateTableFixture fixture(ExampleQuotes());
    ConversionStateRecord state;
    SelectPair(state, fixture, "USD", "EUR");
    state.DomesticAmount = 100;
    ForgetSelection(state);
    EXPECT_EQ(state.DomesticIndex, -1);
    EXPECT_EQ(state.ForeignIndex, -1);
    EXPECT_EQ(state.CurrentRate, 0);
    EXPECT_EQ(state.DomesticAmount, 100);

    SelectionOutcome outcome = SelectCurrency(state, fixture.table, DOMESTIC_SIDE, fixture.IndexOf("USD"), 2);
    EXPECT_TRUE(outcome.handled);
    EXPECT_FALSE(outcome.rateAvailable);
    outcome = SelectCurrency(state, fixture.table, FOREIGN_SIDE, fixture.IndexOf("EUR"), 2);
    EXPECT_TRUE(outcome.rateAvailable);
    EXPECT_EQ(outcome.amount.box, FOREIGN_SIDE);
    EXPECT_STREQ(outcome.amount.text, " 81.23");
}

TEST(CurrencySelection, ChangedSideIsRecomputedFromTheOtherSidesHeldAmount)
{
    const RateTableFixture fixture(ExampleQuotes());
    ConversionStateRecord state;
    SelectPair(state, fixture, "USD", "EUR");
    state.DomesticAmount = 100;
    state.ForeignAmount = 81.23;

    // Foreign JPY: the foreign amount becomes 100 x 107.25; the domestic stays.
    SelectionOutcome outcome = SelectCurrency(state, fixture.table, FOREIGN_SIDE, fixture.IndexOf("JPY"), 2);
    EXPECT_EQ(outcome.amount.box, FOREIGN_SIDE);
    EXPECT_STREQ(outcome.amount.text, " 10725.00");
    EXPECT_EQ(state.DomesticAmount, 100);

    // Domestic EUR: the domestic amount is 10725 JPY in euros; the foreign stays.
    outcome = SelectCurrency(state, fixture.table, DOMESTIC_SIDE, fixture.IndexOf("EUR"), 2);
    EXPECT_EQ(outcome.amount.box, DOMESTIC_SIDE);
    EXPECT_STREQ(outcome.amount.text, " 81.23");
    EXPECT_EQ(state.ForeignAmount, 10725);

    // A pair without a rate changes no amount; the next pair with one
    // recomputes only the side just changed.
    outcome = SelectCurrency(state, fixture.table, FOREIGN_SIDE, fixture.IndexOf("GBP"), 2);
    EXPECT_FALSE(outcome.rateAvailable);
    EXPECT_EQ(outcome.amount.box, 0);
    const double domestic = state.DomesticAmount;
    EXPECT_EQ(state.ForeignAmount, 10725);
    outcome = SelectCurrency(state, fixture.table, FOREIGN_SIDE, fixture.IndexOf("EUR"), 2);
    EXPECT_TRUE(outcome.rateAvailable);
    EXPECT_EQ(outcome.amount.box, FOREIGN_SIDE);
    EXPECT_EQ(state.DomesticAmount, domestic);
    EXPECT_EQ(state.CurrentRate, 1.0);
    EXPECT_EQ(state.ForeignAmount, domestic);
}

}  // namespace
