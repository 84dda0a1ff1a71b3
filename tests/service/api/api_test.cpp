// The API under /v1/: latest rates of a set merged from three providers'
// recorded answers (values worked out by hand, each with its provider and
// quote time), one day and a range from the 2014 90-day file (weekends,
// holidays, the 14-day look-back, sampling, bounds), the cross rates against
// /history.csv, the currencies, and the errors, each with its status and code.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <locale>
#include <map>

#include "service/api/api_answer.h"
#include "service/history/history_csv.h"
#include "service/rates/quote_csv.h"
#include "service/rates/quote_dates.h"
#include "tests/service/api/api_fixtures.h"
#include "tests/service/fixtures.h"
#include "tests/service/history_fixture.h"

namespace kelvix::service::test {
namespace {

using nlohmann::json;

// One snapshot of the three-provider set is built on first use. It is shared by every test in this
// file, since a function-local static is initialized once.
const std::shared_ptr<RateSnapshot>& Rates()
{
    static const std::shared_ptr<RateSnapshot> rates = MakeSnapshot(ThreeProviderSet());
    return rates;
}

// The 2014 store stays alive in its own static beside the snapshot taken from it, and each test
// reads that one snapshot.
const std::shared_ptr<const HistorySnapshot>& History()
{
    static const std::shared_ptr<HistoryStore> store = Store2014("kelvix-api-history");
    static const std::shared_ptr<const HistorySnapshot> history = CurrentHistory(*store);
    return history;
}

// Splits the target at the first '?' into path and query as AnswerApi takes them, with EUR as the
// default base. For example, "/v1/day?date=x" gives "/v1/day" and "date=x", and a target without
// '?' gets an empty query. Tests pass null rates or history to ask a service that has none.
ApiAnswer Ask(const std::string& target, const RateSnapshot* rates = Rates().get(),
              const HistorySnapshot* history = History().get())
{
    std::size_t mark = target.find('?');
    std::string_view path = std::string_view(target).substr(0, mark);
    std::string_view query = mark == std::string::npos ? std::string_view{} : std::string_view(target).substr(mark + 1);
    return AnswerApi(path, query, {rates, history, "EUR"});
}

// The number text of a key in the JSON text, as written.
std::string NumberText(const std::string& body, const std::string& key)
{
    // Skips the key, its two quotes and the colon (size + 3), then a latest answer's {"rate":
    // prefix when present. The number runs to the next comma or brace: "USD":{"rate":1.17,...
    // gives 1.17. Only the key's first occurrence is read, and a missing key gives empty text.
    std::size_t at = body.find("\"" + key + "\":");
    if (at == std::string::npos)
        return {};
    at += key.size() + 3;
    if (body.compare(at, 8, "{\"rate\":") == 0)
        at += 8;
    return body.substr(at, body.find_first_of(",}", at) - at);
}

// Nonzero when text is the shortest decimal text that reads back as its value:
// no text with fewer significant digits does.
int IsShortestText(const std::string& text)
{
    // Counts significant digits before any exponent, starting at the first nonzero digit. Leading
    // zeros are not counted, but trailing ones are: "0.000009273581" has 7 and "1.5000" has 5.
    double value = std::strtod(text.c_str(), nullptr);
    std::size_t digits = 0;
    bool leading = true;
    for (char c : text.substr(0, text.find('e'))) {
        if (c >= '1' && c <= '9')
            leading = false;
        digits += c >= '0' && c <= '9' && !leading;
    }
    // Tries every shorter precision with %.*g, and any text that reads back to the same double
    // proves the given text is not the shortest. For "1.5000", precision 2 gives "1.5", which
    // reads back equal, so the answer is 0.
    for (int shorter = 1; shorter < int(digits); ++shorter) {
        char other[40];
        std::snprintf(other, sizeof other, "%.*g", shorter, value);
        if (std::strtod(other, nullptr) == value)
            return 0;
    }
    return 1;
}

TEST(ApiLatest, RatesOfThreeProvidersWorkedOutByHand)
{
    const struct {
        const char* target;
        const char* code;
        const char* exact;  // from the fixtures' rates per dollar, to 40 digits
        const char* provider;
        const char* quotedAt;
    } cases[] = {
        // 1 / 0.8531: both from the euro rates.
        {"/v1/latest?symbols=USD", "USD", "1.172195522213105145938342515531590669324", "ecb", "2025-12-17T16:00:00Z"},
        // 100 * 155.59 / 0.74945
        {"/v1/latest?base=GBP&symbols=JPY&amount=100", "JPY", "20760.55774234438588298085262525852291681", "ecb",
         "2025-12-17T16:00:00Z"},
        // 3.67246 / 0.8531: the dirham from ExchangeRate-API, the euro from the euro rates.
        {"/v1/latest?symbols=AED", "AED", "4.304841167506740124252725354589145469464", "erapi", "2025-06-26T00:00:00Z"},
        // Bitcoin from Open Exchange Rates alone, per dollar as it came.
        {"/v1/latest?base=USD&symbols=BTC", "BTC", "0.000009273581", "oxr", "2025-06-25T21:00:00Z"},
        // 2.5 * 0.8531 / 0.0003001: gold as the base.
        {"/v1/latest?base=XAU&symbols=EUR&amount=2.5", "EUR", "7106.797734088637120959680106631122959014", "ecb",
         "2025-12-17T16:00:00Z"},
        // The base itself.
        {"/v1/latest?symbols=EUR", "EUR", "1", "ecb", "2025-12-17T16:00:00Z"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        ApiAnswer answer = Ask(c.target);
        ASSERT_EQ(answer.status, 200) << answer.body;
        json doc = json::parse(answer.body);
        const json& rate = doc["rates"][c.code];
        EXPECT_EQ(rate["provider"], c.provider);
        EXPECT_EQ(rate["quoted_at"], c.quotedAt);
        EXPECT_EQ(rate["held"], false);
        // Within two units in the last place of the exact value (the rates
        // per dollar are doubles already), written as the shortest text that
        // reads back as the double computed.
        const std::string text = NumberText(answer.body, c.code);
        double value = std::strtod(text.c_str(), nullptr), exact = std::strtod(c.exact, nullptr);
        // 0x1p-51 is 2^-51, about 4.4e-16. It is the relative error allowed between the written
        // number and the 40-digit value.
        EXPECT_LE(std::fabs(value - exact), std::fabs(exact) * 0x1p-51) << text;
        EXPECT_TRUE(IsShortestText(text)) << text;
        EXPECT_EQ(answer.contentType, std::string("application/json"));
    }
}

TEST(ApiLatest, OrderDefaultsAndCsv)
{
    // Symbols in the order asked; the base's own quote beside them.
    ApiAnswer asked = Ask("/v1/latest?base=BTC&symbols=JPY,AED,XAU");
    json doc = json::parse(asked.body);
    EXPECT_EQ(doc["base"], "BTC");
    EXPECT_EQ(doc["amount"], 1);
    // The base's own quote shows where BTC came from: oxr alone, at its time.
    EXPECT_EQ(doc["base_quote"], json::parse(R"({"provider":"oxr","quoted_at":"2025-06-25T21:00:00Z","held":false})"));
    // The JSON reader sorts keys: the order is read from the text.
    EXPECT_EQ(doc["rates"].size(), 3u);
    EXPECT_LT(asked.body.find("\"JPY\""), asked.body.find("\"AED\""));
    EXPECT_LT(asked.body.find("\"AED\""), asked.body.find("\"XAU\""));

    // Without symbols: every served currency but the base; without a base, EUR.
    json all = json::parse(Ask("/v1/latest").body);
    EXPECT_EQ(all["base"], "EUR");
    // One fewer than the served quotes, because the base is left out of the rates.
    EXPECT_EQ(all["rates"].size(), Rates()->set.quotes.size() - 1);
    EXPECT_FALSE(all["rates"].contains("EUR"));

    // A quote without a provider (a seed's) says null.
    auto seeded = MakeSnapshot(MakeSet({{"USD", 1}, {"EUR", 0.8}}));
    json seed = json::parse(Ask("/v1/latest?symbols=USD", seeded.get()).body);
    EXPECT_EQ(seed["rates"]["USD"]["provider"], nullptr);
    EXPECT_EQ(seed["rates"]["USD"]["rate"], 1.25);

    ApiAnswer csv = Ask("/v1/latest?symbols=USD,BTC&amount=100&format=csv");
    EXPECT_EQ(csv.contentType, std::string("text/csv"));
    // The amount of 100 scales every rate: 100 / 0.8531 = 117.2195... dollars, and 100 *
    // 0.000009273581 / 0.8531 = 0.001087... BTC. Each CSV line ends in CRLF.
    EXPECT_EQ(csv.body,
              "currency,rate,provider,quoted_at,held\r\n"
              "USD,117.21955222131052,ecb,2025-12-17T16:00:00Z,false\r\n"
              "BTC,0.001087045012308053,oxr,2025-06-25T21:00:00Z,false\r\n");
}

TEST(ApiLatest, HeldIsWhatTheConsensusHoldsBack)
{
    // The held list names the codes the consensus holds back. JPY as the base shows up as held on
    // base_quote, and GBP among the rates.
    const std::vector<std::string> held = {"GBP", "JPY"};
    ApiSources sources{Rates().get(), History().get(), "EUR", &held};
    json doc = json::parse(AnswerApi("/v1/latest", "base=JPY&symbols=USD,GBP", sources).body);
    EXPECT_EQ(doc["base_quote"]["held"], true);
    EXPECT_EQ(doc["rates"]["USD"]["held"], false);
    EXPECT_EQ(doc["rates"]["GBP"]["held"], true);
    // Holding JPY back marks it but leaves its rate as served: 182.38190130113705, the same as
    // without the list.
    EXPECT_EQ(AnswerApi("/v1/latest", "symbols=USD,JPY&format=csv", sources).body,
              "currency,rate,provider,quoted_at,held\r\n"
              "USD,1.172195522213105,ecb,2025-12-17T16:00:00Z,false\r\n"
              "JPY,182.38190130113705,ecb,2025-12-17T16:00:00Z,true\r\n");
}

// A numeric facet with a comma for the point, as a German locale has.
struct CommaPoint : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};

TEST(ApiLatest, NumbersNeverTakeTheLocalesForm)
{
    const std::string target = "/v1/latest?base=GBP&symbols=JPY,BTC&amount=1234567.5";
    const std::string before = Ask(target).body;
    // std::locale takes ownership of a facet created with the default reference count. Because the
    // combined locale has no name, global() changes only the C++ global locale and leaves the C
    // locale as it was.
    std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaPoint));
    const std::string during = Ask(target).body;
    std::locale::global(previous);
    EXPECT_EQ(during, before);
    // The amount is written as asked, with no grouping and a point, under either locale.
    EXPECT_NE(before.find("\"amount\":1234567.5,"), std::string::npos) << before;
}

