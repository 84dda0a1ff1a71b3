// The data folder against planted links, FIFOs and stale files, the folder
// lock (in process and with the real program started twice), saves that are
// skipped when nothing changed, and the program's log of loads, saves and
// refreshes.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <future>
#include <vector>
#include <thread>

#include "service/rates/data_folder.h"
#include "service/providers/ecb_feed.h"
#include "service/rates/rate_store.h"
#include "service/rates/seed_json.h"
#include "tests/service/feed_server.h"
#include "tests/service/fixtures.h"
#include "tests/service/service_program.h"

namespace kelvix::service::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Removes whatever an earlier run left under the test temp folder, so each test starts from an
// empty directory.
fs::path FreshDir(const char* name)
{
    fs::path dir = fs::path(::testing::TempDir()) / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

void WriteText(const fs::path& path, const std::string& text)
{
    // Binary mode keeps the text byte for byte; an existing file is truncated.
    std::ofstream(path, std::ios::binary) << text;
}

std::string ReadText(const fs::path& path)
{
    std::string text;
    // Reads at most 1 << 20 bytes (1 MiB).
    ReadSmallFile(path.string(), 1 << 20, text);
    return text;
}

TEST(DataFolder, SaveNeverWritesThroughAPlantedLinkAndSkipsStaleTemporaries)
{
    fs::path dir = FreshDir("kelvix-planted-temp");
    WriteText(dir / "victim", "precious");
    // This process's temporaries are named rates.json.tmp.<pid>.<n>; the links below sit on the
    // first names a save would try.
    std::string mine = "rates.json.tmp." + std::to_string(::getpid());
    fs::create_symlink(dir / "victim", dir / "rates.json.tmp");  // the name older versions used
    fs::create_symlink(dir / "victim", dir / (mine + ".0"));     // this process's first name
    WriteText(dir / (mine + ".1"), "left by a crash");           // and its second
    std::string error;
    // The save must succeed with both its first temporary name and the legacy name taken by links.
    ASSERT_TRUE(SaveRateSetFile(dir.string(), OxrSeedSet(), error)) << error;
    // The link target keeps its content, so the save did not write through a link.
    EXPECT_EQ(ReadText(dir / "victim"), "precious");
    // symlink_status does not follow links, so a link left at rates.json would fail this.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir / "rates.json")));
    RateSet back;
    EXPECT_TRUE(LoadRateSetFile(dir.string(), back, error)) << error;

    // Removes the planted links themselves and the crash leftover, leaving the link target alone.
    RemoveStaleSaveFiles(dir.string());
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(dir))
        left.push_back(entry.path().filename().string());
    // Sorted because directory_iterator gives no order.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"rates.json", "victim"}));
    EXPECT_EQ(ReadText(dir / "victim"), "precious");
    fs::remove_all(dir);
}

