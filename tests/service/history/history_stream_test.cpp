// The whole history in bounded memory: history files of the bank's real
// shape (6,700 days of its 41 currencies, newest first) and one near the
// 64 MiB limit, generated, imported by the program with --import-history
// and filled by a running service, each measured against the program at
// rest; and a stop signal in the middle of an import.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "service/history/history_store.h"
#include "service/rates/quote_dates.h"
#include "tests/service/feed_server.h"
#include "tests/service/fixtures.h"
#include "tests/service/service_program.h"

namespace kelvix::service::test {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Every currency the bank's reference rates have quoted since 1999.
const std::vector<std::string> BANK_CODES = {
    "USD", "JPY", "BGN", "CYP", "CZK", "DKK", "EEK", "GBP", "HUF", "LTL", "LVL", "MTL", "PLN", "ROL",
    "RON", "SEK", "SIT", "SKK", "CHF", "ISK", "NOK", "HRK", "RUB", "TRL", "TRY", "AUD", "BRL", "CAD",
    "CNY", "HKD", "IDR", "ILS", "INR", "KRW", "MXN", "MYR", "NZD", "PHP", "SGD", "THB", "ZAR"};

fs::path Folder(const char* name)
{
    fs::path dir = fs::path(::testing::TempDir()) / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// A history file of `days` business days from first, newest first, each
// quoting every code at a level that moves a little from day to day.
void WriteHistory(std::ostream& out, int days, const std::vector<std::string>& codes, const char* first)
{
    std::vector<std::int32_t> business;
    for (std::int32_t day = DayOfIso(first); int(business.size()) < days; ++day)
        if ((day + 3) % 7 < 5)  // 1970-01-01 was a Thursday
            business.push_back(day);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gesmes:Envelope "
           "xmlns:gesmes=\"http://www.gesmes.org/xml/2002-08-01\" "
           "xmlns=\"http://www.ecb.int/vocabulary/2002-08-01/eurofxref\">"
           "<gesmes:subject>Reference rates</gesmes:subject><Cube>";
    char line[96];
    std::string iso;
    for (auto day = business.rbegin(); day != business.rend(); ++day) {
        iso.clear();
        AppendIsoDay(*day, iso);
        out << "<Cube time=\"" << iso << "\">";
        for (std::size_t c = 0; c < codes.size(); ++c) {
            double rate = (1.0 + double(c) * 3.7) * (1.0 + 0.05 * double((*day * 7 + int(c)) % 13) / 13.0);
            std::snprintf(line, sizeof line, "<Cube currency=\"%s\" rate=\"%.6g\"/>", codes[c].c_str(), rate);
            out << line;
        }
        out << "</Cube>";
    }
    out << "</Cube></gesmes:Envelope>\n";
}

std::string HistoryFile(int days, const std::vector<std::string>& codes, const char* first = "1999-01-04")
{
    std::ostringstream out;
    WriteHistory(out, days, codes, first);
    return out.str();
}

// The same written to file by a child process: a child's maximum resident
// size counts its parent's at the fork, so the measuring process never
// holds a large file itself.
void WriteHistoryFile(const fs::path& file, int days, const std::vector<std::string>& codes,
                      const char* first = "1999-01-04")
{
    pid_t pid = ::fork();
    if (pid == 0) {
        std::ofstream out(file);
        WriteHistory(out, days, codes, first);
        out.close();
        ::_exit(out ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << file;
}

// Under AddressSanitizer freed blocks wait in a quarantine of 256 MB that
// would count as the program's memory; a small one, returned to the system,
// leaves what the program itself holds.
std::string SanitizerOptions()
{
    const char* inherited = std::getenv("ASAN_OPTIONS");
    return std::string("ASAN_OPTIONS=") + (inherited ? inherited : "") +
        ":quarantine_size_mb=8:allocator_release_to_os_interval_ms=100";
}

struct ImportRun {
    int status = -1;
    long maxRssKib = 0;
    double seconds = 0;
    std::string log;
};

std::string ReadText(const fs::path& file)
{
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The program with --import-history; with stopAt, SIGTERM once its log holds
// that text, and seconds counts from the signal to its end.
ImportRun Import(const fs::path& file, const fs::path& data, const char* stopAt = nullptr)
{
    fs::path log = data.string() + ".log";
    std::string dir = data.string(), path = file.string(), asan = SanitizerOptions();
    const char* arguments[] = {KELVIX_SERVICE_PROGRAM, "--data-dir", dir.c_str(),
                               "--import-history",     path.c_str(), nullptr};
    const char* environment[] = {asan.c_str(), nullptr};
    auto start = Clock::now();
    pid_t pid = ::fork();
    if (pid == 0) {
        std::FILE* out = std::fopen(log.c_str(), "w");
        if (out)
            ::dup2(::fileno(out), 2);
        ::execve(KELVIX_SERVICE_PROGRAM, const_cast<char* const*>(arguments), const_cast<char* const*>(environment));
        ::_exit(127);
    }
    ImportRun run;
    int status = 0;
    rusage usage{};
    if (stopAt) {
        for (int i = 0; i < 3000 && ReadText(log).find(stopAt) == std::string::npos; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ::kill(pid, SIGTERM);
        start = Clock::now();
    }
    ::wait4(pid, &status, 0, &usage);
    run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.maxRssKib = usage.ru_maxrss;
    run.log = ReadText(log);
    return run;
}

long StatusKib(pid_t pid, const char* field)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::stol(line.substr(std::strlen(field)));
    return -1;
}

long StoredDays(const fs::path& data)
{
    HistoryStore store;
    std::vector<std::string> notes;
    return OpenHistoryStore(store, data.string(), notes) ? HistoryDayCount(store) : -1;
}

// How much a history's import and fill may add to the program at rest.
constexpr long LIMIT_KIB = 32 * 1024;
// Under AddressSanitizer the program's memory is mostly the sanitizer's own
// (shadow, quarantine) and a child's peak counts this test's: the bounds are
// measured in the plain build only.
#ifdef __SANITIZE_ADDRESS__
constexpr bool MEASURED = false;
#else
constexpr bool MEASURED = true;
#endif

TEST(HistoryStream, TheWholeHistoryImportsAndFillsWithinItsMemory)
{
    fs::path dir = Folder("kelvix-history-stream");
    fs::path whole = dir / "eurofxref-hist.xml", oneDay = dir / "one-day.xml";
    WriteHistoryFile(whole, 6700, BANK_CODES);
    WriteHistoryFile(oneDay, 1, BANK_CODES);

    // The program importing one day is the measure of it at rest.
    ImportRun rest = Import(oneDay, dir / "rest");
    ASSERT_EQ(rest.status, 0) << rest.log;
    // The held files the import tests read, each within the same bound.
    for (const char* held : {"tests/fixtures/ecb/ecb-hist-90d-2014-05-06.xml"}) {
        ImportRun heldRun = Import(fs::path(KELVIX_SOURCE_DIR) / held, dir / "held");
        ASSERT_EQ(heldRun.status, 0) << held << ": " << heldRun.log;
        EXPECT_NE(heldRun.log.find("imported 61 days"), std::string::npos) << heldRun.log;
        std::printf("history stream: --import-history of %s: peak %ld KiB, %ld KiB above one day's import\n", held,
                    heldRun.maxRssKib, heldRun.maxRssKib - rest.maxRssKib);
        if (MEASURED) {
            EXPECT_LT(heldRun.maxRssKib - rest.maxRssKib, LIMIT_KIB) << held;
        }
    }
    ImportRun run = Import(whole, dir / "whole");
    ASSERT_EQ(run.status, 0) << run.log;
    EXPECT_NE(run.log.find("imported 6700 days"), std::string::npos) << run.log;
    EXPECT_EQ(StoredDays(dir / "whole"), 6700);
    std::printf("history stream: --import-history of %ju bytes (6700 days x 41): %.2f s, peak %ld KiB, "
                "%ld KiB above one day's import (%ld KiB)\n",
                std::uintmax_t(fs::file_size(whole)), run.seconds, run.maxRssKib, run.maxRssKib - rest.maxRssKib,
                rest.maxRssKib);
    if (MEASURED) {
        EXPECT_LT(run.maxRssKib - rest.maxRssKib, LIMIT_KIB);
    }

    // A running service fills its young history from the same file, fetched
    // after it is at rest.
    FeedServer feed;
    feed.Set("/daily.xml", {200, HistoryFile(1, BANK_CODES), "", 0});
    feed.Set("/eurofxref-hist.xml", {200, ReadText(whole), "", 1500});
    fs::path config = dir / "fill.json";
    std::ofstream(config) << R"({"providers": [{"name": "ecb", "url": ")" << feed.Url("/daily.xml")
                          << R"(", "full_history_url": ")" << feed.Url("/eurofxref-hist.xml") << R"("}]})";
    ServiceProgram service;
    ASSERT_TRUE(StartServiceProgram(
        service, KELVIX_SERVICE_PROGRAM, dir / "fill",
        {"--listen", "127.0.0.1:0", "--data-dir", (dir / "fill" / "data").string(), "--config", config.string()}, 0,
        {SanitizerOptions()}));
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    long idle = StatusKib(service.pid, "VmRSS:");
    for (int i = 0; i < 600 && ServiceProgramLog(service).find("history: filled") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    long peak = StatusKib(service.pid, "VmHWM:");
    EXPECT_NE(ServiceProgramLog(service).find("history: filled 6700 days from the whole history file"),
              std::string::npos)
        << ServiceProgramLog(service);
    std::printf("history stream: the service's fill: at rest %ld KiB, peak %ld KiB, %ld KiB above\n", idle, peak,
                peak - idle);
    if (MEASURED) {
        EXPECT_LT(peak - idle, LIMIT_KIB);
    }
}

// A file near the 64 MiB limit: 170 currencies a day for 40 years.
TEST(HistoryStream, AFileNearTheLimitStaysUnderItsSize)
{
    if (!MEASURED)
        GTEST_SKIP() << "memory is measured without the sanitizer";
    fs::path dir = Folder("kelvix-history-stream-big");
    nlohmann::json rates = nlohmann::json::parse(SourceFile("service/seeds/oxr-latest-2025-06-25.json"))["rates"];
    std::vector<std::string> codes = {"USD"};
    for (const auto& [code, rate] : rates.items())
        if (code != "USD" && code != "EUR")
            codes.push_back(code);
    fs::path big = dir / "big.xml", oneDay = dir / "one-day.xml";
    WriteHistoryFile(big, 10500, codes, "1985-01-01");
    ASSERT_LT(fs::file_size(big), std::uintmax_t(64) << 20);
    ASSERT_GT(fs::file_size(big), std::uintmax_t(60) << 20);
    WriteHistoryFile(oneDay, 1, codes);
    ImportRun rest = Import(oneDay, dir / "rest");
    ImportRun run = Import(big, dir / "big");
    ASSERT_EQ(run.status, 0) << run.log;
    std::printf("history stream: --import-history of %ju bytes (10500 days x %zu): %.2f s, %ld KiB above one day's\n",
                std::uintmax_t(fs::file_size(big)), codes.size(), run.seconds, run.maxRssKib - rest.maxRssKib);
    EXPECT_LT(run.maxRssKib - rest.maxRssKib, 64 * 1024);
}

// SIGTERM while an import writes: the program ends within 2 s and the store
// holds nothing of the file (its one transaction rolled back).
TEST(HistoryStream, AStopSignalEndsAnImportWithNothingWritten)
{
    fs::path dir = Folder("kelvix-history-stream-stop");
    fs::path whole = dir / "eurofxref-hist.xml";
    WriteHistoryFile(whole, 6700, BANK_CODES);
    ImportRun run = Import(whole, dir / "data", "writing");
    EXPECT_EQ(run.status, 1) << run.log;
    EXPECT_LT(run.seconds, 2.0);
    EXPECT_NE(run.log.find("stopping the import on SIGTERM"), std::string::npos) << run.log;
    EXPECT_NE(run.log.find("stopped; nothing written"), std::string::npos) << run.log;
    EXPECT_EQ(StoredDays(dir / "data"), 0);
}

}  // namespace
}  // namespace kelvix::service::test
