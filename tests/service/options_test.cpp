// The service's command line and configuration file: how an option and the
// file merge, one-line errors that name the file, the key and the place, the
// help text, and the program's log, every line of which parses as JSON when
// asked for.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "service/providers/provider_table.h"
#include "service/service_options.h"
#include "tests/service/service_program.h"

namespace kelvix::service::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Replaces any earlier file of that name, so cases that reuse a name each see only their own text.
// The temporary stream is flushed and closed at the end of the statement, before the path is
// returned.
fs::path WriteConfig(const char* name, const std::string& text)
{
    fs::path path = fs::path(::testing::TempDir()) / name;
    std::ofstream(path) << text;
    return path;
}

// What the options say, in one line: "host:port dir [offline] name url interval; ...".
std::string Describe(const ServiceOptions& o)
{
    std::string text = o.host + ":" + std::to_string(o.port) + " " + o.dataDir + (o.offline ? " offline" : "");
    for (const ProviderSettings& p : o.providers)
        text += std::string(" ") + p.provider->name + " " + p.url + " " + std::to_string(p.intervalSeconds) + ";";
    return text;
}

// ParseArguments on "kelvix-rate-service" and args.
CommandLine Parse(std::vector<std::string> args, ServiceOptions& o, std::string& error)
{
    // argv[0] is the program name, as a process receives it. argv points into args' strings, which
    // are not changed after the pointers are taken, so they stay valid through the call.
    args.insert(args.begin(), "kelvix-rate-service");
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    return ParseArguments(int(argv.size()), argv.data(), o, error);
}

struct MergeCase {
    const char* label;
    const char* config;  // null: no --config
    std::vector<std::string> args;
    const char* merged;  // Describe's text; "ECB" stands for the feed's public address
};

TEST(OptionsMerge, AnOptionChangesOnlyWhatItNames)
{
    const char* file = R"({"listen": "127.0.0.1:9001", "data_dir": "/srv/rates",
        "providers": [{"name": "ecb", "url": "http://mirror.test/ecb.xml", "refresh_seconds": 7200},
                      {"name": "erapi", "url": "http://mirror.test/erapi"}]})";
    const char* erapiOnly = R"({"data_dir": "/srv/rates", "providers": [{"name": "erapi", "url": "http://e.test/"}]})";
    // The expected texts show the merge: a provider listed in the file without refresh_seconds
    // gets 3600, the feed with nothing given gets 14400, and --refresh-interval or --feed-url
    // changes only the ecb entry's interval or address.
    const MergeCase cases[] = {
        {"nothing given", nullptr, {"--data-dir", "/d"}, "127.0.0.1:8573 /d ecb ECB 14400;"},
        {"the highest port", nullptr, {"--data-dir", "/d", "--listen", "[::1]:65535"}, "::1:65535 /d ecb ECB 14400;"},
        {"the file alone",
         file,
         {},
         "127.0.0.1:9001 /srv/rates ecb http://mirror.test/ecb.xml 7200; erapi "
         "http://mirror.test/erapi 3600;"},
        {"the interval keeps the configured address",
         file,
         {"--refresh-interval", "60"},
         "127.0.0.1:9001 /srv/rates ecb http://mirror.test/ecb.xml 60; erapi http://mirror.test/erapi 3600;"},
        {"the address keeps the configured interval",
         file,
         {"--feed-url", "http://127.0.0.1:9/f.xml"},
         "127.0.0.1:9001 /srv/rates ecb http://127.0.0.1:9/f.xml 7200; erapi http://mirror.test/erapi 3600;"},
        {"--listen keeps the configured folder",
         file,
         {"--listen", "[::1]:0"},
         "::1:0 /srv/rates ecb http://mirror.test/ecb.xml 7200; erapi http://mirror.test/erapi 3600;"},
        {"--data-dir keeps the configured address",
         file,
         {"--data-dir", "/d"},
         "127.0.0.1:9001 /d ecb http://mirror.test/ecb.xml 7200; erapi http://mirror.test/erapi 3600;"},
        {"a feed option adds the feed beside the others",
         erapiOnly,
         {"--refresh-interval", "60"},
         "127.0.0.1:8573 /srv/rates erapi http://e.test/ 3600; ecb ECB 60;"},
        {"the feed's address alone on the command line",
         nullptr,
         {"--data-dir", "/d", "--feed-url", "http://127.0.0.1:9/f.xml"},
         "127.0.0.1:8573 /d ecb http://127.0.0.1:9/f.xml 14400;"},
        {"offline fetches nothing",
         file,
         {"--offline", "--refresh-interval", "60"},
         "127.0.0.1:9001 /srv/rates offline"},
        {"offline in the file too",
         R"({"data_dir": "/d", "offline": true})",
         {"--feed-url", "http://a.test/"},
         "127.0.0.1:8573 /d offline"},
    };
    for (const MergeCase& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<std::string> args = c.args;
        // --config goes after the other arguments; every case rewrites the same file name.
        if (c.config)
            args.insert(args.end(), {"--config", WriteConfig("kelvix-merge.json", c.config).string()});
        ServiceOptions o;
        std::string error;
        // ASSERT stops the whole test at the first case that fails to parse or apply, and the
        // SCOPED_TRACE label names that case.
        ASSERT_EQ(Parse(args, o, error), RUN_SERVICE) << error;
        ASSERT_TRUE(ApplyConfiguration(o, error)) << error;
        std::string merged = c.merged;
        // Only the first " ECB " is replaced, from one past its space, so "ecb ECB 14400;" becomes
        // "ecb " + defaultUrl + " 14400;". No case uses the marker twice.
        if (std::size_t at = merged.find(" ECB "); at != std::string::npos)
            merged.replace(at + 1, 3, DefaultProvider().defaultUrl);
        EXPECT_EQ(Describe(o), merged);
    }
}