// Loads rates.json on another thread; a load that blocks is ended by opening
// the FIFO's other side, so the test itself never hangs.
int LoadWithin(const fs::path& dir, std::chrono::seconds limit, std::string& error, bool& prompt)
{
    // Run on its own thread so a load blocked on a FIFO cannot hang the test.
    auto load = std::async(std::launch::async, [&] {
        RateSet set;
        return LoadRateSetFile(dir.string(), set, error);
    });
    // prompt records whether the load finished within the limit.
    prompt = load.wait_for(limit) == std::future_status::ready;
    if (!prompt) {
        // A non-blocking write open succeeds on a FIFO whose read side is waiting, and closing it
        // gives that reader end of file, ending the load.
        int fd = ::open((dir / "rates.json").c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            ::close(fd);
    }
    // get waits for the load thread either way, so error is not used after this function returns.
    return load.get();
}

// One thing planted at rates.json and the error fragment expected; a null why expects an empty
// error.
struct PlantCase {
    const char* label;
    void (*plant)(const fs::path& dir);
    const char* why;
};

TEST(DataFolder, OnlyARegularRatesFileIsRead)
{
    const PlantCase cases[] = {
        {"symbolic link to a good set",
         [](const fs::path& dir) {
             // The link target holds a valid set, so a refused load shows links are refused and
             // not just bad content.
             WriteText(dir / "elsewhere.json", SerialiseRateSet(OxrSeedSet()));
             fs::create_symlink(dir / "elsewhere.json", dir / "rates.json");
         },
         "is a symbolic link"},
        {"FIFO", [](const fs::path& dir) { ASSERT_EQ(::mkfifo((dir / "rates.json").c_str(), 0600), 0); },
         "is not a regular file"},
        {"directory", [](const fs::path& dir) { fs::create_directory(dir / "rates.json"); }, "is not a regular file"},
        {"damaged file", [](const fs::path& dir) { WriteText(dir / "rates.json", "{\"format\": "); }, "is damaged"},
        {"no file", [](const fs::path&) {}, nullptr},
    };
    for (const PlantCase& c : cases) {
        SCOPED_TRACE(c.label);
        fs::path dir = FreshDir("kelvix-planted-rates");
        c.plant(dir);
        std::string error;
        bool prompt = false;
        // Each case must fail the load, and within 5 s, so a FIFO must never block the load.
        EXPECT_FALSE(LoadWithin(dir, 5s, error, prompt));
        EXPECT_TRUE(prompt);
        if (c.why) {
            EXPECT_NE(error.find(c.why), std::string::npos) << error;
        } else {
            // A missing file is not an error: the load fails with nothing to report.
            EXPECT_EQ(error, "");
        }
        // The next save puts a regular file in its place (a link is replaced, its target kept).
        if (!fs::is_directory(dir / "rates.json")) {
            // Skipped when rates.json is a directory, which a save cannot replace.
            ASSERT_TRUE(SaveRateSetFile(dir.string(), MakeSet({{"USD", 1}, {"EUR", 0.9}}), error)) << error;
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir / "rates.json")));
        }
        if (fs::exists(dir / "elsewhere.json")) {
            // A link at rates.json is replaced, while the file it pointed to keeps its content.
            EXPECT_EQ(ReadText(dir / "elsewhere.json"), SerialiseRateSet(OxrSeedSet()));
        }
        fs::remove_all(dir);
    }
}

TEST(DataFolder, OneLockHolderAtATime)
{
    fs::path dir = FreshDir("kelvix-lock");
    std::string error;
    // A non-negative descriptor means the lock is held for as long as it stays open.
    int first = LockDataFolder(dir.string(), error);
    ASSERT_GE(first, 0) << error;
    // A second attempt from the same process is refused, so holding the lock once is enough to
    // keep others out.
    EXPECT_EQ(LockDataFolder(dir.string(), error), LOCK_HELD);
    EXPECT_NE(error.find("another kelvix-rate-service is using the data directory"), std::string::npos) << error;
    ::close(first);
    // Closing the first descriptor released the lock.
    int again = LockDataFolder(dir.string(), error);
    EXPECT_GE(again, 0) << error;
    ::close(again);

    fs::remove(dir / "lock");
    // The lock file is now a dangling link to a missing target.
    fs::create_symlink(dir / "victim", dir / "lock");
    EXPECT_EQ(LockDataFolder(dir.string(), error), LOCK_FAILED);
    // The link was not followed, so the target was never created.
    EXPECT_FALSE(fs::exists(dir / "victim"));
    fs::remove_all(dir);
}

// A save that renames a new file in changes the inode, and a rewrite in place changes the time, so
// equal ids mean no write.
struct FileId {
    ino_t inode;
    long long mtimeNs;
    bool operator==(const FileId&) const = default;
};

FileId IdOf(const fs::path& path)
{
    struct stat info { };
    ::stat(path.c_str(), &info);
    // Modification time in nanoseconds: seconds times 10^9 plus the nanosecond part.
    return {info.st_ino, info.st_mtim.tv_sec * 1000000000LL + info.st_mtim.tv_nsec};
}

