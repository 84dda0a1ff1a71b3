// The command line and the configuration file, read into the options the
// service starts with (and reads again on SIGHUP).
#include "service/service_options.h"

#include <algorithm>
#include <cstdlib>

#include "service/rates/data_folder.h"
#include "service/rates/rate_set.h"
#include "service/rates/quote_dates.h"

namespace kelvix::service {
namespace {

bool ParseListen(const std::string& text, ServiceOptions& o)
{
    // rfind splits at the last colon, so "[::1]:8573" gives host "[::1]" and port "8573"; a colon
    // at 0 (":80") is refused for its empty host.
    std::size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0)
        return false;
    std::string host = text.substr(0, colon), port = text.substr(colon + 1);
    // Brackets are stripped only around something, so "[::1]" becomes "::1", while "[]" is kept as
    // it is.
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    // At most five digits keeps atoi from overflowing, and values up to 99999 are then bounded by
    // 65535; port 0 passes.
    if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos)
        return false;
    int value = std::atoi(port.c_str());
    if (value > 65535)
        return false;
    o.host = host;
    o.port = value;
    return true;
}

std::string DefaultDataDir()
{
    const char* state = std::getenv("XDG_STATE_HOME");
    // Only absolute paths are used; a relative XDG_STATE_HOME or HOME is skipped.
    if (state && state[0] == '/')
        return std::string(state) + "/kelvix-rate-service";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return std::string(home) + "/.local/state/kelvix-rate-service";
    // An empty result means no data folder could be derived from the environment.
    return {};
}

// One command-line option: its name, its value's name (null for a flag),
// what --help says of it (with its default; lines after the first are
// indented by HelpText), and how its value is taken. take returns false for
// a bad value, and refusal then says what the option needs.
struct OptionEntry {
    const char* name;
    const char* valueName;
    const char* help;
    bool (*take)(ServiceOptions& o, const std::string& value);
    const char* refusal;
};

