// ages.json: written after each fetch, read at start.
#include "service/providers/provider_ages.h"

#include <algorithm>
#include <mutex>

#include "service/json_doc.h"
#include "service/rates/data_folder.h"

namespace kelvix::service {
namespace {

using nlohmann::json;

// Any other format value makes the file count as damaged, not as empty.
constexpr char AGES_FORMAT[] = "kelvix-ages-1";
constexpr std::size_t MAX_AGES_BYTES = 64 * 1024;
// A file listing more providers than this is treated as damaged.
constexpr std::size_t MAX_AGES_PROVIDERS = 16;

// A time read back: a whole number of seconds from 1970 to now; else 0.
long long TimeOf(const json* value, long long now)
{
    // Only positive integers no later than now are kept. With now = 1000: 800 gives 800, 1500
    // gives 0, -5 gives 0, and a float or string gives 0.
    if (!value || !value->is_number_integer())
        return 0;
    long long t = value->get<long long>();
    return t > 0 && t <= now ? t : 0;
}

}  // namespace

int LoadServiceAges(const std::string& dataDir, long long now, ServiceAges& ages, std::string& error)
{
    // Cleared first, so every failed load leaves empty ages.
    ages = {};
    std::string text;
    // Without a data directory it returns 0 and leaves error untouched.
    if (dataDir.empty() || !ReadRegularFile(dataDir + "/" + AGES_FILE_NAME, MAX_AGES_BYTES, false, text, error))
        return 0;
    json doc = ParseJsonNoRepeats(text);
    const json* format = Member(doc, "format");
    const json* providers = Member(doc, "providers");
    // A damaged file yields no ages at all, not a partial set.
    if (!format || *format != AGES_FORMAT || !providers || !providers->is_array() ||
        providers->size() > MAX_AGES_PROVIDERS) {
        error = dataDir + "/" + AGES_FILE_NAME + " is damaged";
        return 0;
    }
    ages.ratesChanged = TimeOf(Member(doc, "rates_changed"), now);
    for (const json& p : *providers) {
        const json* name = Member(p, "name");
        const json* failures = Member(p, "failures_in_row");
        // An entry with no string name, or one naming an unknown provider, is skipped and does not
        // make the file damaged.
        if (!name || !name->is_string() || !FindProvider(name->get<std::string>()))
            continue;
        ProviderAges a;
        a.name = name->get<std::string>();
        a.since = TimeOf(Member(p, "first_run"), now);
        a.lastSuccess = TimeOf(Member(p, "last_accepted"), now);
        a.failingSince = TimeOf(Member(p, "failing_since"), now);
        a.newestQuote = TimeOf(Member(p, "newest_quote"), now);
        // The count is capped at 1000000 so it fits an int; a non-integer or non-positive value
        // leaves 0.
        if (failures && failures->is_number_integer() && failures->get<long long>() > 0)
            a.failuresInRow = int(std::min<long long>(failures->get<long long>(), 1000000));
        ages.providers.push_back(std::move(a));
    }
    return 1;
}

// The ages of the providers on the board, and those kept for providers not
// on it (an offline run, a provider configured again later keeps its own).
int SaveServiceAges(const ProviderRunner& r, std::string& error)
{
    // With no data directory there is nothing to keep, and that counts as success.
    if (r.dataDir.empty())
        return 1;
    // Provider threads save one at a time, each the board as it is then.
    static std::mutex saving;
    // The mutex is static, so every caller in the process shares it. Each load-merge-write
    // finishes before the next one starts.
    std::lock_guard<std::mutex> lock(saving);
    ServiceAges kept;
    std::string ignored;
    // The previous file is read so that providers not on the board keep their entries. If it
    // cannot be read, only the board's entries are written.
    LoadServiceAges(r.dataDir, std::time(nullptr), kept, ignored);
    std::vector<ProviderAges> providers;
    for (const ProviderStatus& p : ReadProviderBoard(r.board))
        providers.push_back({p.provider->name, p.since, p.lastSuccess, p.failingSince, p.failuresInRow, p.newestQuote});
    // Board entries come first; a kept entry is added only when no board entry has its name, so
    // the board wins.
    for (const ProviderAges& a : kept.providers) {
        if (std::none_of(providers.begin(), providers.end(), [&](const ProviderAges& p) { return p.name == a.name; }))
            providers.push_back(a);
    }
    json doc = {{"format", AGES_FORMAT}, {"providers", json::array()}};
    // rates_changed is written only when the store has a current snapshot; when it is left out, it
    // loads back as 0.
    if (std::shared_ptr<const RateSnapshot> rates = r.store ? CurrentRates(*r.store) : nullptr)
        doc["rates_changed"] = (long long)rates->modifiedAt;
    for (const ProviderAges& a : providers) {
        doc["providers"].push_back({{"name", a.name},
                                    {"first_run", a.since},
                                    {"last_accepted", a.lastSuccess},
                                    {"failing_since", a.failingSince},
                                    {"failures_in_row", a.failuresInRow},
                                    {"newest_quote", a.newestQuote}});
    }
    // The trailing newline ends the file's single line of JSON.
    return ReplaceDataFile(r.dataDir, AGES_FILE_NAME, doc.dump() + "\n", false, error);
}

void RestoreProviderAges(ProviderRunner& r, const ServiceAges& ages)
{
    // Runs under r.mutex, so provider threads never see a half-restored status.
    std::lock_guard<std::mutex> lock(r.mutex);
    for (ProviderStatus& status : r.status) {
        for (const ProviderAges& a : ages.providers) {
            if (a.name != status.provider->name)
                continue;
            // since only moves earlier. A kept first run older than InitProviders' now replaces
            // it; a zero or later value is ignored.
            if (a.since && a.since < status.since)
                status.since = a.since;
            status.lastSuccess = a.lastSuccess;
            status.newestQuote = a.newestQuote;
            status.failingSince = a.failingSince;
            // Keeps the two fields consistent: a kept failingSince with 0 failures gives 1, and no
            // failingSince gives 0 whatever the count.
            status.failuresInRow = a.failingSince ? std::max(1, a.failuresInRow) : 0;
        }
    }
    // Posted so that board readers see the restored ages.
    PostProviderBoard(r.board, r.status);
}

}  // namespace kelvix::service
