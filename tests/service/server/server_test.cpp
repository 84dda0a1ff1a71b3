// The service over real loopback sockets: both endpoints, absolute-form
// targets, the atomic swap under load, slow clients, and the program itself.
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>

#include "service/rates/quote_csv.h"
#include "tests/service/fixtures.h"
#include "tests/service/kelvix_readers.h"
#include "tests/service/loopback.h"
#include "tests/service/service_program.h"

namespace kelvix::service::test {
namespace {

using namespace std::chrono_literals;

// Returns everything after the first blank line (CR LF CR LF) of a raw HTTP reply, or an empty
// string when the reply has no such separator, so two replies cut off before their heads ended
// compare equal.
std::string BodyOf(const std::string& reply)
{
    std::size_t at = reply.find("\r\n\r\n");
    return at == std::string::npos ? std::string() : reply.substr(at + 4);
}

// Each test gets a freshly started loopback server seeded with OxrSeedSet; the ASSERT in SetUp
// ends the test when the start fails, and TearDown stops the server even after failed
// expectations.
class ServiceOverLoopback : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(StartLoopbackServer(loopback, OxrSeedSet())); }
    void TearDown() override { StopLoopbackServer(loopback); }
    LoopbackServer loopback;
};

TEST_F(ServiceOverLoopback, AbsoluteFormTargetsAreServedLikeOriginForm)
{
    // The Host value carries the port the fixture's server reports, since the absolute-form target
    // below must name the same host and port.
    const std::string host = "127.0.0.1:" + std::to_string(loopback.port);
    // The three targets cover the currency page, a quote request with one listed and one unlisted
    // symbol, and a path with nothing behind it.
    const char* targets[] = {"/currency?u", "/d/quotes.csv?s=USDEUR=X,USDXYZ=X&f=sl1d1t1ba&e=.csv", "/nothing-here"};
    for (const char* target : targets) {
        SCOPED_TRACE(target);
        std::string origin =
            RawExchange(loopback.port,
                        std::string("GET ") + target + " HTTP/1.1\r\nHost: " + host + "\r\nConnection: close\r\n\r\n");
        // The absolute form repeats the scheme and host inside the request target; Connection:
        // close keeps each exchange to one request.
        std::string absolute =
            RawExchange(loopback.port,
                        "GET http://" + host + target + " HTTP/1.1\r\nHost: " + host + "\r\nConnection: close\r\n\r\n");
        // Only the origin-form reply is required to be non-empty: an empty absolute-form reply
        // would give an empty 12-byte prefix and fail the next check.
        ASSERT_FALSE(origin.empty());
        EXPECT_EQ(origin.substr(0, 12), absolute.substr(0, 12));  // "HTTP/1.1 200" or "HTTP/1.1 404"
        EXPECT_EQ(BodyOf(origin), BodyOf(absolute));
    }
}

TEST_F(ServiceOverLoopback, PageAndQuotesReadBackAsKelvixReadsThem)
{
    httplib::Client client("127.0.0.1", loopback.port);
    auto page = client.Get("/currency?u");
    ASSERT_TRUE(page);
    ASSERT_EQ(page->status, 200);
    std::vector<ExtractedOption> options;
    std::size_t regionStart;
    ASSERT_TRUE(ExtractOptionsWithKelvix(page->body, options, regionStart));
    // The seed set yields 169 page options; the quote request below is built from them, so its
    // count follows from this one.
    ASSERT_EQ(options.size(), 169u);
    // Kelvix asks for 64 symbols a request; one request for all 169 also works.
    std::string all = "/d/quotes.csv?s=";
    for (const ExtractedOption& o : options)
        all += "USD" + o.code + "=X,";
    // Turns the trailing comma into the parameter separator, so "s=USDAAA=X,USDBBB=X," becomes
    // "s=USDAAA=X,USDBBB=X&" before the f and e parameters are appended.
    all.back() = '&';
    auto quotes = client.Get((all + "f=sl1d1t1ba&e=.csv").c_str());
    ASSERT_TRUE(quotes);
    EXPECT_EQ(quotes->status, 200);
    std::vector<LoadedQuote> lines = LoadQuoteLinesWithKelvix(quotes->body);
    ASSERT_EQ(lines.size(), 169u);
    // The loop walks the raw body one CR LF line at a time, alongside the parsed lines, so the
    // order of the lines can be checked as well as their count.
    std::size_t at = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string expected = "\"USD" + options[i].code + "=X\",";
        EXPECT_EQ(quotes->body.compare(at, expected.size(), expected), 0) << options[i].code;
        // A date of "N/A" is what the service writes for a symbol it does not list, so every page
        // currency must have a real quote.
        EXPECT_NE(lines[i].date, "N/A") << options[i].code;
        at = quotes->body.find("\r\n", at) + 2;
    }
    auto missing = client.Get("/favicon.ico");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);
    // The 404 reply must carry only a short body.
    EXPECT_LT(missing->body.size(), 64u);
}