TEST(DataFolder, AnUnchangedSetIsNotRewritten)
{
    constexpr long long NOW = 1797163200;  // 2026-12-13 12:00 UTC
    fs::path dir = FreshDir("kelvix-unchanged");
    std::string feed = SourceFile("tests/fixtures/ecb/ecb-daily-2022-07-08.xml");
    RateStore store;
    UpdateState state;
    UpdateReport first;
    // The first apply installs the feed's set and saves it in the folder.
    ASSERT_EQ(ApplyFeed(store, state, feed, dir.string(), NOW, first), UPDATE_INSTALLED) << first.error;
    EXPECT_EQ(first.saveNote, "saved in " + (dir / "rates.json").string());
    FileId saved = IdOf(dir / "rates.json");
    // Kept to compare by pointer that no new snapshot is installed later.
    std::shared_ptr<const RateSnapshot> served = CurrentRates(store);

    std::this_thread::sleep_for(20ms);  // so that a rewrite would show in the time stamp
    UpdateReport again;
    // The same feed again gives an unchanged set, with no save note.
    EXPECT_EQ(ApplyFeed(store, state, feed, dir.string(), NOW, again), UPDATE_UNCHANGED);
    EXPECT_EQ(again.saveNote, "");
    EXPECT_EQ(IdOf(dir / "rates.json"), saved);
    // Pointer equality: the store still serves the very same snapshot.
    EXPECT_EQ(CurrentRates(store), served);  // not installed again either

    // A set whose save failed is saved by the next update, changed or not.
    state.unsaved = true;
    // With unsaved set, the same unchanged feed forces a save.
    UpdateReport retry;
    EXPECT_EQ(ApplyFeed(store, state, feed, dir.string(), NOW, retry), UPDATE_UNCHANGED);
    // The retried save reports the same note as the first save.
    EXPECT_EQ(retry.saveNote, first.saveNote);
    EXPECT_FALSE(state.unsaved);
    // A new inode or time stamp shows the file was written again.
    EXPECT_NE(IdOf(dir / "rates.json"), saved);
    fs::remove_all(dir);
}

// The program on the data folder dir (offline unless told), its log in a
// folder of its own named name. Nonzero when it listens.
int StartProgram(ServiceProgram& p, const char* name, const fs::path& dir, std::vector<std::string> extra,
                 bool offline = true)
{
    // Port 0 lets the system pick a free port.
    std::vector<std::string> args = {"--listen", "127.0.0.1:0", "--data-dir", dir.string()};
    if (offline)
        args.push_back("--offline");
    args.insert(args.end(), extra.begin(), extra.end());
    // The log goes to a folder named name under the test temp folder, apart from the data folder.
    return StartServiceProgram(p, KELVIX_SERVICE_PROGRAM, fs::path(::testing::TempDir()) / name, args);
}

TEST(ServiceStart, ASecondInstanceOnTheFolderRefusesToStart)
{
    fs::path dir = FreshDir("kelvix-two-instances");
    ServiceProgram first, second;
    EXPECT_TRUE(StartProgram(first, "kelvix-first", dir, {}));
    // The same folder under another path.
    EXPECT_FALSE(StartProgram(second, "kelvix-second", dir / ".." / dir.filename(), {}));
    // A refused start ends with exit code 1.
    EXPECT_EQ(StopServiceProgram(second), 1);
    EXPECT_NE(ServiceProgramLog(second).find("cannot start: another kelvix-rate-service is using the data directory"),
              std::string::npos)
        << ServiceProgramLog(second);
    // The first instance stops cleanly with 0.
    EXPECT_EQ(StopServiceProgram(first), 0);
    // Once the first has ended, the folder is free again.
    ServiceProgram third;
    // Stopping the first instance freed the lock.
    EXPECT_TRUE(StartProgram(third, "kelvix-third", dir, {})) << ServiceProgramLog(third);
    fs::remove_all(dir);
}