struct ErrorCase {
    const char* label;
    std::vector<std::string> args;  // "FILE" stands for a configuration file holding config
    const char* config;
    std::vector<const char*> said;  // fragments of the one-line error
};

TEST(CommandLine, ErrorsAreOneLineNamingTheOptionTheFileTheKeyAndThePlace)
{
    const ErrorCase cases[] = {
        {"unknown option", {"--threads", "4"}, nullptr, {"unknown argument --threads", "(see --help)"}},
        {"value missing", {"--listen"}, nullptr, {"--listen needs HOST:PORT"}},
        {"interval of 0", {"--refresh-interval", "0"}, nullptr, {"--refresh-interval needs a number of seconds"}},
        {"interval above 9999999",
         {"--refresh-interval", "10000000"},
         nullptr,
         {"--refresh-interval needs a number of seconds"}},
        {"feed not http", {"--feed-url", "file:///etc/passwd"}, nullptr, {"--feed-url needs an http or https URL"}},
        {"no such file",
         {"--config", "/nonexistent/k.json"},
         nullptr,
         {"cannot read the configuration /nonexistent/k.json: no such file"}},
        {"a folder", {"--config", "/"}, nullptr, {"cannot read the configuration /: is not a regular file"}},
        {"syntax error",
         {"--config", "FILE"},
         "{\n \"listen\": \"127.0.0.1:1\",\n \"offline\": tru\n}",
         {"FILE: not JSON: syntax error at line 3, column 16"}},
        {"unknown key", {"--config", "FILE"}, R"({"thread": 4})", {"FILE: ", "unknown key \"thread\""}},
        {"bad value", {"--config", "FILE"}, R"({"listen": "nowhere"})", {"FILE: \"listen\" must be HOST:PORT"}},
        {"bad provider",
         {"--config", "FILE"},
         R"({"providers": [{"name": "oxr"}]})",
         {"FILE: provider oxr needs one of key_file, key_env or key_credential"}},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.label);
        // The path is empty when a case has no configuration, and std::replace swaps only
        // arguments that are exactly "FILE".
        std::string path = c.config ? WriteConfig("kelvix-bad.json", c.config).string() : "";
        std::vector<std::string> args = c.args;
        std::replace(args.begin(), args.end(), std::string("FILE"), path);
        ServiceOptions o;
        std::string error;
        // When parsing already refused, error holds its message and the configuration step is not
        // run; otherwise the configuration step itself must refuse.
        if (Parse(args, o, error) == RUN_SERVICE) {
            EXPECT_FALSE(ApplyConfiguration(o, error));
        }
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
        for (std::string fragment : c.said) {
            // The fragment is a copy, so substituting the path leaves the case table unchanged;
            // only its first "FILE" is replaced.
            if (std::size_t at = fragment.find("FILE"); at != std::string::npos)
                fragment.replace(at, 4, path);
            EXPECT_NE(error.find(fragment), std::string::npos) << error;
        }
    }
}