// Each oversized form is sent in turn and must not be served, and a plain request afterwards must
// still be answered.
TEST_F(ServiceOverLoopback, OversizedRequestsAreRefusedAndTheServerStaysUp)
{
    std::string symbols = "s=X";
    for (int i = 0; i < 1000; ++i)
        symbols += ",X";  // 1001 short symbols, within the URI bound
    httplib::Client client("127.0.0.1", loopback.port);
    auto tooMany = client.Get(("/d/quotes.csv?" + symbols).c_str());
    ASSERT_TRUE(tooMany);
    // The request is refused because of its symbol count, not its length.
    EXPECT_EQ(tooMany->status, 400);
    std::string hugeLine =
        RawExchange(loopback.port, "GET /currency?" + std::string(100000, 'u') + " HTTP/1.1\r\n\r\n");
    // An empty reply also passes this check, so the server may either answer with an error status
    // or drop the connection.
    EXPECT_EQ(hugeLine.find("HTTP/1.1 2"), std::string::npos);
    std::string hugeHeader =
        RawExchange(loopback.port, "GET /currency?u HTTP/1.1\r\nX: " + std::string(100000, 'h') + "\r\n\r\n");
    EXPECT_EQ(hugeHeader.find("HTTP/1.1 2"), std::string::npos);
    // The same client and the same server must still serve an ordinary quote request after the
    // three refusals.
    auto after = client.Get("/d/quotes.csv?s=USDEUR=X");
    ASSERT_TRUE(after);
    EXPECT_EQ(after->status, 200);
}

