// The download's Win32 edge under Wine, against the loopback test server
// (tests/support/test_server.py, WinINet's proxy through http_proxy) and,
// when it is running behind that server, the rate service.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "ratedata/download/rate_update_win32.h"
#include "ratedata/download/service_address.h"
#include "ratedata/download/wininet_win32.h"
#include "ratedata/files/rate_files_win32.h"
#include "tests/support/test_support_win32.h"

namespace {

const std::string SERVICE = KELVIX_SERVICE_ADDRESS;
// Short time-outs so that the silent-server case ends in seconds.
constexpr InternetTimeouts TEST_TIMEOUTS = {2000, 2000, 2000};

using support::ReadFileBytes;
using support::TestServerControl;

void SetScenario(const std::string& query)
{
    ASSERT_EQ(TestServerControl("/test/scenario?" + query), "ok");
}

bool IsSet(const char* variable)
{
    const char* value = std::getenv(variable);
    return value && *value;
}

bool Exists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// An empty data folder of its own for each test.
class DataFolder : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder_.Made()); }
    std::string File(const char* name) const { return folder_.File(name); }
    uint32_t Update() const { return UpdateRatesInFolder(folder_.Path().c_str(), TEST_TIMEOUTS); }
    bool PairLoads() const { return CheckRateFiles(folder_.Path().c_str(), "currency.dat", "rate.dat") != 0; }
    bool NoNewFilesLeft() const { return !Exists(File(NEW_CURRENCY_FILE_NAME)) && !Exists(File(NEW_RATE_FILE_NAME)); }

    support::TempFolder folder_{"kelvix-download"};
};

// --- HttpFetch -------------------------------------------------------------

TEST(HttpFetch, BodiesAgainstCapacity)
{
    struct Case {
        const char* what;
        const char* query;  // /test/body?...
        uint32_t capacity;
        uint32_t size;  // received bytes expected
    };
    const Case cases[] = {
        {"exactly capacity - 1", "len=100", 101, 100},
        {"longer than the buffer: cut", "len=5000", 101, 100},
        {"empty body", "len=0", 64, 0},
        {"error status: its body is the data", "len=37&status=404", 64, 37},
        {"server error status", "len=12&status=500", 64, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<char> buffer(c.capacity + 16, '#');
        uint32_t size = c.capacity;
        ASSERT_TRUE(HttpFetch((SERVICE + "/test/body?" + c.query).c_str(), buffer.data(), &size, USER_AGENT));
        ASSERT_EQ(size, c.size);
        EXPECT_EQ(buffer[size], '\0');
        for (uint32_t i = 0; i < size; ++i) {
            ASSERT_EQ(buffer[i], char('a' + i % 26)) << "byte " << i;
        }
        EXPECT_EQ(std::string(buffer.begin() + c.capacity, buffer.end()), std::string(16, '#'))
            << "wrote beyond the buffer";
    }
}

// The fetch that reports the status (the rate history's) receives the same
// bodies and tells each answer's status apart.
TEST(HttpFetch, StatusReportedWithTheBody)
{
    for (uint32_t status : {200u, 404u, 500u}) {
        char buffer[64];
        uint32_t size = sizeof buffer;
        uint32_t answered = 0;
        FetchFailure failure = FetchFailure::UNREACHABLE;
        const std::string url = SERVICE + "/test/body?len=20&status=" + std::to_string(status);
        ASSERT_TRUE(HttpFetchWithStatus(url.c_str(), buffer, &size, USER_AGENT, INTERNET_TIMEOUTS, &answered, &failure))
            << status;
        EXPECT_EQ(answered, status);
        EXPECT_EQ(failure, FetchFailure::NONE);
        EXPECT_EQ(std::string(buffer, size), "abcdefghijklmnopqrst");
    }
}

// A server that drips its answer, each byte within the receive time-out, is
// cut off once the request's deadline has passed.
TEST(HttpFetch, EndsAfterTheRequestDeadline)
{
    struct Case {
        const char* what;
        const char* path;
        bool fetched;
    };
    const Case cases[] = {
        {"one byte every 0.5 s for 100 s", "/test/drip?every=500&bytes=200", false},
        {"a slow answer that ends in time", "/test/drip?every=100&bytes=10", true},
    };
    const InternetTimeouts timeouts = {2000, 2000, 2000, 3000};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        char buffer[512];
        uint32_t size = sizeof buffer;
        const DWORD start = GetTickCount();
        EXPECT_EQ(HttpFetchWithTimeouts((SERVICE + c.path).c_str(), buffer, &size, USER_AGENT, timeouts) != 0,
                  c.fetched);
        const DWORD spent = GetTickCount() - start;
        if (c.fetched) {
            EXPECT_EQ(std::string(buffer, size), "abcdefghij");
        } else {
            EXPECT_GE(spent + 100, timeouts.deadlineMs) << "ended before its deadline";
            EXPECT_LE(spent, timeouts.deadlineMs + 1000) << "went on past its deadline";
        }
    }
}

