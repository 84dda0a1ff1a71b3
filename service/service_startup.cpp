// Start-up of the service: the data folder taken, the first rate set (a
// seed, the saved set or the bundled snapshot) checked, and the history
// opened (or an import run instead).
#include "service/service_startup.h"

#include <chrono>
#include <ctime>
#include <filesystem>
#include <thread>
#include <vector>

#include "service/history/history_import.h"
#include "service/providers/ecb_feed.h"
#include "service/providers/ecb_history.h"
#include "service/rates/bundled_snapshot.h"
#include "service/rates/common_names.h"
#include "service/rates/data_folder.h"
#include "service/rates/rate_checks.h"
#include "service/rates/seed_json.h"

namespace kelvix::service {
namespace {

// Records where the bundled set's quotes came from (a saved set carries its own).
void MarkProvider(RateSet& set, const char* provider)
{
    for (CurrencyQuote& q : set.quotes)
        q.provider = provider;
}

// Passes a starting set through the checks every incoming set passes; the
// notes (skipped codes) and a rejection are logged.
int CheckStartingSet(RateSet& set, const std::set<std::string>& operatorCodes, const char* what, const StartupLog& say)
{
    SetRules rules{std::time(nullptr), &operatorCodes, nullptr};
    std::vector<std::string> notes;
    std::string error;
    int ok = CheckIncomingSet(set, rules, notes, error) && NormaliseRateSet(set);
    for (const std::string& note : notes)
        say(LEVEL_WARN, std::string(what) + ": " + note);
    if (!ok)
        say(LEVEL_ERROR, std::string("rejected the ") + what + ": " + (error.empty() ? "no currencies left" : error));
    return ok;
}

// The data folder's lock, waiting LOCK_GRACE for an instance that is just
// stopping to let go (so that a restart does not fail); 0 when another has it.
int LockWithGrace(const std::string& dataDir, const StartupLog& say)
{
    constexpr auto LOCK_GRACE = std::chrono::seconds(2);
    auto giveUp = std::chrono::steady_clock::now() + LOCK_GRACE;
    std::string error;
    int lock;  // stays open, and locked, until the process ends
    while ((lock = LockDataFolder(dataDir, error)) == LOCK_HELD && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (lock < 0) {
        say(LEVEL_ERROR, "cannot start: " + error);
        return 0;
    }
    return 1;
}

}  // namespace

int TakeDataFolder(std::string& dataDir, const StartupLog& say)
{
    if (dataDir.empty())
        return 1;
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    if (ec) {
        say(LEVEL_WARN, "cannot use data directory " + dataDir + " (" + ec.message() + "); nothing will be saved");
        dataDir.clear();
        return 1;
    }
    if (!LockWithGrace(dataDir, say))
        return 0;
    RemoveStaleSaveFiles(dataDir);
    return 1;
}

// The first rate set: the seed if given, else the saved set, else the bundled one.
// operatorCodes receives the codes of the names list, if any.
int LoadStartingSet(const ServiceOptions& o, RateSet& set, const char*& source, std::set<std::string>& operatorCodes,
                    const StartupLog& say)
{
    if (!o.seed.empty()) {
        std::string text, names, error;
        auto read = [&error, &say](const char* what, const std::string& path, std::string& into) {
            if (ReadRegularFile(path, MAX_RATE_DOCUMENT_BYTES, true, into, error))
                return true;
            say(LEVEL_ERROR,
                std::string("cannot read ") + what + " " + path + ": " + (error.empty() ? "no such file" : error));
            return false;
        };
        if (!read("seed", o.seed, text) || (!o.names.empty() && !read("names", o.names, names)))
            return 0;
        SeedOptions options;
        options.namesJson = o.names.empty() ? nullptr : &names;
        options.date = o.quoteDate;
        options.time = o.quoteTime;
        if (!ParseSeed(text, options, set, error)) {
            say(LEVEL_ERROR, "bad seed " + o.seed + ": " + error);
            return 0;
        }
        if (!o.names.empty())
            operatorCodes = NameListCodes(names);
        source = "seed";  // an operator's file: its quotes' provider is not known
        return CheckStartingSet(set, operatorCodes, "seed", say);
    }
    std::string error;
    if (LoadRateSetFile(o.dataDir, set, error)) {
        // Names other than the bare code came from an operator's names list;
        // a set saved before the common names gets them.
        std::set<std::string> named = CodesWithNames(set);
        if (int renamed = AdoptCommonNames(set))
            say(LEVEL_INFO, "saved set: " + std::to_string(renamed) + " currencies now go by their common names");
        if (CheckStartingSet(set, named, "saved set", say)) {
            source = "saved set";
            return 1;
        }
    } else if (!error.empty()) {
        say(LEVEL_WARN, "ignored the saved set: " + error);
    }
    // A lost or new data folder: the bundled snapshot serves until a provider answers.
    if (!o.dataDir.empty())
        say(LEVEL_WARN, "no usable saved set in " + o.dataDir + "; starting from the bundled snapshot");
    source = "bundled snapshot";
    int ok = LoadBundledSnapshot(set);
    MarkProvider(set, BUNDLED_PROVIDER);
    return ok;
}

// Saves a seed unless the saved set already holds exactly it; 0 when the save failed.
int SaveSeed(const std::string& dataDir, const RateSet& set, const StartupLog& say)
{
    RateSet saved;
    std::string error;
    if (LoadRateSetFile(dataDir, saved, error) && SameRateSets(saved, set)) {
        say(LEVEL_INFO, "the seed matches the saved set in " + dataDir + "; not rewritten");
        return 1;
    }
    int ok = SaveRateSetFile(dataDir, set, error);
    say(ok ? LEVEL_INFO : LEVEL_WARN, "seed: " + DescribeSave(dataDir, ok, error));
    return ok;
}

std::vector<HistoryRow> RecordStartingSet(HistoryStore* history, const RateSet& set, const StartupLog& say)
{
    if (!history)
        return {};
    std::vector<HistoryRow> rows = HistoryRowsOfSet(set);
    std::erase_if(rows, [](const HistoryRow& row) { return row.provider.empty() || row.provider == BUNDLED_PROVIDER; });
    long written = 0;
    std::string error;
    if (rows.empty())
        return {};
    if (!RecordMissingHistory(*history, rows, written, error)) {
        say(LEVEL_WARN, "history: the saved set's quotes not recorded (" + error + "); tried again with the next set");
        return rows;
    }
    if (written > 0)
        say(LEVEL_INFO, "history: recorded " + std::to_string(written) + " quotes of the saved set that it lacked");
    return {};
}

int StartHistory(std::shared_ptr<HistoryStore>& kept, const std::string& dataDir, const std::string& importFile,
                 const StartupLog& say, const std::atomic<bool>* stop)
{
    auto history = std::make_shared<HistoryStore>();
    std::vector<std::string> notes;
    int opened = !dataDir.empty() && OpenHistoryStore(*history, dataDir, notes);
    for (const std::string& note : notes)
        say(LEVEL_WARN, note);
    if (opened)
        say(LEVEL_INFO,
            "history: " + std::to_string(CurrentHistory(*history)->series.size()) + " currencies in " + history->path);
    if (importFile.empty()) {
        if (opened)
            kept = std::move(history);
        return -1;
    }
    if (!opened) {
        say(LEVEL_ERROR, "cannot import " + importFile + ": no usable history in the data directory");
        return 1;
    }
    // Read a piece at a time into compact days: the file is never held whole.
    std::string error;
    HistoryDays days;
    bool stopped = false;
    {
        EcbHistoryReader reader(days);
        auto take = [&](std::string_view piece) {
            stopped = stop && stop->load();
            return !stopped && ReadEcbHistory(reader, piece, false, error);
        };
        if (!ReadRegularFileInPieces(importFile, MAX_HISTORY_DOCUMENT_BYTES, true, take, error) ||
            !ReadEcbHistory(reader, {}, true, error)) {
            if (stopped) {
                say(LEVEL_WARN, "import of " + importFile + " stopped; nothing written");
                return 1;
            }
            say(LEVEL_ERROR,
                "cannot import " + importFile + ": " + (error.empty() ? "no such file" : error) + "; nothing written");
            return 2;
        }
    }
    say(LEVEL_INFO, "import: read " + std::to_string(days.days.size()) + " days of " +
                        std::to_string(days.codes.size()) + " currencies from " + importFile + "; writing them");
    // One transaction: a stop or a failure leaves the history as it was.
    HistoryImport result;
    SetRules rules{std::time(nullptr), nullptr, nullptr};
    int ok = ImportHistoryDays(*history, days, "ecb", rules, result, {0, stop});
    for (const std::string& note : result.notes)
        say(LEVEL_INFO, "import: " + note);
    if (result.stopped) {
        say(LEVEL_WARN, "import of " + importFile + " stopped; nothing written");
        return 1;
    }
    if (!ok) {
        say(LEVEL_ERROR, "cannot import " + importFile + ": " + result.error + "; nothing written");
        return 2;
    }
    say(LEVEL_INFO, "imported " + std::to_string(result.days) + " days from " + importFile + " into " + history->path);
    return 0;
}

}  // namespace kelvix::service
