// Start-up of the service: the history opened (or an import run instead).
#include "service/service_startup.h"

#include <ctime>

#include "service/history/history_import.h"
#include "service/providers/ecb_feed.h"
#include "service/rates/data_folder.h"

namespace kelvix::service {

int StartHistory(std::shared_ptr<HistoryStore>& kept, const std::string& dataDir, const std::string& importFile, const HistoryLog& say)
{
    auto history = std::make_shared<HistoryStore>();
    std::vector<std::string> notes;
    int opened = !dataDir.empty() && OpenHistoryStore(*history, dataDir, notes);
    for (const std::string& note : notes)
        say(LEVEL_WARN, note);
    if (opened)
        say(LEVEL_INFO, "history: " + std::to_string(CurrentHistory(*history)->series.size()) + " currencies in " +
                            history->path);
    if (importFile.empty()) {
        if (opened)
            kept = std::move(history);
        return -1;
    }
    if (!opened) {
        say(LEVEL_ERROR, "cannot import " + importFile + ": no usable history in the data directory");
        return 1;
    }
    std::string text, error;
    std::vector<RateSet> days;
    if (!ReadRegularFile(importFile, MAX_HISTORY_DOCUMENT_BYTES, true, text, error) ||
        !ParseEcbHistory(text, days, error)) {
        say(LEVEL_ERROR, "cannot import " + importFile + ": " + (error.empty() ? "no such file" : error) + "; nothing written");
        return 2;
    }
    HistoryImport result;
    SetRules rules{std::time(nullptr), nullptr, nullptr};
    int ok = ImportHistoryDays(*history, std::move(days), "ecb", rules, result);
    for (const std::string& note : result.notes)
        say(LEVEL_INFO, "import: " + note);
    if (!ok) {
        say(LEVEL_ERROR, "cannot import " + importFile + ": " + result.error + "; nothing written");
        return 2;
    }
    say(LEVEL_INFO, "imported " + std::to_string(result.days) + " days from " + importFile + " into " + history->path);
    return 0;
}

}  // namespace kelvix::service