// A server that accepts and says nothing, or not all of it by the deadline,
// did not answer; told apart from one that cannot be reached (the run whose
// proxy port is closed), within the deadline.
TEST(HttpFetch, NoAnswerToldApartFromNoConnection)
{
    const InternetTimeouts timeouts = {2000, 2000, 2000, 3000};
    const struct {
        const char* what;
        const char* scenario;  // for the one request
        const char* path;
    } cases[] = {
        {"accepts and stays silent", "name=canned&fault=silent&at=0", "/d/quotes.csv?s=USDEUR=X"},
        {"drips past the deadline", "name=canned", "/test/drip?every=500&bytes=200"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetScenario(c.scenario);
        char buffer[512];
        uint32_t size = sizeof buffer;
        uint32_t status = 0;
        FetchFailure failure = FetchFailure::NONE;
        const DWORD start = GetTickCount();
        EXPECT_FALSE(
            HttpFetchWithStatus((SERVICE + c.path).c_str(), buffer, &size, USER_AGENT, timeouts, &status, &failure));
        EXPECT_EQ(failure, FetchFailure::NO_ANSWER);
        EXPECT_LE(GetTickCount() - start, timeouts.deadlineMs + 1000) << "went on past its deadline";
    }
    SetScenario("name=canned");
}

// WinINet is loaded when the first fetch needs it; a library that is missing
// or lacks one of the functions gives none (the fetch then fails).
TEST(WinInet, LoadedOnlyWhenWholeAndFound)
{
    InternetFunctions functions;
    EXPECT_FALSE(LoadInternetFunctions("no-such-library.dll", &functions));
    EXPECT_FALSE(LoadInternetFunctions("kernel32.dll", &functions));
    EXPECT_EQ(functions.ReadFile, nullptr);
    EXPECT_TRUE(LoadInternetFunctions("wininet.dll", &functions));
    EXPECT_NE(WinInet(), nullptr);
}

// --- UpdateRates against canned data and faults ----------------------------

TEST_F(DataFolder, CannedUpdateWritesALoadablePair)
{
    SetScenario("name=canned&count=130");
    ASSERT_TRUE(Update());
    EXPECT_TRUE(PairLoads());
    EXPECT_TRUE(NoNewFilesLeft());
    const std::vector<std::string> log = support::TestServerLog();
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0], "/currency?u");
    for (size_t i = 1; i < 4; ++i) {
        EXPECT_EQ(log[i].rfind("/d/quotes.csv?s=USD", 0), 0u) << log[i];
    }
    // Every request carries the agent and accepts any type, and no other
    // header of its own.
    std::string agents;
    for (int i = 0; i < 4; ++i) {
        agents += "Accept: */*\nUser-Agent: Java1.3.1\n\n";
    }
    EXPECT_EQ(TestServerControl("/test/headers"), agents);
    const std::string currency = ReadFileBytes(File("currency.dat"));
    ASSERT_GE(currency.size(), 12u);
    EXPECT_EQ(currency.substr(0, 12), std::string("\x82\0\0\0USD\0AAA\0", 12));
}

// Each fault leaves the former pair byte for byte and loadable, and no new
// files behind.
TEST_F(DataFolder, FaultsKeepTheFormerPair)
{
    struct Fault {
        const char* what;
        const char* scenario;
        size_t requests;  // product requests the server saw
    };
    const Fault faults[] = {
        {"page without the form marker", "fault=nomarker&at=0", 1},
        {"page without any option value (count 0)", "fault=nooptions&at=0", 1},
        {"second of three quote requests refused", "fault=refuse&at=2", 2},
        {"error page instead of quotes", "fault=error&at=2", 4},
        {"connection reset instead of quotes", "fault=reset&at=3", 4},
        {"quotes cut short", "fault=short&at=1", 4},
        {"server accepts and stays silent", "fault=silent&at=2", 3},
        {"no quote for any currency", "fault=notavailable", 4},
        {"quote lines in another order than asked", "fault=reorder&at=2", 4},
    };
    SetScenario("name=canned&count=130");
    ASSERT_TRUE(Update());
    const std::string currency = ReadFileBytes(File("currency.dat"));
    const std::string rates = ReadFileBytes(File("rate.dat"));

    for (const Fault& f : faults) {
        SCOPED_TRACE(f.what);
        SetScenario(std::string("name=canned&count=131&") + f.scenario);
        EXPECT_FALSE(Update());
        EXPECT_EQ(ReadFileBytes(File("currency.dat")), currency);
        EXPECT_EQ(ReadFileBytes(File("rate.dat")), rates);
        EXPECT_TRUE(PairLoads());
        EXPECT_TRUE(NoNewFilesLeft());
        EXPECT_EQ(support::TestServerLog().size(), f.requests);
    }
}

// The list comes first in a page larger than the work area: the page is cut,
// but the list is whole and the bytes after it make room for the entries.
TEST_F(DataFolder, LargePageWithItsListFirstUpdates)
{
    SetScenario("name=canned&count=169&fault=bigtail&at=0");
    ASSERT_TRUE(Update());
    EXPECT_TRUE(PairLoads());
    EXPECT_EQ(support::TestServerLog().size(), 4u);
}