bool IsHttpUrl(const std::string& url)
{
    return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

// The entries' order is the order --help lists them in. Each take stores its value first and then
// tests it, so a refused value may already be stored, but a bad command line stops the run.
const OptionEntry OPTIONS[] = {
    {"--config", "FILE",
     "the JSON configuration file: listen address, data folder, providers\n"
     "and where their keys are read, connection limits (default: none;\n"
     "the euro reference rates feed only). An option given here wins over\n"
     "the file for what it names, and for nothing else.",
     [](ServiceOptions& o, const std::string& v) { return !(o.config = v).empty(); }, "a file"},
    {"--listen", "HOST:PORT", "the address to listen on; port 0 picks a free one\n(default 127.0.0.1:8573)",
     [](ServiceOptions& o, const std::string& v) { return o.listenGiven = ParseListen(v, o); }, "HOST:PORT"},
    {"--data-dir", "DIR",
     "where the served set is saved, one instance per folder\n"
     "(default $XDG_STATE_HOME/kelvix-rate-service, else\n"
     "~/.local/state/kelvix-rate-service)",
     [](ServiceOptions& o, const std::string& v) { return o.dataDirGiven = !(o.dataDir = v).empty(); }, "a directory"},
    {"--feed-url", "URL",
     "the address of the euro reference rates feed, http or https; its\n"
     "interval stays as configured (default: the configured address, else\n"
     "https://www.ecb.europa.eu/stats/eurofxref/eurofxref-daily.xml)",
     [](ServiceOptions& o, const std::string& v) { return IsHttpUrl(o.feedUrl = v); }, "an http or https URL"},
    {"--refresh-interval", "SECONDS",
     "seconds between two fetches of that feed, 1 to 9999999; its address\n"
     "stays as configured (default: the configured interval, else 14400)",
     [](ServiceOptions& o, const std::string& v) {
         if (v.empty() || v.size() > 7 || v.find_first_not_of("0123456789") != std::string::npos)
             return false;
         o.refreshSeconds = std::atol(v.c_str());
         return o.refreshSeconds >= 1;
     },
     "a number of seconds (1 to 9999999)"},
    {"--offline", nullptr, "never fetch (default: fetch from the providers)",
     [](ServiceOptions& o, const std::string&) { return o.offline = true; }, nullptr},
    {"--log-format", "text|json",
     "the form of every line on standard error: text, or one JSON object\n"
     "a line with its time and level (default text)",
     [](ServiceOptions& o, const std::string& v) {
         // The format is set before the value is checked; an unknown value sets text and is then
         // refused.
         o.logFormat = v == "json" ? LOG_JSON : LOG_TEXT;
         return v == "text" || v == "json";
     },
     "text or json"},
    {"--seed", "FILE",
     "start from this rates file instead of the saved set (default: the\n"
     "saved set, else the bundled snapshot)",
     [](ServiceOptions& o, const std::string& v) { return !(o.seed = v).empty(); }, "a file"},
    {"--names", "FILE",
     "with --seed: currency names for its codes (default: the names\n"
     "people know them by)",
     [](ServiceOptions& o, const std::string& v) { return !(o.names = v).empty(); }, "a file"},
    {"--quote-date", "M/D/YYYY", "with --seed: the date its quotes show (default: the seed's own)",
     [](ServiceOptions& o, const std::string& v) { return IsQuoteDate(o.quoteDate = v); }, "M/D/YYYY"},
    {"--quote-time", "h:mmam",
     "with --seed: the time its quotes show (default: the seed's own,\n"
     "else 4:00pm)",
     [](ServiceOptions& o, const std::string& v) { return IsQuoteTime(o.quoteTime = v); }, "h:mmam or h:mmpm"},
    {"--import-history", "FILE",
     "import a euro reference rates history file (the 90-day or the full\n"
     "one) into the data folder's rate history, then exit: 0 imported,\n"
     "1 history unusable or folder in use, 2 file refused (default: serve)",
     [](ServiceOptions& o, const std::string& v) { return !(o.importHistory = v).empty(); }, "a file"},
    {"--check-config", nullptr,
     "with --config: read the configuration file and the providers' keys\n"
     "as a start or a reload would, say whether they are good and exit:\n"
     "0 good, 2 not (nothing else is touched; default: serve)",
     [](ServiceOptions& o, const std::string&) { return o.checkConfig = true; }, nullptr},
};

// Every command-line message ends with "(see --help)".
CommandLine Bad(std::string& error, std::string why)
{
    error = std::move(why) + " (see --help)";
    return BAD_COMMAND_LINE;
}

// The default provider (the euro reference rates) as the command line sets
// it: its address and interval each replace only their own field, and it is
// added, with its own defaults for the rest, when the list lacks it.
void ApplyFeedOptions(const ServiceOptions& o, std::vector<ProviderSettings>& providers)
{
    // Without either option the list is left exactly as configured.
    if (o.feedUrl.empty() && o.refreshSeconds == 0)
        return;
    const Provider& feed = DefaultProvider();
    auto it = std::find_if(providers.begin(), providers.end(),
                           [&](const ProviderSettings& p) { return p.provider == &feed; });
    // When the default provider is missing it is appended with its own address and interval; its
    // history fields stay empty.
    if (it == providers.end())
        it = providers.insert(providers.end(), ProviderSettings{&feed, feed.defaultUrl, {}, feed.defaultInterval});
    if (!o.feedUrl.empty())
        it->url = o.feedUrl;
    if (o.refreshSeconds != 0)
        it->intervalSeconds = o.refreshSeconds;
}

}  // namespace

std::string HelpText()
{
    constexpr std::size_t COLUMN = 30;
    std::string text = "usage: kelvix-rate-service [OPTION]...\n"
                       "Serves the currency page and the quote answers that Kelvix downloads, from a seed, the saved\n"
                       "set or the bundled snapshot, refreshed from rate providers.\n\n";
    // A head is padded to column 30, or to its own length plus two when longer; each further help
    // line is indented by 30 spaces. "  --listen HOST:PORT" is 20 characters and gets 10 spaces.
    auto add = [&](std::string head, std::string_view help) {
        head = "  " + head;
        head.resize(std::max(head.size() + 2, COLUMN), ' ');
        text += head;
        for (std::size_t at = 0, end; at < help.size(); at = end + 1) {
            // find returns npos on the last line, and min turns that into the end of the text.
            end = std::min(help.find('\n', at), help.size());
            if (at > 0)
                text += std::string(COLUMN, ' ');
            text += std::string(help.substr(at, end - at)) + "\n";
        }
    };
    for (const OptionEntry& option : OPTIONS)
        add(std::string(option.name) + (option.valueName ? std::string(" ") + option.valueName : ""), option.help);
    add("--help", "print this text and exit");
    add("--version", "print the version and exit");
    return text +
        "\n"
        "Exit status: 0 after a stop signal, 1 when it cannot start (data folder in use, address\n"
        "taken), 2 for a bad command line, configuration, key or seed. See kelvix-rate-service(1).\n";
}