// A folder the service cannot write (here owned by root, the program run as
// nobody; without root, a folder without write permission) stops the start
// with exit code 1, naming the file and why: nothing it accepted could be kept.
TEST(ServiceStart, AFolderThatCannotBeWrittenStopsTheStartNamingTheFile)
{
    fs::path dir = FreshDir("kelvix-unwritable");
    std::vector<std::string> args = {"--listen", "127.0.0.1:0", "--offline", "--data-dir", dir.string()};
    const char* program = KELVIX_SERVICE_PROGRAM;
    // Permission bits do not stop root, so as root the program is run as user and group 65534 with
    // no supplementary groups.
    if (::geteuid() == 0) {
        // Lets that user pass through the temp folder to reach the data folder.
        fs::permissions(::testing::TempDir(), fs::perms::others_exec, fs::perm_options::add);
        args.insert(args.begin(), {"--reuid=65534", "--regid=65534", "--clear-groups", KELVIX_SERVICE_PROGRAM});
        program = "/usr/bin/setpriv";
    } else {
        // Without root, removing write permission is enough.
        fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
    }
    ServiceProgram p;
    // The start must fail, so the program never listens.
    EXPECT_FALSE(StartServiceProgram(p, program, fs::path(::testing::TempDir()) / "kelvix-unwritable-program", args));
    EXPECT_EQ(StopServiceProgram(p), 1);
    EXPECT_NE(ServiceProgramLog(p).find("cannot start: cannot open the lock file " + dir.string() +
                                        "/lock: Permission denied"),
              std::string::npos)
        << ServiceProgramLog(p);
    // Write permission is restored so remove_all can delete the folder.
    fs::permissions(dir, fs::perms::owner_all);
    fs::remove_all(dir);
}

// A planted data folder, the program's extra arguments, the expected exit code and log fragments.
struct StartCase {
    const char* label;
    void (*plant)(const fs::path& dir);
    std::vector<std::string> args;
    int exitCode;
    std::vector<const char*> logged;  // each "DIR" stands for the data folder
};

std::string Seed(const char* name)
{
    // A seed file in the source tree.
    return std::string(KELVIX_SOURCE_DIR) + "/service/seeds/" + name;
}

std::string WriteSeed(const char* text)
{
    // One fixed path, rewritten by each call.
    fs::path path = fs::path(::testing::TempDir()) / "kelvix-start-seed.json";
    WriteText(path, text);
    return path.string();
}

void SaveSet(const fs::path& dir, const RateSet& set)
{
    std::string error;
    // The error is ignored: a plant only has to leave a file for the start to find.
    SaveRateSetFile(dir.string(), set, error);
}

