// Rows of the attack table that run a program of their own: the limit of
// 1,000 connections (reached from one address named as the front), a broken
// provider answering megabytes of nesting while its key is rotated by
// reloads, and a stop while a save waits on a slow disk.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "tests/service/server/attack_support.h"
#include "tests/service/feed_server.h"
#include "tests/service/fixtures.h"

namespace kelvix::service::test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr long PROVIDER_RSS_BOUND_KIB = 16 * 1024;  // after three refused answers of 1 MiB
constexpr char OXR_PATH[] = "/oxr/latest.json";

void WriteFile(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// A file beside the program's folder (which is made anew at each start).
fs::path Beside(const std::string& name, const std::string& suffix)
{
    fs::path folder = AttackFolder(name);
    return folder.parent_path() / (folder.filename().string() + suffix);
}

// An answer's entity tag and body: what a new rate set would change.
std::string TagAndBody(const std::string& reply)
{
    std::size_t tag = reply.find("ETag: "), body = reply.find("\r\n\r\n");
    if (tag == std::string::npos || body == std::string::npos)
        return {};
    return reply.substr(tag, reply.find("\r\n", tag) - tag) + reply.substr(body);
}

std::string OxrConfig(const FeedServer& feed, const fs::path& keyFile)
{
    return R"({"providers": [{"name": "oxr", "url": ")" + feed.Url(OXR_PATH) + R"(", "key_file": ")" +
        keyFile.string() + R"("}]})";
}

// 1,000 idle connections from 127.0.0.1, named as the front so that its
// address is not limited, fill the server: the next one must be closed at
// once (it waited 4.7 s in the listen queue before).
Outcome ConnectionPastTheLimit(AttackedProgram&)
{
    if (long files = RaiseOwnFileLimit(4096); files < 2200)  // the program's 2,048 and our 1,001, with room
        return {true, "not run: this process may open only " + std::to_string(files) + " files"};
    const fs::path config = Beside("limit", ".json");
    WriteFile(config, R"({"front_addresses": ["127.0.0.1"]})");
    AttackedProgram program;
    if (!program.Start(
            "limit",
            {"--offline", "--config", config.string(), "--data-dir", (AttackFolder("limit") / "data").string()}, 2048))
        return {false, "did not start"};
    std::vector<int> idle;
    for (int i = 0; i < 1000; ++i) {
        int fd = Connect(program.port, 2000);
        if (fd >= 0)
            idle.push_back(fd);
    }
    std::this_thread::sleep_for(500ms);  // all accepted
    auto start = Clock::now();
    int extra = Connect(program.port, 3000);
    char byte;
    bool closed = extra >= 0 && ::recv(extra, &byte, 1, 0) <= 0;
    double seconds = Seconds(Clock::now() - start);
    if (extra >= 0)
        ::close(extra);
    for (int fd : idle)
        ::close(fd);
    std::this_thread::sleep_for(200ms);
    double probeSeconds;
    bool answered = Probe(program.port, probeSeconds);
    program.Stop();
    fs::remove(config);
    char text[160];
    std::snprintf(text, sizeof text, "%zu open; the next one %s after %.3f s; after they closed: %s", idle.size(),
                  closed ? "closed" : "NOT CLOSED", seconds, answered ? "answered" : "NO ANSWER");
    return {idle.size() == 1000 && closed && seconds < 0.5 && answered, text};
}