TEST(CommandLine, TheHelpGivesEveryOptionsDefault)
{
    std::istringstream help(HelpText());
    std::string line, option;
    std::map<std::string, std::string> said;
    // Groups help lines by option. A line starting with two spaces and "--" opens one, named up to
    // its first space, so "  --listen HOST:PORT" keys "--listen". Indented lines that follow join
    // its text, and an empty or unindented line closes it.
    while (std::getline(help, line)) {
        if (line.rfind("  --", 0) == 0)
            option = line.substr(2, line.find(' ', 2) - 2);
        else if (line.empty() || line[0] != ' ')
            option.clear();
        if (!option.empty())
            said[option] += line;
    }
    for (const char* name : {"--config", "--listen", "--data-dir", "--feed-url", "--refresh-interval", "--offline",
                             "--log-format", "--seed", "--names", "--quote-date", "--quote-time"}) {
        SCOPED_TRACE(name);
        // operator[] makes an empty entry for an option the help never names, so that option fails
        // the find check instead of throwing.
        EXPECT_NE(said[name].find("default"), std::string::npos) << said[name];
    }
    EXPECT_TRUE(said.count("--help") && said.count("--version"));
    EXPECT_NE(said["--feed-url"].find(DefaultProvider().defaultUrl), std::string::npos);
}

// Runs the program to its end with its output captured; its exit status.
int RunToEnd(const std::string& arguments, std::string& out)
{
    // The program path is single-quoted for the shell, and 2>&1 merges standard error into the
    // same pipe, so out holds both streams.
    std::FILE* pipe = ::popen(("'" KELVIX_SERVICE_PROGRAM "' " + arguments + " 2>&1").c_str(), "r");
    if (!pipe)
        return -1;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, n);
    int status = ::pclose(pipe);
    // A program ended by a signal gives -1, the same as a failed popen.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ServiceProgramLog, VersionHelpABadConfigurationAndARefusedImportAnswerInOneWay)
{
    std::string out;
    EXPECT_EQ(RunToEnd("--version", out), 0);
    EXPECT_EQ(out.rfind("kelvix-rate-service ", 0), 0u) << out;
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1);
    out.clear();
    EXPECT_EQ(RunToEnd("--help", out), 0);
    EXPECT_NE(out.find("--refresh-interval SECONDS"), std::string::npos);
    out.clear();
    // A bad configuration: one JSON line naming the file, no usage text.
    fs::path config = WriteConfig("kelvix-bad-program.json", "{\"listen\": 1}");
    // {"listen": 1} gives a number where HOST:PORT text is expected; the test expects exit status
    // 2.
    EXPECT_EQ(RunToEnd("--log-format json --config " + config.string(), out), 2);
    ASSERT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    // This parse throws on bad input, so the whole output must be a single JSON value or the test
    // fails.
    nlohmann::json line = nlohmann::json::parse(out);
    EXPECT_EQ(line["level"], "error");
    EXPECT_NE(line["message"].get<std::string>().find(config.string()), std::string::npos) << out;
    // A history import that is refused: every line JSON, the last an error.
    out.clear();
    // The folder is removed first so each run starts without it.
    fs::path data = fs::path(::testing::TempDir()) / "kelvix-json-import";
    fs::remove_all(data);
    // The configuration file, which is not a history, is given as the history to import; exit
    // status 2 is expected.
    EXPECT_EQ(RunToEnd("--log-format json --data-dir " + data.string() + " --import-history " + config.string(), out),
              2);
    std::istringstream lines(out);
    std::string text;
    nlohmann::json last;
    while (std::getline(lines, text)) {
        // Parsed without exceptions: a discarded value marks a line that is not JSON, and last
        // keeps the final line for the level check.
        last = nlohmann::json::parse(text, nullptr, false);
        ASSERT_FALSE(last.is_discarded()) << text;
    }
    EXPECT_EQ(last["level"], "error") << out;
    fs::remove_all(data);
}