// Every pair of the 2014 file on every day: the range's rate, written to the
// ten significant digits of /history.csv, is that answer's line.
TEST(ApiRange, CrossRatesAreThoseOfTheHistoryCsv)
{
    long compared = 0;
    // Each currency of the history serves in turn as the base of one range over the whole file.
    for (const auto& [base, series] : History()->series) {
        json range = json::parse(Ask("/v1/range?start=2014-02-01&end=2014-05-31&base=" + base).body);
        // The file holds 61 fixing days, all inside February to May 2014.
        ASSERT_EQ(range["days"].size(), 61u) << base;
        for (const auto& [symbol, other] : History()->series) {
            if (symbol == base)
                continue;
            std::string csv;
            // d=90 asks for the pair's full 90-day series, and it must come back with a 200.
            ASSERT_EQ(BuildHistoryCsv(*History(), "s=" + base + symbol + "&d=90", csv), 200);
            std::string lines;
            // Lines are built as /history.csv writes them: the date, a comma, the rate to its
            // digits and a bare \n, not the API's CRLF.
            for (const json& day : range["days"])
                lines += day["date"].get<std::string>() + "," +
                    FormatDecimal(day["rates"][symbol].get<double>(), HISTORY_RATE_DIGITS, HISTORY_RATE_LEAST_DIGITS) +
                    "\n";
            ASSERT_EQ(lines, csv) << base << symbol;
            ++compared;
        }
    }
    // The file has 33 currencies, each paired with the 32 others: 1056 comparisons.
    EXPECT_EQ(compared, 33 * 32);
}