TEST_F(DataFolder, FirstUpdateFailingLeavesNoFiles)
{
    SetScenario("name=canned&count=130&fault=error&at=1");
    EXPECT_FALSE(Update());
    EXPECT_FALSE(Exists(File("currency.dat")));
    EXPECT_FALSE(Exists(File("rate.dat")));
    EXPECT_TRUE(NoNewFilesLeft());
}

TEST(UpdateRates, RefusesWithoutADataFolder)
{
    // The start-up load has not made the data folder in this process.
    SetScenario("name=canned&count=3");
    EXPECT_FALSE(UpdateRates());
    EXPECT_TRUE(support::TestServerLog().empty());
}

// --- The whole update from the rate service --------------------------------

struct PageOption {
    std::string code, name;
};

// The page's options as a plain reader sees them: value and text of every
// entry from the converter form's first option to the end of its list.
std::vector<PageOption> OptionsOf(const std::string& page)
{
    std::vector<PageOption> options;
    const size_t form = page.find("<form action=\"/currency/convert\">");
    const size_t end = page.find("</select>", form);
    const size_t first = page.find("<option ", form);
    const std::string region = page.substr(first, end + 10 - first);
    const std::regex option(" value=\"([^\"]*)\"[^>]*>([^<]*)<");
    for (auto it = std::sregex_iterator(region.begin(), region.end(), option); it != std::sregex_iterator(); ++it) {
        options.push_back({(*it)[1], (*it)[2]});
    }
    return options;
}

TEST_F(DataFolder, WholeUpdateFromTheRateService)
{
    if (!IsSet("KELVIX_TEST_SERVICE")) {
        GTEST_SKIP() << "rate service not running behind the test server";
    }
    SetScenario("name=service");
    static char page[262144];
    uint32_t size = sizeof page;
    ASSERT_TRUE(HttpFetch(CURRENCY_PAGE_URL, page, &size, USER_AGENT));
    const std::vector<PageOption> options = OptionsOf(std::string(page, size));
    ASSERT_EQ(options.size(), 169u);

    std::string expectedCurrency(4, '\0');
    expectedCurrency[0] = char(options.size());
    std::vector<std::string> expectedUrls;
    for (size_t i = 0; i < options.size(); ++i) {
        ASSERT_EQ(options[i].code.size(), 3u);
        expectedCurrency += options[i].code + '\0';
        if (i % 64 == 0) {
            expectedUrls.push_back("/d/quotes.csv?s=");
        } else {
            expectedUrls.back() += ",";
        }
        expectedUrls.back() += "USD" + options[i].code + "=X";
    }
    for (const PageOption& option : options) {
        expectedCurrency += option.name + '\0';
    }
    for (std::string& url : expectedUrls) {
        url += "&f=sl1d1t1ba&e=.csv";
    }
    ASSERT_EQ(expectedUrls.size(), 3u);

    SetScenario("name=service");
    ASSERT_TRUE(Update());
    std::vector<std::string> log = support::TestServerLog();
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0], "/currency?u");
    EXPECT_EQ(std::vector<std::string>(log.begin() + 1, log.end()), expectedUrls);

    std::string expectedRates;
    for (const std::string& url : expectedUrls) {
        static char body[262144];
        uint32_t length = sizeof body;
        ASSERT_TRUE(HttpFetch((SERVICE + url).c_str(), body, &length, USER_AGENT));
        expectedRates.append(body, length);
    }
    EXPECT_EQ(ReadFileBytes(File("currency.dat")), expectedCurrency);
    EXPECT_EQ(ReadFileBytes(File("rate.dat")), expectedRates);
    EXPECT_TRUE(PairLoads());
    EXPECT_TRUE(NoNewFilesLeft());
}

// --- Run with the proxy pointing at a closed port --------------------------

TEST_F(DataFolder, UnreachableFetchFailsAndUpdateKeepsNothingNew)
{
    if (!IsSet("KELVIX_TEST_UNREACHABLE")) {
        GTEST_SKIP() << "only in the run whose proxy port is closed";
    }
    char buffer[64];
    std::memset(buffer, '#', sizeof buffer);
    uint32_t size = sizeof buffer;
    EXPECT_FALSE(HttpFetch(CURRENCY_PAGE_URL, buffer, &size, USER_AGENT));
    EXPECT_EQ(size, sizeof buffer);
    uint32_t status = 12345;
    FetchFailure failure = FetchFailure::NONE;
    EXPECT_FALSE(
        HttpFetchWithStatus(CURRENCY_PAGE_URL, buffer, &size, USER_AGENT, INTERNET_TIMEOUTS, &status, &failure));
    EXPECT_EQ(status, 12345u);
    EXPECT_EQ(failure, FetchFailure::UNREACHABLE);
    EXPECT_EQ(size, sizeof buffer);
    EXPECT_FALSE(Update());
    EXPECT_TRUE(NoNewFilesLeft());
    EXPECT_FALSE(Exists(File("currency.dat")));
}

}  // namespace