// The head checks refuse what hides or smuggles bytes, and nothing that
// plain clients send: each of these forms is still served.
TEST_F(ServiceOverLoopback, LenientFormsOfAGoodHeadAreServed)
{
    const std::string target = "/d/quotes.csv?s=USDEUR=X";
    const std::pair<const char*, std::string> cases[] = {
        {"lone LF line ends", "GET " + target + " HTTP/1.1\nHost: x\nConnection: close\n\n"},
        {"an empty line before the request", "\r\nGET " + target + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"},
        {"no space, spaces and tabs before values",
         "GET " + target + " HTTP/1.1\r\nHost:x\r\nA: \t 1\r\nB:\r\nConnection:   close\r\n\r\n"},
        {"bytes above 127 in a value",
         "GET " + target + " HTTP/1.1\r\nHost: x\r\nA: caf\xc3\xa9\r\nConnection: close\r\n\r\n"},
        {"HTTP/1.0 without Host", "GET " + target + " HTTP/1.0\r\n\r\n"},
        {"Content-Length 0",
         "GET " + target + " HTTP/1.1\r\nHost: x\r\nContent-Length: 00\r\nConnection: close\r\n\r\n"},
        {"a 15 KB value",
         "GET " + target + " HTTP/1.1\r\nHost: x\r\nA: " + std::string(15000, 'a') + "\r\nConnection: close\r\n\r\n"},
    };
    // Every form must get a 200 status and a EUR quote whose value starts with "0.", which shows
    // the head was parsed right through to the target.
    for (const auto& [label, request] : cases) {
        std::string reply = RawExchange(loopback.port, request);
        EXPECT_EQ(reply.substr(0, 12), "HTTP/1.1 200") << label;
        EXPECT_NE(BodyOf(reply).find("\"USDEUR=X\",0."), std::string::npos) << label;
    }
}

// A head of exactly size bytes, request line and empty line included.
std::string HeadOfSize(std::size_t size)
{
    // The fixed part is 70 bytes and the end is 4, so HeadOfSize(16384) pads with 16310 'a's; size
    // must be at least 74 or the unsigned subtraction wraps.
    const std::string start = "GET /d/quotes.csv?s=USDEUR=X HTTP/1.1\r\nHost: x\r\nConnection: close\r\nA: ";
    const std::string end = "\r\n\r\n";
    return start + std::string(size - start.size() - end.size(), 'a') + end;
}

// A request line of exactly size bytes, its CR LF included (a long path, no
// query), and a short head after it.
std::string LineOfSize(std::size_t size)
{
    // The start is 5 bytes and the end is 11, so LineOfSize(16385) puts 16369 'p's after the slash
    // and gives a request line of exactly 16385 bytes, followed by a short head.
    const std::string start = "GET /", end = " HTTP/1.1\r\n";
    return start + std::string(size - start.size() - end.size(), 'p') + end + "Host: x\r\nConnection: close\r\n\r\n";
}

// The limit counts the whole head as received, the request line included; a
// request line over it alone is a target too long.
TEST_F(ServiceOverLoopback, TheHeadMayTakeSixteenKibAndNotAByteMore)
{
    // Exactly 16 KiB is served, one byte more gets 431, and a request line that alone goes over
    // the limit gets 414 instead of 431.
    const std::pair<std::string, const char*> cases[] = {
        {HeadOfSize(16 * 1024), "HTTP/1.1 200"},
        {HeadOfSize(16 * 1024 + 1), "HTTP/1.1 431"},
        {LineOfSize(16 * 1024 + 1), "HTTP/1.1 414"},
    };
    for (const auto& [head, status] : cases) {
        std::string reply = RawExchange(loopback.port, head);
        EXPECT_EQ(reply.substr(0, 12), status) << head.size();
    }
}

TEST(ServiceServer, ASecondServiceCannotShareThePort)
{
    LoopbackServer loopback;
    // The first server holds the port, so the second server's bind on that same port must fail
    // with -1.
    ASSERT_TRUE(StartLoopbackServer(loopback, MakeSet({{"USD", 1}})));
    // The second server gets its own store holding one installed snapshot, so only the port
    // differs from a server that could start.
    RateStore store;
    InstallRates(store, MakeSnapshot(MakeSet({{"USD", 1}})));
    std::unique_ptr<ServiceServer> second = CreateServiceServer(store, ServerLimits{}, nullptr);
    EXPECT_EQ(BindServiceServer(*second, "127.0.0.1", loopback.port), -1);
    StopLoopbackServer(loopback);
}

// Every reply must come whole from one set: set A quotes every currency at 1
// on 1/1/2020, set B at 2 on 2/2/2021, and B lists one currency more.
TEST(ServiceSwap, RequestsNeverSeeHalfOfTwoSets)
{
    // Every code except USD gets 1.5 in set A and 2.5 in set B, so a stray 1.5 or 2.5 in a reply
    // gives away which set it came from.
    std::vector<std::pair<std::string, double>> codesA, codesB;
    for (const char* code : {"AUD", "CAD", "CHF", "EUR", "GBP", "JPY", "USD"}) {
        codesA.push_back({code, std::string(code) == "USD" ? 1 : 1.5});
        codesB.push_back({code, std::string(code) == "USD" ? 1 : 2.5});
    }
    codesB.push_back({"ZAR", 2.5});
    RateSet a = MakeSet(codesA, "1/1/2020"), b = MakeSet(codesB, "2/2/2021");
    // Both snapshots are built once beforehand, so the swapper only installs ready-made ones and
    // swaps as fast as it can.
    auto snapshotA = MakeSnapshot(a), snapshotB = MakeSnapshot(b);
    LoopbackServer loopback;
    ASSERT_TRUE(StartLoopbackServer(loopback, a));

    std::atomic<bool> done{false};
    // The swapper alternates between the two snapshots, starting with B because i is 0, until done
    // is set.
    std::thread swapper([&] {
        for (int i = 0; !done; ++i)
            InstallRates(loopback.store, i % 2 ? snapshotA : snapshotB);
    });
    std::atomic<long> mixed{0}, failed{0}, fromA{0}, fromB{0};
    std::vector<std::thread> clients;
    // Odd-numbered clients ask for quotes and even-numbered ones ask for the page, 300 times each
    // on one keep-alive connection, so swaps fall between requests on the same connection.
    for (int c = 0; c < 6; ++c) {
        clients.emplace_back([&, c] {
            httplib::Client client("127.0.0.1", loopback.port);
            client.set_keep_alive(true);
            for (int i = 0; i < 300; ++i) {
                if (c % 2) {
                    auto res =
                        client.Get("/d/quotes.csv?s=USDAUD=X,USDCAD=X,USDCHF=X,USDEUR=X,USDGBP=X,USDJPY=X,USDZAR=X");
                    if (!res || res->status != 200) {
                        ++failed;
                        continue;
                    }
                    bool isA = res->body.find("1/1/2020") != std::string::npos;
                    bool isB = res->body.find("2/2/2021") != std::string::npos;
                    // A whole A reply has only A's date, no 2.5 anywhere, and ZAR reported as
                    // unknown (0.00 and "N/A"), because set A does not list ZAR.
                    bool wholeA = isA && !isB && res->body.find("2.5") == std::string::npos &&
                        res->body.find("\"USDZAR=X\",0.00,\"N/A\"") != std::string::npos;
                    bool wholeB = isB && !isA && res->body.find("1.5") == std::string::npos;
                    if (!wholeA && !wholeB)
                        ++mixed;
                    (isA ? fromA : fromB)++;
                } else {
                    auto res = client.Get("/currency?u");
                    if (!res || res->status != 200) {
                        ++failed;
                        continue;
                    }
                    // A page reply must equal, byte for byte, the page prebuilt in one of the two
                    // snapshots.
                    if (res->body != snapshotA->page && res->body != snapshotB->page)
                        ++mixed;
                }
            }
        });
    }
    for (std::thread& t : clients)
        t.join();
    // done is set only after every client has joined, so swapping goes on through all 1800
    // requests.
    done = true;
    swapper.join();
    StopLoopbackServer(loopback);
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(mixed, 0);
    // The test only requires that some quote replies were sorted; it does not require that both
    // sets were seen.
    EXPECT_GT(fromA + fromB, 0);
}

// Clients that drip their request a byte at a time are cut off at the
// request deadline, and meanwhile a third client is answered.
TEST(ServiceBounds, SlowClientsCannotHoldTheWorkers)
{
    ServerLimits limits;
    // A byte every 300 ms stays within the 400 ms I/O timeout, so only the 1000 ms request
    // deadline can end the slow clients.
    limits.ioTimeoutMs = 400;
    limits.requestDeadlineMs = 1000;
    LoopbackServer loopback;
    ASSERT_TRUE(StartLoopbackServer(loopback, MakeSet({{"EUR", 0.9}, {"USD", 1}}), limits));

    std::atomic<int> cutOff{0};
    std::vector<std::thread> slow;
    for (int s = 0; s < 2; ++s) {
        // Each slow client repeats the request's opening bytes one at a time; because that head
        // never ends, the request is never complete.
        slow.emplace_back([&] {
            int fd = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in addr{};
            addr.sin_family = AF_INET;
            addr.sin_port = htons(uint16_t(loopback.port));
            addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
                return;
            const std::string request = "GET /currency?u HTTP/1.1\r\nHost: slow\r\nX-Padding: ";
            for (int i = 0; i < 60; ++i) {  // up to 18 s if never cut off
                // MSG_NOSIGNAL makes a send on a connection the server has closed return an error
                // instead of raising SIGPIPE, and that failure is counted as being cut off.
                if (::send(fd, request.data() + (i % request.size()), 1, MSG_NOSIGNAL) != 1) {
                    ++cutOff;
                    break;
                }
                std::this_thread::sleep_for(300ms);
            }
            ::close(fd);
        });
    }
    std::this_thread::sleep_for(200ms);  // both slow clients now hold a worker
    httplib::Client client("127.0.0.1", loopback.port);
    // The 10 s read timeout is far above the 1 s deadline, so the answer may wait for a worker
    // without failing.
    client.set_read_timeout(10);
    auto res = client.Get("/d/quotes.csv?s=USDEUR=X");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    for (std::thread& t : slow)
        t.join();
    // Both slow clients must have been cut off before their 60 bytes ran out.
    EXPECT_EQ(cutOff, 2);
    StopLoopbackServer(loopback);
}

// Eight keep-alive clients at once are each answered in full (the load
// benchmark times many more).
TEST(ServiceLoad, QuoteRequestsOverEightConnectionsAreAllAnswered)
{
    LoopbackServer loopback;
    ASSERT_TRUE(StartLoopbackServer(loopback, OxrSeedSet()));
    // The test expects exactly 400 requests to be counted, with no errors, across the 8
    // connections.
    LoadResult r =
        RunQuoteLoad(loopback.port, 8, 400, "/d/quotes.csv?s=USDEUR=X,USDJPY=X,USDGBP=X&f=sl1d1t1ba&e=.csv", 3);
    StopLoopbackServer(loopback);
    EXPECT_EQ(r.requests, 400);
    EXPECT_EQ(r.errors, 0);
}

// The program as the end-to-end tests run it.
TEST(ServiceProgram, OfflineSeedServes169CurrenciesAndStopsOnSigterm)
{
    // StartServiceProgram removes this folder and makes it anew, so files left by an earlier run
    // cannot affect this one.
    const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "kelvix-service-program";
    const std::string seeds = std::string(KELVIX_SOURCE_DIR) + "/service/seeds/";
    ServiceProgram program;
    // With port 0 the program picks its own port and names it in its first output line; when the
    // start fails, the program's log is printed with the failure.
    ASSERT_TRUE(
        StartServiceProgram(program, KELVIX_SERVICE_PROGRAM, dir,
                            {"--offline", "--listen", "127.0.0.1:0", "--data-dir", (dir / "data").string(), "--seed",
                             seeds + "oxr-latest-2025-06-25.json", "--names", seeds + "oxr-currencies-2016-03.json"}))
        << ServiceProgramLog(program);

    httplib::Client client("127.0.0.1", program.port);
    auto page = client.Get("/currency?u");
    ASSERT_TRUE(page);
    std::vector<ExtractedOption> options;
    std::size_t regionStart;
    ASSERT_TRUE(ExtractOptionsWithKelvix(page->body, options, regionStart));
    EXPECT_EQ(options.size(), 169u);
    // The data folder must hold rates.json once the program has started from the offline seed.
    EXPECT_TRUE(std::filesystem::exists(dir / "data" / "rates.json"));

    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(StopServiceProgram(program), 0);                // ended by SIGTERM itself, with status 0
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);  // prompt, not a timing figure
    // The folder is removed only when the checks before it did not end the test.
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace kelvix::service::test