// A provider answers 1 MiB of '[' three times, each fetched at once after a
// reload that rotates its key; a bad configuration in between is kept out.
// Resident memory stays within PROVIDER_RSS_BOUND_KIB of what it was before,
// the served answers do not change, and SIGQUIT then stops the service.
Outcome NestedAnswersAndReloads(AttackedProgram&)
{
    FeedServer feed;
    feed.Set(OXR_PATH, {500, "busy", "", 0});
    const fs::path key = Beside("provider", ".key"), config = Beside("provider", ".json");
    WriteFile(key, "k0\n");
    WriteFile(config, OxrConfig(feed, key));
    AttackedProgram program;
    std::vector<std::string> arguments = {"--config", config.string(), "--data-dir",
                                          (AttackFolder("provider") / "data").string()};
    for (const std::string& a : SeedArguments())
        arguments.push_back(a);
    if (!program.Start("provider", arguments, 512))
        return {false, "did not start"};
    bool ok = program.WaitForLog("fetch failed (HTTP status 500)", 5s);
    const std::string before = Exchange(program.port, Get(QuoteTarget(), "Connection: close\r\n"));
    const long baseKib = program.RssKib();

    feed.Set(OXR_PATH, {200, std::string(1 << 20, '['), "", 0});
    std::string keys;
    for (int k = 1; k <= 3 && ok; ++k) {
        WriteFile(key, "k" + std::to_string(k) + "\n");
        ::kill(program.pid, SIGHUP);
        ok = program.WaitForLog("rejected (", 10s, k);
        keys += (keys.empty() ? "" : ",") + feed.LastKey(OXR_PATH);
    }
    const long afterKib = program.RssKib();
    WriteFile(config, "{\"providers\": [");
    ::kill(program.pid, SIGHUP);
    bool kept = program.WaitForLog("keeping the running configuration", 5s);
    const std::string after = Exchange(program.port, Get(QuoteTarget(), "Connection: close\r\n"));
    Outcome stop = program.StopWith(SIGQUIT);
    bool stopLogged = program.Log().find("stopping on SIGQUIT") != std::string::npos;
    program.Stop();
    fs::remove(key);
    fs::remove(config);

    bool unchanged = StatusOf(before) == "200" && TagAndBody(before) == TagAndBody(after);
    char text[320];
    std::snprintf(text, sizeof text,
                  "RSS %ld KiB before, %ld KiB after three 1 MiB nested answers (%+ld KiB); keys the provider saw: "
                  "%s; answers %s; bad configuration %s; SIGQUIT: %s",
                  baseKib, afterKib, afterKib - baseKib, keys.c_str(), unchanged ? "unchanged" : "CHANGED",
                  kept ? "logged and kept out" : "NOT KEPT OUT", stop.what.c_str());
    return {ok && keys == "k1,k2,k3" && afterKib - baseKib < PROVIDER_RSS_BOUND_KIB && unchanged && kept && stop.held &&
                stopLogged,
            text};
}

// Save files left in the data folder.
int TemporaryFiles(const fs::path& folder)
{
    int n = 0;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        n += entry.path().filename().string().rfind("rates.json.tmp", 0) == 0;
    return n;
}

// The provider's answer changes the set, and its save waits 10 s on the
// disk (fsync slowed by a preloaded library): SIGTERM must still end the
// program within 2 s, and the next start removes the abandoned file.
Outcome StopDuringSlowSave(AttackedProgram&)
{
    FeedServer feed;
    feed.Set(OXR_PATH, {200, SourceFile("service/seeds/oxr-latest-2025-06-25.json"), "", 0});
    const fs::path key = Beside("save", ".key"), config = Beside("save", ".json"), mark = Beside("save", ".saving");
    const fs::path data = AttackFolder("save") / "data";
    WriteFile(key, "k\n");
    WriteFile(config, OxrConfig(feed, key));
    fs::remove(mark);
    AttackedProgram program;
    if (!program.Start("save", {"--config", config.string(), "--data-dir", data.string()}, 512,
                       {std::string("LD_PRELOAD=") + KELVIX_SLOW_FSYNC, "KELVIX_SLOW_FSYNC_SECONDS=10",
                        "KELVIX_SLOW_FSYNC_MARK=" + mark.string(),
                        // The sanitizers' runtime need not come first in a preloaded program.
                        "ASAN_OPTIONS=verify_asan_link_order=0"}))
        return {false, "did not start"};
    bool saving = false;
    for (auto end = Clock::now() + 10s; !saving && Clock::now() < end; std::this_thread::sleep_for(20ms))
        saving = fs::exists(mark);
    Outcome stop = program.StopWith(SIGTERM);
    bool logged = program.Log().find("without waiting for a provider's save") != std::string::npos;
    int left = TemporaryFiles(data);
    bool restarted = program.Start("save", {"--offline", "--data-dir", data.string()}, 512, {}, true);
    int afterRestart = TemporaryFiles(data);
    program.Stop();
    for (const fs::path& p : {key, config, mark})
        fs::remove(p);
    return {saving && stop.held && logged && left == 1 && restarted && afterRestart == 0,
            std::string(saving ? "a save waited on the disk; " : "NO SAVE WAITED; ") + "SIGTERM: " + stop.what +
                "; temporary files " + std::to_string(left) + ", after the next start " + std::to_string(afterRestart)};
}

}  // namespace

std::vector<Attack> ProgramAttacks()
{
    return {
        {"a connection past the 1,000-connection limit", ConnectionPastTheLimit},
        {"three provider answers of 1 MiB of '[' and key rotations by SIGHUP", NestedAnswersAndReloads},
        {"SIGTERM while a save waits on a slow disk", StopDuringSlowSave},
    };
}

}  // namespace kelvix::service::test
