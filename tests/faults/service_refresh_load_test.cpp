// The rate service program under a bounded loopback load while its feed
// refresh fails and succeeds in turn: no request may fail, and every answer
// must come whole from one rate set.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/service/feed_server.h"
#include "tests/service/fixtures.h"
#include "tests/service/kelvix_readers.h"
#include "tests/service/service_program.h"

namespace kelvix::service::test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr auto LOAD_TIME = 8s;
constexpr int QUOTE_CLIENTS = 3;
constexpr int PAGE_CLIENTS = 2;
// The seed's quotes are older than any feed, so every good feed moves the
// euro reference currencies to its own day and leaves the others here.
constexpr char SEED_DATE[] = "1/1/2020";

const std::string DAILY_FEED = SourceFile("tests/fixtures/ecb/ecb-daily-2022-07-08.xml");

std::string Replace(std::string text, const std::string& from, const std::string& to)
{
    std::size_t at = text.find(from);
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

// Good feed number k: the real daily file moved k days on, with its dollar
// rate changed so that every price differs from the feed before.
std::string GoodFeed(int k)
{
    using namespace std::chrono;
    year_month_day day{sys_days{2022y / July / 8} + days{k}};
    char date[16], dollar[16];
    std::snprintf(date, sizeof date, "%04d-%02u-%02u", int(day.year()), unsigned(day.month()), unsigned(day.day()));
    std::snprintf(dollar, sizeof dollar, "%.4f", 1.0163 + 0.0011 * k);
    return Replace(Replace(DAILY_FEED, "time='2022-07-08'", std::string("time='") + date + "'"),
                   "currency='USD' rate='1.0163'", std::string("currency='USD' rate='") + dollar + "'");
}

// The failing refreshes, in turn.
struct BadFeed {
    const char* what;
    int status;
    std::string body;
};
const std::vector<BadFeed> BAD_FEEDS = {
    {"server error", 500, "<html>busy</html>"},
    {"cut short", 200, DAILY_FEED.substr(0, DAILY_FEED.size() / 2)},
    {"without the dollar", 200, Replace(DAILY_FEED, "<Cube currency='USD' rate='1.0163'/>", "")},
    {"a rate that is no number", 200, Replace(DAILY_FEED, "rate='138.05'", "rate='1x8.05'")},
};

// Good and bad feeds alternately, starting with a good one.
Answer FeedNumber(int n)
{
    if (n % 2 == 0)
        return {200, GoodFeed(n / 2), "", 0};
    const BadFeed& bad = BAD_FEEDS[(n / 2) % BAD_FEEDS.size()];
    return {bad.status, bad.body, "", 0};
}

// The service program refreshing from the feed server every second.
struct ServiceProcess : kelvix::service::test::ServiceProgram {
    bool Start(const std::string& feedUrl)
    {
        const std::string seeds = std::string(KELVIX_SOURCE_DIR) + "/service/seeds/";
        fs::path folder = fs::path(::testing::TempDir()) / ("kelvix-faults-refresh-" + std::to_string(::getpid()));
        return kelvix::service::test::StartServiceProgram(
            *this, KELVIX_SERVICE_PROGRAM, folder,
            {"--listen", "127.0.0.1:0", "--data-dir", (folder / "data").string(), "--feed-url", feedUrl,
             "--refresh-interval", "1", "--seed", seeds + "oxr-latest-2025-06-25.json", "--names",
             seeds + "oxr-currencies-2016-03.json", "--quote-date", SEED_DATE, "--quote-time", "9:00am"});
    }

    // Stops it with SIGTERM; its exit status.
    int Stop() { return kelvix::service::test::StopServiceProgram(*this); }

    std::string Log() const { return kelvix::service::test::ServiceProgramLog(*this); }
};

int CountOf(const std::string& text, const std::string& what)
{
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

struct QuoteLine {
    std::string code, rate, date;
};

// "SYMBOL",rate,"date","time",bid,ask lines; false when one is malformed.
bool SplitQuoteLines(const std::string& body, std::vector<QuoteLine>& lines)
{
    std::size_t start = 0, end;
    while ((end = body.find("\r\n", start)) != std::string::npos) {
        std::vector<std::string> fields;
        std::stringstream line(body.substr(start, end - start));
        for (std::string field; std::getline(line, field, ',');)
            fields.push_back(field);
        if (fields.size() != 6 || fields[0].size() != 10 || fields[2].size() < 3)
            return false;
        lines.push_back({fields[0].substr(4, 3), fields[1], fields[2].substr(1, fields[2].size() - 2)});
        start = end + 2;
    }
    return start == body.size();
}

// What the clients saw, checked as they go.
struct Observations {
    std::mutex mutex;
    long requests = 0;
    std::vector<std::string> faults;           // one entry per failed or inconsistent answer
    std::map<std::string, std::string> byDay;  // the euro's date -> the whole quote answer
    std::set<std::string> pages;

    void Fault(const std::string& what)
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (faults.size() < 20)
            faults.push_back(what);
        else
            faults.back() = "... and more";
    }
};

// One set per answer: the reference currencies all carry the euro's date,
// the rest the seed's, and two answers of the same day agree byte for byte.
void CheckQuoteAnswer(const std::string& body, std::size_t symbols, const std::set<std::string>& referenceCodes,
                      Observations& seen)
{
    std::vector<QuoteLine> lines;
    if (!SplitQuoteLines(body, lines) || lines.size() != symbols) {
        seen.Fault("malformed quote answer: " + body.substr(0, 200));
        return;
    }
    std::string euroDay;
    for (const QuoteLine& line : lines)
        if (line.code == "EUR")
            euroDay = line.date;
    for (const QuoteLine& line : lines) {
        // The dollar is 1 in every set, dated by the seed or by a feed.
        const bool dated = line.code == "USD" ? line.date == euroDay || line.date == SEED_DATE
            : referenceCodes.count(line.code) ? line.date == euroDay
                                              : line.date == SEED_DATE;
        if (!dated || !IsReadableRateText(line.rate)) {
            seen.Fault("mixed answer: " + line.code + " dated " + line.date + ", EUR dated " + euroDay);
            return;
        }
    }
    std::lock_guard<std::mutex> lock(seen.mutex);
    auto [at, first] = seen.byDay.emplace(euroDay, body);
    if (!first && at->second != body) {
        seen.faults.push_back("two different answers for the day " + euroDay);
    }
}

TEST(ServiceUnderLoadWhileRefreshing, EveryAnswerComesWholeFromOneSet)
{
    FeedServer feeds;
    feeds.SetSequence("/eurofxref-daily.xml", FeedNumber);
    ServiceProcess service;
    ASSERT_TRUE(service.Start(feeds.Url("/eurofxref-daily.xml"))) << service.Log();

    std::set<std::string> referenceCodes = {"EUR"};
    for (std::size_t at = DAILY_FEED.find("currency='"); at != std::string::npos;
         at = DAILY_FEED.find("currency='", at + 1))
        referenceCodes.insert(DAILY_FEED.substr(at + 10, 3));
    std::string symbols;
    std::size_t symbolCount = 0;
    for (const auto& quote : OxrSeedSet().quotes) {
        symbols += (symbolCount++ ? "," : "") + std::string("USD") + quote.code + "=X";
    }
    const std::string quoteTarget = "/d/quotes.csv?s=" + symbols + "&f=sl1d1t1ba&e=.csv";

    Observations seen;
    const auto until = std::chrono::steady_clock::now() + LOAD_TIME;
    std::vector<std::thread> clients;
    for (int c = 0; c < QUOTE_CLIENTS + PAGE_CLIENTS; ++c) {
        const bool quotes = c < QUOTE_CLIENTS;
        clients.emplace_back([&, quotes] {
            httplib::Client client("127.0.0.1", service.port);
            client.set_keep_alive(true);
            client.set_read_timeout(10);
            while (std::chrono::steady_clock::now() < until) {
                auto res = client.Get(quotes ? quoteTarget : "/currency?u");
                {
                    std::lock_guard<std::mutex> lock(seen.mutex);
                    ++seen.requests;
                }
                if (!res || res->status != 200) {
                    seen.Fault(res ? "status " + std::to_string(res->status)
                                   : "transport: " + httplib::to_string(res.error()));
                    continue;
                }
                if (quotes) {
                    CheckQuoteAnswer(res->body, symbolCount, referenceCodes, seen);
                    continue;
                }
                std::vector<ExtractedOption> options;
                std::size_t regionStart;
                if (!ExtractOptionsWithKelvix(res->body, options, regionStart) || options.size() != symbolCount) {
                    seen.Fault("page without its " + std::to_string(symbolCount) + " options");
                    continue;
                }
                std::lock_guard<std::mutex> lock(seen.mutex);
                seen.pages.insert(res->body);
            }
        });
    }
    for (std::thread& t : clients)
        t.join();

    EXPECT_EQ(service.Stop(), 0);
    const std::string log = service.Log();
    std::printf("%ld requests, %d feeds served, %zu days seen in quote answers\n", seen.requests,
                feeds.Hits("/eurofxref-daily.xml"), seen.byDay.size());

    EXPECT_EQ(seen.faults, std::vector<std::string>{});
    // The load really ran across refreshes of both kinds, and the answers saw
    // the set change (the names never change, so neither does the page).
    EXPECT_GE(CountOf(log, "now serving"), 2) << log;
    EXPECT_GE(CountOf(log, "keeping the current rates"), 2) << log;
    EXPECT_GE(seen.byDay.size(), 2u);
    EXPECT_EQ(seen.pages.size(), 1u);
    EXPECT_GT(seen.requests, 100);
    fs::remove_all(service.dir);
}

}  // namespace
}  // namespace kelvix::service::test