// Only this one option is scanned, ahead of the full parse, so even a message about a bad command
// line uses the chosen form. The last occurrence wins, and any value but "json" gives text.
LogFormat LogFormatOfArguments(int argc, char** argv)
{
    LogFormat format = LOG_TEXT;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--log-format")
            format = std::string(argv[i + 1]) == "json" ? LOG_JSON : LOG_TEXT;
    return format;
}

CommandLine ParseArguments(int argc, char** argv, ServiceOptions& o, std::string& error)
{
    // Arguments are read left to right: --help or --version returns at once, but an unknown
    // argument before it fails first. A repeated option overwrites its earlier value.
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--help" || arg == "-h")
            return SHOW_HELP;
        if (arg == "--version")
            return SHOW_VERSION;
        auto option = std::find_if(std::begin(OPTIONS), std::end(OPTIONS),
                                   [&](const OptionEntry& entry) { return arg == entry.name; });
        if (option == std::end(OPTIONS))
            return Bad(error, "unknown argument " + arg.substr(0, 64));
        std::string value;
        if (option->valueName) {
            // The next argument is taken as the value even when it starts with "--".
            if (i + 1 >= argc)
                return Bad(error, arg + " needs " + option->refusal);
            value = argv[++i];
        }
        if (!option->take(o, value))
            return Bad(error, arg + " needs " + option->refusal);
    }
    // These checks need every argument read, so they come after the loop.
    if (o.seed.empty() && (!o.names.empty() || !o.quoteDate.empty() || !o.quoteTime.empty()))
        return Bad(error, "--names, --quote-date and --quote-time go with --seed");
    if (o.checkConfig && o.config.empty())
        return Bad(error, "--check-config needs --config FILE");
    return RUN_SERVICE;
}

int ApplyConfiguration(ServiceOptions& o, std::string& error)
{
    ServiceConfig config;
    if (!o.config.empty()) {
        std::string text, why;
        // The file is read with the same byte cap that ParseServiceConfig enforces.
        if (!ReadRegularFile(o.config, MAX_CONFIG_BYTES, true, text, why)) {
            error = "cannot read the configuration " + o.config + ": " + (why.empty() ? "no such file" : why);
            return 0;
        }
        if (!ParseServiceConfig(text, config, error)) {
            error = o.config + ": " + error;
            return 0;
        }
        // A listen address from the file applies only when the command line gave none, and a bad
        // one fails the whole configuration.
        if (!o.listenGiven && !config.listen.empty() && !ParseListen(config.listen, o)) {
            error = o.config + ": \"listen\" must be HOST:PORT";
            return 0;
        }
        if (!o.dataDirGiven && !config.dataDir.empty())
            o.dataDir = config.dataDir;
        // Offline holds when either the command line or the file asks for it.
        o.offline = o.offline || config.offline;
        // These two come only from the file; without --config they keep the values o already
        // holds.
        o.connectionsPerAddress = config.connectionsPerAddress;
        o.frontAddresses = config.frontAddresses;
    }
    // DefaultDataDir may itself be empty when neither variable gives an absolute path.
    if (o.dataDir.empty())
        o.dataDir = DefaultDataDir();
    // The list is rebuilt on every call, so a reload replaces the previous providers rather than
    // adding to them; offline leaves it empty.
    o.providers.clear();
    if (o.offline)
        return 1;
    // Without a "providers" key, or without a file, the one default provider runs with its own
    // address, interval and no key.
    if (!config.hasProviders) {
        config.providers.emplace_back();
        config.providers.back().provider = &DefaultProvider();
    }
    // A lambda with no capture converts to the GetEnv function pointer that
    // ProviderSpecsFromConfig takes.
    auto getenv = [](const char* name) -> const char* { return std::getenv(name); };
    if (!ProviderSpecsFromConfig(config.providers, getenv, o.providers, error)) {
        error = (o.config.empty() ? std::string() : o.config + ": ") + error;
        return 0;
    }
    // The command-line feed options go last, so they win over the file's address and interval for
    // the default provider.
    ApplyFeedOptions(o, o.providers);
    return 1;
}

}  // namespace kelvix::service
