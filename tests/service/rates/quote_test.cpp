// Quote lines, price texts, name clean-up, dates and request targets.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "service/rates/quote_csv.h"
#include "service/rates/rate_store.h"
#include "service/server/routes.h"
#include "service/rates/quote_dates.h"
#include "tests/service/fixtures.h"
#include "tests/service/kelvix_readers.h"

namespace kelvix::service::test {
namespace {

TEST(FormatPrice, PlainDecimalOfAtMostSixSignificantDigits)
{
    // Six significant digits, rounded: 89555.273809 becomes 89555.3 and 1234567.89 becomes
    // 1234570, while 0.9999996 rounds up to 1 with its zeros dropped. Under the 18-digit limit,
    // 1.23456789e-15 takes 17 places after the point, leaving room for only 3 significant digits,
    // and 5e-18 would need 19 digits in all, so it gets empty text.
    const std::pair<double, const char*> cases[] = {
        {0.8531, "0.8531"},
        {155.59, "155.59"},
        {1.0, "1"},
        {16692, "16692"},
        {89555.273809, "89555.3"},
        {1234567.89, "1234570"},
        {0.9999996, "1"},
        {3.67246, "3.67246"},
        {0.000009273581, "0.00000927358"},
        {1e-13, "0.0000000000001"},
        {1.23456789e-15, "0.00000000000000123"},
        {9.87654e17, "987654000000000000"},
        // Not writable as Kelvix reads numbers (18 digits at most), or not a rate.
        {5e-18, ""},
        {1e18, ""},
        {0.0, ""},
        {-2.5, ""},
        {NAN, ""},
        {INFINITY, ""}};
    for (const auto& [rate, expected] : cases) {
        SCOPED_TRACE(rate);
        EXPECT_EQ(FormatPrice(rate), expected);
    }
}

TEST(FormatPrice, EveryTextIsReadableAndCloseToTheRate)
{
    // Multiplying by 1.37 steps through about 249 rates across 34 orders of magnitude, each of
    // which must come back readable and within rounding of the rate.
    for (double rate = 1e-17; rate < 1e17; rate *= 1.37) {
        std::string text = FormatPrice(rate);
        ASSERT_TRUE(IsReadableRateText(text)) << rate << " -> " << text;
        double back = std::strtod(text.c_str(), nullptr);
        // 5e-6 is half a unit in the sixth significant digit, relative to the rate; below 1e-12
        // the digit limit leaves fewer than six digits.
        double tolerance = rate >= 1e-12 ? 5e-6 : 0.5;  // tiny rates keep fewer digits
        EXPECT_NEAR(back / rate, 1.0, tolerance) << rate << " -> " << text;
    }
}

TEST(SanitiseName, PlainAsciiWithoutMarkup)
{
    // The cases show accented letters reduced to plain ones, malformed bytes and letters with no
    // plain form dropped, & spelled out, markup characters deleted, and whitespace runs collapsed
    // and trimmed.
    const std::pair<const char*, const char*> cases[] = {
        {"Costa Rican Col\xC3\xB3n", "Costa Rican Colon"},
        {"S\xC3\xA3o Tom\xC3\xA9 and Pr\xC3\xADncipe Dobra", "Sao Tome and Principe Dobra"},
        {"Tongan Pa\xCA\xBB"
         "anga",
         "Tongan Pa'anga"},
        {"Z\xC5\x82oty", "Zloty"},
        {"Trinidad & Tobago Dollar", "Trinidad and Tobago Dollar"},
        {"<script>\"x\"</script>", "scriptx/script"},
        {"  Tab\there\r\nand  spaces  ", "Tab here and spaces"},
        {"Bad \xFF\xFE bytes \xE2\x82", "Bad bytes"},
        {"Yen \xE5\x86\x86", "Yen"}};
    for (const auto& [raw, expected] : cases)
        EXPECT_EQ(SanitiseName(raw), expected) << raw;
    // Long names are cut to exactly MAX_NAME_LENGTH bytes, so that limit is below 200.
    EXPECT_EQ(SanitiseName(std::string(200, 'x')).size(), MAX_NAME_LENGTH);
}

TEST(QuoteDates, TextsFromTimestampsAndIsoDates)
{
    std::string date, time;
    ASSERT_TRUE(QuoteDateTimeFromUnix(1750885200, date, time));  // 2025-06-25 21:00 UTC
    // A 12-hour clock with no leading zero and a lowercase suffix; midnight is 12:00am, and a
    // negative timestamp is refused.
    EXPECT_EQ(date + " " + time, "6/25/2025 9:00pm");
    ASSERT_TRUE(QuoteDateTimeFromUnix(1735689600, date, time));  // 2025-01-01 00:00 UTC
    EXPECT_EQ(date + " " + time, "1/1/2025 12:00am");
    ASSERT_TRUE(QuoteDateTimeFromUnix(1735732740, date, time));  // 2025-01-01 11:59 UTC
    EXPECT_EQ(time, "11:59am");
    EXPECT_FALSE(QuoteDateTimeFromUnix(-1, date, time));
    EXPECT_EQ(QuoteDateFromIso("2022-07-08"), "7/8/2022");
    // Impossible days and unpadded ISO fields give empty text rather than a guess.
    EXPECT_EQ(QuoteDateFromIso("2022-02-30"), "");
    EXPECT_EQ(QuoteDateFromIso("2022-7-8"), "");
    for (const char* good : {"12/17/2025", "1/1/2000", "2/29/2024"})
        EXPECT_TRUE(IsQuoteDate(good)) << good;
    // Quote dates need a four-digit year, no leading zeros, a real day with leap years checked,
    // and nothing after the year.
    for (const char* bad : {"12/17/25", "01/17/2025", "2/29/2023", "13/1/2025", "1/1/2025x", "", "1//2025"})
        EXPECT_FALSE(IsQuoteDate(bad)) << bad;
    for (const char* good : {"4:00pm", "12:00am", "9:05am"})
        EXPECT_TRUE(IsQuoteTime(good)) << good;
    // Times need an hour from 1 to 12, two-digit minutes, and a lowercase am or pm with no space.
    for (const char* bad : {"16:00", "4:00 pm", "4:0pm", "0:30am", "13:00pm", "4:00PM", "\"4:00pm"})
        EXPECT_FALSE(IsQuoteTime(bad)) << bad;
}

const RateSet& SmallSet()
{
    // Built once and shared by every test here; MakeSet gives each quote the same date and time,
    // as the expected lines show.
    static const RateSet set = MakeSet({{"EUR", 0.8531}, {"JPY", 155.59}, {"BTC", 0.000009273581}, {"USD", 1}});
    return set;
}

TEST(QuoteCsv, OneLinePerSymbolInRequestOrder)
{
    // Only an exact uppercase USD+code+=X with a known code is answered. Lowercase, short codes,
    // another base, an empty symbol and an unknown code each get a 0.00 N/A line, still in request
    // order. Percent escapes are decoded first; the quote, CR and LF are then removed, leaving
    // USDX=X, and USDEUR%3DX becomes an answered USDEUR=X.
    const std::string query = "s=USDJPY=X,USDEUR=X,USDBTC=X,USDUSD=X,usdeur=x,USDEU=X,EURUSD=X,,USDGBP=X,"
                              "USD%22%0D%0AX=X,USDEUR%3DX&f=sl1d1t1ba&e=.csv";
    std::string body, fromTails;
    ASSERT_TRUE(BuildQuoteCsv(SmallSet(), query, body));
    // A served set answers from its lines built in advance: the same bytes.
    const QuoteLines lines = BuildQuoteLines(SmallSet());
    // Passing prebuilt QuoteLines must give the same bytes as building each line on the fly.
    ASSERT_TRUE(BuildQuoteCsv(SmallSet(), query, fromTails, &lines));
    EXPECT_EQ(fromTails, body);
    EXPECT_EQ(body,
              "\"USDJPY=X\",155.59,\"12/17/2025\",\"4:00pm\",155.59,155.59\r\n"
              "\"USDEUR=X\",0.8531,\"12/17/2025\",\"4:00pm\",0.8531,0.8531\r\n"
              "\"USDBTC=X\",0.00000927358,\"12/17/2025\",\"4:00pm\",0.00000927358,0.00000927358\r\n"
              "\"USDUSD=X\",1,\"12/17/2025\",\"4:00pm\",1,1\r\n"
              "\"usdeur=x\",0.00,\"N/A\",\"N/A\",N/A,N/A\r\n"
              "\"USDEU=X\",0.00,\"N/A\",\"N/A\",N/A,N/A\r\n"
              "\"EURUSD=X\",0.00,\"N/A\",\"N/A\",N/A,N/A\r\n"
              "\"\",0.00,\"N/A\",\"N/A\",N/A,N/A\r\n"
              "\"USDGBP=X\",0.00,\"N/A\",\"N/A\",N/A,N/A\r\n"
              "\"USDX=X\",0.00,\"N/A\",\"N/A\",N/A,N/A\r\n"
              "\"USDEUR=X\",0.8531,\"12/17/2025\",\"4:00pm\",0.8531,0.8531\r\n");
}

TEST(QuoteCsv, QueryForms)
{
    // Parameters may come in any order and the others are ignored; with no s there are no lines,
    // and s=, names two empty symbols, each answered.
    const std::pair<const char*, std::size_t> cases[] = {{"", 0},
                                                         {"f=sl1d1t1ba&e=.csv", 0},
                                                         {"s=", 0},
                                                         {"s=USDEUR=X", 1},
                                                         {"e=.csv&s=USDEUR=X,USDJPY=X&f=x", 2},
                                                         {"s=A&s=B,C", 1},  // only the first s counts
                                                         {"s=,", 2}};
    for (const auto& [query, lines] : cases) {
        std::string body;
        ASSERT_TRUE(BuildQuoteCsv(SmallSet(), query, body)) << query;
        EXPECT_EQ(LoadQuoteLinesWithKelvix(body).size(), lines) << query;
    }
}

TEST(QuoteCsv, AtMostMaxSymbols)
{
    std::string symbols = "s=USDEUR=X";
    for (std::size_t i = 1; i < MAX_SYMBOLS; ++i)
        symbols += ",USDEUR=X";
    std::string body;
    ASSERT_TRUE(BuildQuoteCsv(SmallSet(), symbols, body));
    EXPECT_EQ(LoadQuoteLinesWithKelvix(body).size(), MAX_SYMBOLS);
    // One symbol over MAX_SYMBOLS fails the whole request and replaces body with this message.
    EXPECT_FALSE(BuildQuoteCsv(SmallSet(), symbols + ",USDEUR=X", body));
    EXPECT_EQ(body, "Too many symbols: at most 256 per request.\n");
}

TEST(QuoteCsv, KelvixReadsEveryLineOfTheOxrSeed)
{
    RateSet set = OxrSeedSet();
    std::string query = "s=";
    for (const CurrencyQuote& q : set.quotes)
        query += "USD" + q.code + "=X,";
    // Drops the trailing comma, which would otherwise add an empty symbol and a 170th line.
    query.pop_back();
    std::string body;
    ASSERT_TRUE(BuildQuoteCsv(set, query + "&f=sl1d1t1ba&e=.csv", body));
    std::vector<LoadedQuote> lines = LoadQuoteLinesWithKelvix(body);
    ASSERT_EQ(lines.size(), 169u);
    // Lines come back in request order, which is set order, so index i pairs each line with its
    // quote.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(set.quotes[i].code);
        ASSERT_GT(lines[i].rate, 0);  // the loader stores 0 for a rate it cannot read
        EXPECT_NEAR(lines[i].rate / set.quotes[i].rate, 1.0, 5e-6);
        EXPECT_EQ(lines[i].date, "6/25/2025");
        EXPECT_EQ(lines[i].time, "9:00pm");
    }
}

TEST(RequestTarget, OriginAndAbsoluteFormsSplitAlike)
{
    struct Case {
        const char* target;
        bool ok;
        const char* path;
        const char* query;
    };
    // The cases show http and https accepted in any letter case, the host and port dropped, and a
    // missing path taken as /. An empty host, the asterisk form, a bare host and port, other
    // schemes and an empty target are refused.
    const Case cases[] = {{"/currency?u", true, "/currency", "u"},
                          {"http://127.0.0.1:8573/currency?u", true, "/currency", "u"},
                          {"HTTP://Example.COM/d/quotes.csv?s=USDEUR=X&f=x", true, "/d/quotes.csv", "s=USDEUR=X&f=x"},
                          {"https://h:80/d/quotes.csv", true, "/d/quotes.csv", ""},
                          {"http://host", true, "/", ""},
                          {"http://host?x", true, "/", "x"},
                          {"http:///currency", false, "", ""},
                          {"*", false, "", ""},
                          {"127.0.0.1:8573", false, "", ""},
                          {"ftp://h/currency", false, "", ""},
                          {"", false, "", ""}};
    for (const Case& c : cases) {
        std::string_view path, query;
        ASSERT_EQ(bool(SplitTarget(c.target, path, query)), c.ok) << c.target;
        if (!c.ok)
            continue;
        EXPECT_EQ(path, c.path) << c.target;
        EXPECT_EQ(query, c.query) << c.target;
    }
}

TEST(RequestTarget, RoutesAndNotFound)
{
    std::shared_ptr<const RateSnapshot> rates = MakeSnapshot(SmallSet());
    // Paths match exactly and case-sensitively; a target that SplitTarget refuses gets 400 rather
    // than 404.
    const std::pair<const char*, int> cases[] = {{"/currency?u", 200},
                                                 {"http://127.0.0.1:8573/currency?u", 200},
                                                 {"/d/quotes.csv?s=USDEUR=X", 200},
                                                 {"http://127.0.0.1:8573/d/quotes.csv?s=USDEUR=X", 200},
                                                 {"/currency/convert", 404},
                                                 {"/", 404},
                                                 {"/CURRENCY", 404},
                                                 {"*", 400}};
    for (const auto& [target, status] : cases) {
        ServiceReply reply = AnswerRequest(*rates, target);
        EXPECT_EQ(reply.status, status) << target;
        EXPECT_FALSE(reply.body.empty()) << target;
        if (status == 404) {
            EXPECT_LT(reply.body.size(), 64u);
        }
    }
    // Without a query, /currency is answered with the page stored in the snapshot.
    EXPECT_EQ(AnswerRequest(*rates, "/currency").body, rates->page);
}

}  // namespace
}  // namespace kelvix::service::test