TEST(ServiceStart, LoadsAndSavesAreLogged)
{
    const std::string bundled = Seed("frankfurter-latest-USD-2025-12-17.json");
    // A non-empty folder at rates.json makes the rename of the temporary file fail. A seed dated
    // 9999-12-31 stops the start with code 2, while a saved set with such a date is only rejected,
    // and the start goes on from the bundled snapshot.
    const StartCase cases[] = {
        {"seed saved",
         [](const fs::path&) {},
         {"--seed", bundled},
         0,
         {"serving 31 currencies from the seed", "seed: saved in DIR/rates.json"}},
        {"seed not saved: rates.json is a folder",
         [](const fs::path& dir) { fs::create_directories(dir / "rates.json" / "x"); },
         {"--seed", bundled},
         0,
         {"seed: could not save the set in DIR (cannot rename the temporary file"}},
        {"seed already saved",
         [](const fs::path& dir) {
             RateSet set;
             std::string error;
             // Parsed from the same file given with --seed, so the saved set matches it.
             ParseSeed(SourceFile("service/seeds/frankfurter-latest-USD-2025-12-17.json"), SeedOptions{}, set, error);
             SaveSet(dir, set);
         },
         {"--seed", bundled},
         0,
         {"the seed matches the saved set in DIR; not rewritten"}},
        {"seed dated 9999-12-31",
         [](const fs::path&) {},
         {"--seed", WriteSeed(R"({"date": "9999-12-31", "rates": {"JPY": 150}})")},
         2,
         {"rejected the seed: quote of JPY is dated 12/31/9999"}},
        {"saved set dated 12/31/9999",
         [](const fs::path& dir) {
             SaveSet(dir, MakeSet({{"USD", 1}, {"JPY", 1820000}}, "12/31/9999"));
         },
         {},
         0,
         {"rejected the saved set: quote of", "serving 31 currencies from the bundled snapshot"}},
        {"saved set with a made-up code",
         [](const fs::path& dir) {
             RateSet set = MakeSet({{"USD", 1}, {"JPY", 150}, {"QQQ", 3}});
             // Each name is set to its code.
             for (CurrencyQuote& q : set.quotes)
                 q.name = q.code;
             SaveSet(dir, set);
         },
         {},
         0,
         {"saved set: skipped 1 unknown code: QQQ", "serving 2 currencies from the saved set"}},
        {"FIFO rates.json",
         [](const fs::path& dir) { ::mkfifo((dir / "rates.json").c_str(), 0600); },
         {},
         0,
         {"ignored the saved set: DIR/rates.json is not a regular file", "from the bundled snapshot"}},
    };
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.label);
        fs::path dir = FreshDir("kelvix-start");
        c.plant(dir);
        ServiceProgram p;
        // StartProgram returns nonzero only when the program listens, which must happen exactly
        // when the expected exit code is 0.
        EXPECT_EQ(StartProgram(p, "kelvix-start-program", dir, c.args) != 0, c.exitCode == 0);
        EXPECT_EQ(StopServiceProgram(p), c.exitCode);
        const std::string log = ServiceProgramLog(p);
        for (std::string fragment : c.logged) {
            if (std::size_t at = fragment.find("DIR"); at != std::string::npos)
                fragment.replace(at, 3, dir.string());
            EXPECT_NE(log.find(fragment), std::string::npos) << fragment << "\nin:\n" << log;
        }
        fs::remove_all(dir);
    }
}

std::size_t Count(const std::string& text, const std::string& part)
{
    std::size_t n = 0;
    // Searching again from at + 1 counts overlapping matches too.
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

TEST(ServiceStart, ARefreshThatChangesNothingIsNeitherSavedNorAnnounced)
{
    FeedServer feed;
    feed.Set("/eurofxref-daily.xml", {200, SourceFile("tests/fixtures/ecb/ecb-daily-2022-07-08.xml")});
    fs::path dir = FreshDir("kelvix-refresh-unchanged");
    ServiceProgram p;
    EXPECT_TRUE(StartProgram(p, "kelvix-refresh-program", dir,
                             {"--feed-url", feed.Url("/eurofxref-daily.xml"), "--refresh-interval", "1"}, false));
    std::string log;
    // Polls the log every 100 ms, for at most about 10 s, until two unchanged refreshes are
    // logged.
    for (int i = 0; i < 100 && Count(log, "refresh: no change") < 2; ++i) {
        std::this_thread::sleep_for(100ms);
        log = ServiceProgramLog(p);
    }
    StopServiceProgram(p);
    // Read again after the stop, so the log is complete.
    log = ServiceProgramLog(p);
    // The bundled 31 currencies and one that only the feed quotes, saved once.
    EXPECT_EQ(Count(log, "refresh: now serving 32 currencies; saved in " + (dir / "rates.json").string()), 1u) << log;
    // The newline makes sure the line ends right after the count.
    EXPECT_GE(Count(log, "refresh: no change; still serving 32 currencies\n"), 2u) << log;
    fs::remove_all(dir);
}

}  // namespace
}  // namespace kelvix::service::test
