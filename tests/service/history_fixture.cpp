// The 2014 history store the history and API tests answer from.
#include "tests/service/history_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "service/history/history_import.h"
#include "service/providers/ecb_feed.h"
#include "service/providers/ecb_history.h"
#include "tests/service/fixtures.h"

namespace kelvix::service::test {

// Returns the store even when opening, parsing or importing fails; the test only learns of the
// failure through ADD_FAILURE, which carries the parser's and the importer's messages.
std::shared_ptr<HistoryStore> Store2014(const char* name)
{
    namespace fs = std::filesystem;
    fs::path dir = fs::path(::testing::TempDir()) / name;
    // Removes whatever the folder already holds, so the store opens empty and the import starts
    // from no days.
    fs::remove_all(dir);
    fs::create_directories(dir);
    auto store = std::make_shared<HistoryStore>();
    std::vector<std::string> notes;
    std::vector<RateSet> days;
    std::string why;
    HistoryImport result;
    // The || chain stops at the first failing step, so no later step runs on an unopened store or
    // on days that were never parsed.
    if (!OpenHistoryStore(*store, dir.string(), notes) ||
        !ParseEcbHistory(SourceFile("tests/fixtures/ecb/ecb-hist-90d-2014-05-06.xml"), days, why) ||
        !ImportHistoryDays(*store, std::move(days), "ecb", {MAY_2014, nullptr, nullptr}, result))
        ADD_FAILURE() << "no 2014 history: " << why << result.error;
    return store;
}

}  // namespace kelvix::service::test