// --check-config reads the configuration and the keys as a start or a
// reload would, says so on one line and exits, touching nothing else: the
// unit's reload runs it first, so a bad file is refused before it is sent.
TEST(ServiceProgramLog, CheckConfigSaysWhetherTheFileIsGoodAndTouchesNothing)
{
    // Removed first so the final check can tell whether --check-config created the folder.
    fs::path data = fs::path(::testing::TempDir()) / "kelvix-check-data";
    fs::remove_all(data);
    const struct {
        const char* label;
        const char* config;  // null: no --config
        int status;
        const char* says;
    } cases[] = {
        {"a good file", R"({"front_addresses": ["fd00::/64"], "providers": [{"name": "ecb"}]})", 0,
         "configuration is good"},
        {"a bad prefix", R"({"front_addresses": ["fd00::/129"]})", 2, "ADDRESS/BITS"},
        {"a key file that is not there",
         R"({"providers": [{"name": "oxr", "key_file": "/nonexistent/oxr-key"}]})", 2, "/nonexistent/oxr-key"},
        {"no file", nullptr, 2, "--check-config needs --config"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::string arguments = "--check-config --data-dir " + data.string();
        if (c.config)
            arguments += " --config " + WriteConfig("kelvix-check.json", c.config).string();
        std::string out;
        EXPECT_EQ(RunToEnd(arguments, out), c.status);
        // Every outcome, good or bad, must be exactly one line of output.
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
        EXPECT_NE(out.find(c.says), std::string::npos) << out;
        EXPECT_FALSE(fs::exists(data)) << "the data folder was made";
    }
}

// Every line on either stream, the address it listens on included (which
// was plain text before).
TEST(ServiceProgramLog, EveryLineInJsonModeParsesAndSystemErrorsCarryTheirReason)
{
    // A closed port for the feed: each refresh fails with the system's reason.
    int closed = ::socket(AF_INET, SOCK_STREAM, 0);
    // Binding port 0 reserves a free loopback port that is never listened on, so the feed's
    // connections there are refused. The socket stays open until the program stops, which keeps
    // the port held.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ASSERT_EQ(::bind(closed, reinterpret_cast<sockaddr*>(&address), size), 0);
    ASSERT_EQ(::getsockname(closed, reinterpret_cast<sockaddr*>(&address), &size), 0);
    std::string feed = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/f.xml";
    fs::path dir = fs::path(::testing::TempDir()) / "kelvix-json-log";
    ServiceProgram program;
    ASSERT_TRUE(StartServiceProgram(program, KELVIX_SERVICE_PROGRAM, dir,
                                    {"--log-format", "json", "--listen", "127.0.0.1:0", "--data-dir",
                                     (dir / "data").string(), "--feed-url", feed, "--refresh-interval", "1"}));
    // Waits at most 100 × 50 ms = 5 s for a refused refresh to reach the log, ending early once
    // one is there; the 1 s refresh interval brings one soon.
    for (int i = 0; i < 100 && ServiceProgramLog(program).find("Connection refused") == std::string::npos; ++i)
        std::this_thread::sleep_for(50ms);
    // One request, so the log must hold a request line for /healthz from 127.0.0.1.
    EXPECT_TRUE(httplib::Client("127.0.0.1", program.port).Get("/healthz"));
    ::kill(program.pid, SIGUSR1);
    // The pause leaves time for the program to log its response to SIGUSR1 before it is stopped.
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(StopServiceProgram(program), 0);
    ::close(closed);

    // Standard output too: the address it listens on, as a JSON line.
    nlohmann::json started = nlohmann::json::parse(program.started, nullptr, false);
    ASSERT_FALSE(started.is_discarded()) << program.started;
    // value() falls back to "" for a missing key, so a line without it fails the comparison rather
    // than throwing.
    EXPECT_EQ(started.value("message", ""), "listening on 127.0.0.1:" + std::to_string(program.port));
    EXPECT_EQ(started.value("level", ""), "info");
    std::istringstream lines(ServiceProgramLog(program));
    std::string line, levels;
    bool request = false, refused = false;
    // Each line must parse and carry time and level. The levels are gathered space-separated for
    // the checks below, while request and refused stay true once any line matches.
    while (std::getline(lines, line)) {
        nlohmann::json entry = nlohmann::json::parse(line, nullptr, false);
        ASSERT_FALSE(entry.is_discarded()) << line;
        ASSERT_TRUE(entry.contains("time") && entry.contains("level")) << line;
        levels += entry["level"].get<std::string>() + " ";
        request = request || (entry.value("path", "") == "/healthz" && entry.value("client", "") == "127.0.0.1");
        refused = refused || entry.value("message", "").find("Connection refused") != std::string::npos;
    }
    EXPECT_TRUE(request) << ServiceProgramLog(program);
    EXPECT_TRUE(refused) << ServiceProgramLog(program);
    EXPECT_NE(levels.find("warn"), std::string::npos);  // the failed refreshes and SIGUSR1
    EXPECT_NE(levels.find("info"), std::string::npos);  // the start and the stop
}

}  // namespace
}  // namespace kelvix::service::test