TEST(ApiDay, WeekendsHolidaysAndTheLookBack)
{
    // The date is the day the answer used, which the look-back can move back over weekends and
    // holidays, but not past 14 days after the last day held.
    const struct {
        const char* query;
        int status;
        const char* date;  // the day used
        const char* code;
        const char* rate;  // to ten significant digits, as /history.csv writes it
    } cases[] = {
        {"date=2014-05-06&symbols=JPY", 200, "2014-05-06", "JPY", "141.89"},
        {"date=2014-05-06&base=USD&symbols=JPY", 200, "2014-05-06", "JPY", "101.7497311"},  // 141.89 / 1.3945
        // 100 * 15980.13 / 141.44
        {"date=2014-05-05&base=JPY&symbols=IDR&amount=100", 200, "2014-05-05", "IDR", "11298.16883"},
        {"date=2014-05-03&symbols=USD", 200, "2014-05-02", "USD", "1.3862"},   // Saturday
        {"date=2014-05-04&symbols=USD", 200, "2014-05-02", "USD", "1.3862"},   // Sunday
        {"date=2014-05-01&symbols=USD", 200, "2014-04-30", "USD", "1.385"},    // Labour Day, no fixing
        {"date=2014-04-21&symbols=USD", 200, "2014-04-17", "USD", "1.3855"},   // Easter Monday, after Good Friday
        {"date=2014-02-06&symbols=GBP", 200, "2014-02-06", "GBP", "0.82875"},  // the file's first day
        {"date=2014-05-20&symbols=USD", 200, "2014-05-06", "USD", "1.3945"},   // 14 days after the last
        {"date=2014-05-21&symbols=USD", 404, nullptr, nullptr, nullptr},       // 15 days after it
        {"date=2014-02-05&symbols=USD", 404, nullptr, nullptr, nullptr},       // before the first
        {"date=2014-05-06&base=USD&symbols=EUR&format=csv", 200, nullptr, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        ApiAnswer answer = Ask(std::string("/v1/day?") + c.query);
        ASSERT_EQ(answer.status, c.status) << answer.body;
        // Both 404 cases give the held span, 2014-02-06 to 2014-05-06, in the message.
        if (c.status != 200) {
            EXPECT_EQ(json::parse(answer.body)["code"], "no_rates_on_date");
            EXPECT_NE(answer.body.find("2014-02-06 to 2014-05-06"), std::string::npos) << answer.body;
            continue;
        }
        // The CSV case has no expected date. Its whole body is checked: one dollar in euros on
        // 05-06.
        if (!c.date) {
            EXPECT_EQ(answer.body, "date,EUR\r\n2014-05-06,0.7171029042667623\r\n");  // 1 / 1.3945
            continue;
        }
        json doc = json::parse(answer.body);
        EXPECT_EQ(doc["date"], c.date);
        // Characters 5 to 14 of the query are the date that follows "date=", and requested echoes
        // it unchanged.
        EXPECT_EQ(doc["requested"], std::string(c.query).substr(5, 10));
        EXPECT_EQ(doc["rates"].size(), 1u);
        EXPECT_EQ(FormatDecimal(doc["rates"][c.code].get<double>(), HISTORY_RATE_DIGITS, HISTORY_RATE_LEAST_DIGITS),
                  c.rate);
    }
    // Without symbols: every other currency of that day.
    json all = json::parse(Ask("/v1/day?date=2014-05-03").body);
    // 2014-05-03 is a Saturday answered from 05-02. Its 33 currencies less EUR as the base give 32
    // rates.
    EXPECT_EQ(all["rates"].size(), 32u);
    EXPECT_EQ(all["base"], "EUR");
}

// A history where currencies miss days: EUR on days 1 to 5, JPY on 1, 2 and 4,
// GBP on 5 only (day 0 is 1970-01-01).
std::shared_ptr<HistorySnapshot> Gappy()
{
    // Day numbers count from 1970-01-01, so days 1 to 5 are 1970-01-02 to 1970-01-06.
    std::vector<HistoryRow> rows;
    for (std::int32_t day = 1; day <= 5; ++day)
        rows.push_back({"EUR", day, 0.5, 0, "ecb"});
    for (std::int32_t day : {1, 2, 4})
        rows.push_back({"JPY", day, 100.0 + day, 0, "ecb"});
    rows.push_back({"GBP", 5, 0.25, 0, "ecb"});
    return HistoryWithRows(nullptr, std::move(rows));
}

TEST(ApiDay, EverySymbolAskedForHasARateOnTheDayUsed)
{
    auto history = Gappy();
    // Traced on day 5 (1970-01-06): JPY last has a rate on day 4, so that day is used and 104 /
    // 0.5 = 208. JPY and GBP share no day, so the answer is 404. Without symbols, GBP on day 5
    // gives 0.25 / 0.5 = 0.5. The range leaves out day 3, which held only EUR, and leaves empty
    // CSV cells for the symbols a day lacks.
    const struct {
        const char* target;
        const char* body;
    } cases[] = {
        {"/v1/day?date=1970-01-06&symbols=JPY&format=csv", "date,JPY\r\n1970-01-05,208\r\n"},
        {"/v1/day?date=1970-01-06&symbols=JPY,GBP&format=csv", nullptr},  // no day has both
        {"/v1/day?date=1970-01-06&format=csv", "date,GBP\r\n1970-01-06,0.5\r\n"},
        {"/v1/range?start=1970-01-01&end=1970-01-09&format=csv",
         "date,GBP,JPY\r\n1970-01-02,,202\r\n1970-01-03,,204\r\n1970-01-05,,208\r\n1970-01-06,0.5,\r\n"},
        {"/v1/range?start=1970-01-01&end=1970-01-09",
         "{\"base\":\"EUR\",\"amount\":1,\"start\":\"1970-01-01\",\"end\":\"1970-01-09\",\"sample\":\"day\",\"days\":["
         "{\"date\":\"1970-01-02\",\"rates\":{\"JPY\":202}},{\"date\":\"1970-01-03\",\"rates\":{\"JPY\":204}},"
         "{\"date\":\"1970-01-05\",\"rates\":{\"JPY\":208}},{\"date\":\"1970-01-06\",\"rates\":{\"GBP\":0.5}}]}\n"},
    };
    for (const auto& c : cases) {
        // Rates come from the shared set, while days come only from Gappy's rows.
        ApiAnswer answer = Ask(c.target, Rates().get(), history.get());
        if (c.body)
            EXPECT_EQ(answer.body, c.body) << c.target;
        else
            EXPECT_EQ(answer.status, 404) << c.target;
    }
}

TEST(ApiRange, EntriesSamplingAndBounds)
{
    // Entries are the days actually held, while the size bound counts calendar days asked. From
    // 04-28 to 05-04, 05-01 and the weekend are missing, which leaves 4. In the week from 04-14 to
    // 04-20, Good Friday 04-18 is missing, so the week ends at 04-17. From 1970-01-01 to
    // 2024-10-03 is exactly 20000 days. 625 days times 32 symbols is also 20000. The 533 months
    // from 1970 to 2014-05, times 32, fit.
    const struct {
        const char* query;
        int status;
        const char* code;  // of an error
        std::size_t entries;
        const char* first;
        const char* last;
    } cases[] = {
        {"start=2014-04-28&end=2014-05-04&symbols=USD", 200, nullptr, 4, "2014-04-28", "2014-05-02"},
        {"start=2014-02-01&end=2014-05-31&symbols=USD&sample=day", 200, nullptr, 61, "2014-02-06", "2014-05-06"},
        // The last day held of each week (Monday to Sunday) and month.
        {"start=2014-02-01&end=2014-05-31&symbols=USD&sample=week", 200, nullptr, 14, "2014-02-07", "2014-05-06"},
        {"start=2014-02-01&end=2014-05-31&symbols=USD&sample=month", 200, nullptr, 4, "2014-02-28", "2014-05-06"},
        {"start=2014-04-14&end=2014-04-27&symbols=USD&sample=week", 200, nullptr, 2, "2014-04-17", "2014-04-25"},
        {"start=2014-01-01&end=2014-02-06&symbols=USD", 200, nullptr, 1, "2014-02-06", "2014-02-06"},
        {"start=2014-06-01&end=2014-06-30&symbols=USD", 200, nullptr, 0, nullptr, nullptr},
        {"start=2014-05-06&end=2014-05-06", 200, nullptr, 1, "2014-05-06", "2014-05-06"},
        // Bounds: days (or weeks, months) times symbols up to 20,000.
        {"start=1970-01-01&end=2024-10-03&symbols=USD", 200, nullptr, 61, "2014-02-06", "2014-05-06"},  // 20,000
        {"start=1970-01-01&end=2024-10-04&symbols=USD", 400, "range_too_large", 0, nullptr, nullptr},
        {"start=2014-01-01&end=2015-09-17", 200, nullptr, 61, "2014-02-06", "2014-05-06"},  // 625 days x 32
        {"start=2014-01-01&end=2015-09-18", 400, "range_too_large", 0, nullptr, nullptr},
        {"start=2014-01-01&end=2014-05-06", 200, nullptr, 61, "2014-02-06", "2014-05-06"},  // 126 days x 32
        {"start=1970-01-01&end=2014-05-06", 400, "range_too_large", 0, nullptr, nullptr},
        {"start=1970-01-01&end=2014-05-06&sample=month", 200, nullptr, 4, "2014-02-28", "2014-05-06"},
        {"start=2014-05-06&end=2014-05-05", 400, "inverted_range", 0, nullptr, nullptr},
        {"start=2014-05-06", 400, "missing_parameter", 0, nullptr, nullptr},
        {"end=2014-05-06", 400, "missing_parameter", 0, nullptr, nullptr},
        {"start=2014-05-01&end=2014-05-06&sample=year", 400, "bad_sample", 0, nullptr, nullptr},
        {"start=2014-05-01&end=2014-05-06&sample=", 400, "bad_sample", 0, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        ApiAnswer answer = Ask(std::string("/v1/range?") + c.query);
        ASSERT_EQ(answer.status, c.status) << answer.body;
        // Every answer in the table, error or not, is JSON.
        json doc = json::parse(answer.body);
        if (c.code) {
            EXPECT_EQ(doc["code"], c.code);
            continue;
        }
        ASSERT_EQ(doc["days"].size(), c.entries);
        if (c.entries) {
            EXPECT_EQ(doc["days"].front()["date"], c.first);
            EXPECT_EQ(doc["days"].back()["date"], c.last);
        }
    }
    // The message spells out the arithmetic: 16197 days from 1970-01-01 to 2014-05-06, times the
    // 32 symbols besides EUR.
    json tooLarge = json::parse(Ask("/v1/range?start=1970-01-01&end=2014-05-06").body);
    EXPECT_EQ(tooLarge["message"],
              "Too large: 16197 days x 32 symbols is 518304 rates, and one answer holds at most "
              "20000. Ask for fewer symbols, a shorter range, or sample=week or sample=month.");
}

TEST(ApiErrors, EachWithItsStatusAndStableCode)
{
    std::string symbols256, symbols257;
    // Codes are built from i / 26 and i % 26 with a Q after them: AAQ, ABQ and so on. None is a
    // served currency, so 256 of them get as far as the lookup and the first one, AAQ, is named.
    // The second list goes past 256 entries and is refused for its length.
    for (int i = 0; i < 257; ++i) {
        std::string code = {char('A' + i / 26 % 26), char('A' + i % 26), 'Q'};
        (i < 256 ? symbols256 : symbols257) += (i ? "," : "") + code;
    }
    symbols257 = symbols256 + "," + symbols257;
    const struct {
        std::string target;
        int status;
        const char* code;
        const char* named;  // what the message must name
    } cases[] = {
        {"/v1/latest?base=XAG&symbols=QQQ", 404, "unknown_currency", "QQQ"},
        {"/v1/latest?base=ZZZ", 404, "unknown_currency", "ZZZ"},
        {"/v1/latest?symbols=USD,JPY,XYZ", 404, "unknown_currency", "XYZ"},
        {"/v1/day?date=2014-05-06&symbols=BTC", 404, "unknown_currency", "BTC"},  // served, not in the history
        {"/v1/range?start=2014-05-01&end=2014-05-06&base=BTC", 404, "unknown_currency", "BTC"},
        {"/v1/latest?symbols=" + symbols256, 404, "unknown_currency", "AAQ"},  // 256 are read
        {"/v1/latest?symbols=" + symbols257, 400, "too_many_symbols", "256"},
        {"/v1/latest?base=eur", 400, "bad_currency", "base"},
        {"/v1/latest?base=", 400, "bad_currency", "base"},
        {"/v1/latest?symbols=USD,,JPY", 400, "bad_currency", "symbols"},
        {"/v1/latest?symbols=", 400, "bad_currency", "symbols"},
        {"/v1/latest?symbols=USD,JPY,", 400, "bad_currency", "symbols"},
        {"/v1/latest?symbols=USD,USD", 400, "bad_currency", "USD"},
        {"/v1/latest?symbols=USD%2CJP", 400, "bad_currency", "symbols"},
        {"/v1/latest?symbols=USD%ZZ", 400, "bad_query", "symbols"},
        {"/v1/latest?symbols=USD%2", 400, "bad_query", "symbols"},
        {"/v1/latest?amount=0", 400, "bad_amount", "amount"},
        {"/v1/latest?amount=-1", 400, "bad_amount", "amount"},
        {"/v1/latest?amount=1e3", 400, "bad_amount", "amount"},
        {"/v1/latest?amount=1,5", 400, "bad_amount", "amount"},
        {"/v1/latest?amount=.5", 400, "bad_amount", "amount"},
        {"/v1/latest?amount=5.", 400, "bad_amount", "amount"},
        {"/v1/latest?amount=", 400, "bad_amount", "amount"},
        {"/v1/latest?amount=1000000000000000.1", 400, "bad_amount", "amount"},
        {"/v1/latest?amount=nan", 400, "bad_amount", "amount"},
        {"/v1/latest?format=xml", 400, "bad_format", "json or csv"},
        {"/v1/latest?format=JSON", 400, "bad_format", "json or csv"},
        {"/v1/latest?foo=1", 400, "unknown_parameter", "base, symbols, amount and format"},
        {"/v1/latest?base=EUR&base=USD", 400, "repeated_parameter", "base"},
        {"/v1/day?date=2014-02-30", 400, "bad_date", "YYYY-MM-DD"},
        {"/v1/day?date=2014-5-6", 400, "bad_date", "YYYY-MM-DD"},
        {"/v1/day?date=20140506", 400, "bad_date", "YYYY-MM-DD"},
        {"/v1/day?date=1969-12-31", 400, "bad_date", "1970-01-01"},
        {"/v1/day?date=", 400, "bad_date", "date"},
        {"/v1/day", 400, "missing_parameter", "date"},
        {"/v1/day?date=2014-05-06&start=2014-05-01", 400, "unknown_parameter", "start"},
        {"/v1/currencies?base=EUR", 400, "unknown_parameter", "format"},
        {"/v1/openapi.json?v=2", 400, "unknown_parameter", "takes none"},
        {"/v1/range?start=2014-05-02&end=2014-05-01", 400, "inverted_range", "2014-05-01"},
        {"/v1/nothing", 404, "not_found", "/v1/latest"},
        {"/v1/", 404, "not_found", "/v1/range"},
        {"/v1", 404, "not_found", "/v1/day"},
        {"/v1/latest/", 404, "not_found", "/v1/currencies"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target.substr(0, 60));
        ApiAnswer answer = Ask(c.target);
        EXPECT_EQ(answer.status, c.status) << answer.body;
        // No error draws on the rates or the history.
        EXPECT_EQ(answer.from, API_FROM_NOTHING);
        json doc = json::parse(answer.body);
        // An error body holds exactly three fields: status, code and message.
        EXPECT_EQ(doc.size(), 3u);
        EXPECT_EQ(doc["status"], c.status);
        EXPECT_EQ(doc["code"], c.code);
        EXPECT_NE(doc["message"].get<std::string>().find(c.named), std::string::npos) << doc["message"];
    }
    // Accepted at the edges of the same values.
    for (const char* target : {"/v1/latest?amount=1000000000000000", "/v1/latest?amount=0.000001",
                               "/v1/latest?amount=007", "/v1/latest?symbols=USD%2CJPY&&format=json&",
                               "/v1/latest?base=JPY&symbols=JPY", "/v1/day?date=9999-12-31&symbols=USD"})
        EXPECT_NE(Ask(target).status, 400) << target;
    // A service without rates or without a history says so.
    const struct {
        const char* target;
        bool rates, history;
        int status;
        const char* code;
    } missing[] = {
        {"/v1/latest", false, true, 503, "no_rates"},
        {"/v1/currencies", false, true, 503, "no_rates"},
        {"/v1/day?date=2014-05-06", true, false, 503, "no_history"},
        {"/v1/range?start=2014-05-06&end=2014-05-06", true, false, 503, "no_history"},
        {"/v1/currencies", true, false, 200, nullptr},
        {"/v1/openapi.json", false, false, 200, nullptr},
    };
    // A null snapshot stands for a service that has none. /v1/openapi.json needs neither, and
    // /v1/currencies answers without a history but not without rates.
    for (const auto& m : missing) {
        ApiAnswer answer = Ask(m.target, m.rates ? Rates().get() : nullptr, m.history ? History().get() : nullptr);
        EXPECT_EQ(answer.status, m.status) << m.target;
        if (m.code)
            EXPECT_EQ(json::parse(answer.body)["code"], m.code) << m.target;
    }
}

TEST(ApiCurrencies, ServedAndHeldCodesWithTheirDays)
{
    ApiAnswer answer = Ask("/v1/currencies");
    ASSERT_EQ(answer.status, 200);
    // The currencies list draws on both the served rates and the history.
    EXPECT_EQ(answer.from, API_FROM_BOTH);
    json doc = json::parse(answer.body);
    std::map<std::string, json> byCode;
    std::string previous;
    for (const json& c : doc["currencies"]) {
        // Codes must rise strictly, so the list is sorted and has no duplicates.
        EXPECT_GT(c["code"].get<std::string>(), previous);
        previous = c["code"];
        byCode[previous] = c;
    }
    // Held but not served: the kuna and the litas of the 2014 file.
    EXPECT_EQ(byCode["JPY"], json::parse(R"({"code":"JPY","name":"Japanese Yen","served":true,
                                             "first_day":"2014-02-06","last_day":"2014-05-06"})"));
    EXPECT_EQ(byCode["LTL"], json::parse(R"({"code":"LTL","name":"Lithuanian Litas","served":false,
                                             "first_day":"2014-02-06","last_day":"2014-05-06"})"));
    // Bitcoin is served but absent from the 2014 history, so its days are null.
    EXPECT_EQ(byCode["BTC"], json::parse(R"({"code":"BTC","name":"Bitcoin","served":true,
                                             "first_day":null,"last_day":null})"));
    std::size_t heldOnly = 0;
    for (const auto& [code, c] : byCode)
        heldOnly += !c["served"].get<bool>();
    // Every served quote appears once, plus each code held only in the history.
    EXPECT_EQ(byCode.size(), Rates()->set.quotes.size() + heldOnly);

    ApiAnswer csv = Ask("/v1/currencies?format=csv");
    EXPECT_EQ(csv.body.substr(0, csv.body.find("\r\n")), "code,name,served,first_day,last_day");
    EXPECT_NE(csv.body.find("\r\nJPY,Japanese Yen,true,2014-02-06,2014-05-06\r\n"), std::string::npos);
    EXPECT_NE(csv.body.find("\r\nBTC,Bitcoin,true,,\r\n"), std::string::npos);
    // One line per currency plus the header, each ending in CRLF and so counted by its \n.
    EXPECT_EQ(std::count(csv.body.begin(), csv.body.end(), '\n'), long(byCode.size()) + 1);
}

}  // namespace
}  // namespace kelvix::service::test
