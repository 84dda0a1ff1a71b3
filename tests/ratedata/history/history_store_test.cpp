// The rate histories kept for use without the service: the store's strict
// reader against every damaged shape, the round trip, a pair's older days
// kept within its longest range, the bound of twenty pairs, and the
// replacement of the file on a simulated folder whose writes and renames fail.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ratedata/history/history_date.h"
#include "ratedata/history/history_store.h"

namespace {

HistoryPair Pair(const char* domestic, const char* foreign)
{
    return HistoryPair{CurrencyCodeFromText(domestic), CurrencyCodeFromText(foreign)};
}

int32_t Day(const char* text)
{
    int32_t day = 0;
    EXPECT_TRUE(ReadDateText(text, &day)) << text;
    return day;
}

// count lines of days in a row ending on `last`, rates rising from 100.
std::string Lines(const char* last, int count, double step = 0.5)
{
    std::string lines;
    for (int i = count - 1; i >= 0; --i) {
        char date[DATE_TEXT_CAPACITY];
        ComposeDateText(Day(last) - i, date);
        lines += std::string(date) + "," + std::to_string(100 + step * (count - 1 - i)).substr(0, 7) + "\n";
    }
    return lines;
}

const char* const HEADING = "Kelvix rate history 1\n";

struct Read {
    bool ok = false;
    std::vector<KeptSeries> entries;
};

Read ReadStore(const std::string& bytes)
{
    auto points = std::make_unique<HistoryPoint[]>(HISTORY_MAX_DAYS);
    HistoryStoreIndex index;
    Read read;
    read.ok = ReadHistoryStore(bytes.data(), static_cast<uint32_t>(bytes.size()), &index, points.get()) != 0;
    read.entries.assign(index.entries, index.entries + index.count);
    return read;
}

KeptSeries Fresh(const HistoryPair& pair, uint32_t days, const char* saved, const std::string& body)
{
    KeptSeries fresh;
    fresh.pair = pair;
    fresh.days = days;
    fresh.savedDay = Day(saved);
    fresh.body = body.data();
    fresh.size = static_cast<uint32_t>(body.size());
    return fresh;
}

// The store after fresh was kept over `before` (its bytes); "" when not
// composed. (A Read points into the bytes it was read from: keep them.)
std::string Compose(const std::string& before, const KeptSeries& fresh)
{
    auto points = std::make_unique<HistoryPoint[]>(HISTORY_MAX_DAYS);
    HistoryStoreIndex kept;
    ReadHistoryStore(before.data(), static_cast<uint32_t>(before.size()), &kept, points.get());
    std::vector<char> out(HISTORY_STORE_LIMIT);
    const uint32_t size = ComposeHistoryStore(kept, fresh, out.data(), HISTORY_STORE_LIMIT, points.get());
    return std::string(out.data(), size);
}

TEST(HistoryStore, RoundTrip)
{
    const std::string body = Lines("2025-06-25", 3);
    const std::string store = Compose("", Fresh(Pair("EUR", "JPY"), 90, "2025-06-26", body));
    EXPECT_EQ(store, std::string(HEADING) + "EURJPY 90 2025-06-26 " + std::to_string(body.size()) + "\n" + body);
    const Read read = ReadStore(store);
    ASSERT_TRUE(read.ok);
    ASSERT_EQ(read.entries.size(), 1u);
    EXPECT_EQ(read.entries[0].pair, Pair("EUR", "JPY"));
    EXPECT_EQ(read.entries[0].days, 90u);
    EXPECT_EQ(read.entries[0].savedDay, Day("2025-06-26"));
    EXPECT_EQ(std::string(read.entries[0].body, read.entries[0].size), body);

    // An answer whose last line has no LF is kept with one; CR LF lines as they came.
    const std::string open = "2025-06-24,141.5\r\n2025-06-25,141.89";
    const std::string second = Compose(store, Fresh(Pair("USD", "GBP"), 30, "2025-06-26", open));
    const Read both = ReadStore(second);
    ASSERT_TRUE(both.ok);
    ASSERT_EQ(both.entries.size(), 2u);
    EXPECT_EQ(both.entries[0].pair, Pair("USD", "GBP"));
    EXPECT_EQ(std::string(both.entries[0].body, both.entries[0].size), open + "\n");
    EXPECT_EQ(both.entries[1].pair, Pair("EUR", "JPY"));
}

// Every shape that is not a store as written here is refused whole.
TEST(HistoryStore, EveryDamagedShapeIsRefusedWhole)
{
    const std::string body = Lines("2025-06-25", 3);
    const std::string size = std::to_string(body.size());
    const std::string good = std::string(HEADING) + "EURJPY 90 2025-06-26 " + size + "\n" + body;
    ASSERT_TRUE(ReadStore(good).ok);
    std::string twentyOne = HEADING;
    for (int i = 0; i < 21; ++i)
        twentyOne += "EUR" + std::string(1, 'A') + std::string(1, 'A') + std::string(1, char('A' + i)) + " 90 " +
            "2025-06-26 " + size + "\n" + body;
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"another heading", "Kelvix rate history 2\n"},
        {"the heading without its end", "Kelvix rate history 1"},
        {"lower-case codes", std::string(HEADING) + "eurjpy 90 2025-06-26 " + size + "\n" + body},
        {"one currency twice", std::string(HEADING) + "EUREUR 90 2025-06-26 " + size + "\n" + body},
        {"no days", std::string(HEADING) + "EURJPY 0 2025-06-26 " + size + "\n" + body},
        {"more days than a request spans", std::string(HEADING) + "EURJPY 3651 2025-06-26 " + size + "\n" + body},
        {"a leading zero", std::string(HEADING) + "EURJPY 090 2025-06-26 " + size + "\n" + body},
        {"a day that does not exist", std::string(HEADING) + "EURJPY 90 2025-02-30 " + size + "\n" + body},
        {"two blanks", std::string(HEADING) + "EURJPY  90 2025-06-26 " + size + "\n" + body},
        {"CR LF after the pair's line", std::string(HEADING) + "EURJPY 90 2025-06-26 " + size + "\r\n" + body},
        {"a size beyond the end", std::string(HEADING) + "EURJPY 90 2025-06-26 " + size + "9\n" + body},
        {"a size short of the lines", good.substr(0, good.size() - 1)},
        {"a byte after the last series", good + "x"},
        {"no lines", std::string(HEADING) + "EURJPY 90 2025-06-26 0\n"},
        {"lines that are no series", std::string(HEADING) + "EURJPY 90 2025-06-26 14\n<html></html>\n"},
        {"days falling", std::string(HEADING) + "EURJPY 90 2025-06-26 34\n2025-06-25,141.5\n2025-06-24,141.8\n"},
        {"more days than it covers",
         std::string(HEADING) + "EURJPY 2 2025-06-26 34\n2025-06-23,141.5\n2025-06-25,141.8\n"},
        {"a pair twice", good + good.substr(std::string(HEADING).size())},
        {"twenty-one pairs", twentyOne},
        {"larger than the largest store", good + std::string(HISTORY_STORE_LIMIT, '\n')},
    };
    for (const auto& c : cases) {
        const Read read = ReadStore(c.bytes);
        EXPECT_FALSE(read.ok) << c.what;
        EXPECT_TRUE(read.entries.empty()) << c.what;
    }
    EXPECT_TRUE(ReadStore(HEADING).ok) << "a store without a pair";
}

// A new series of a pair joins the older days its kept series holds, as far
// back as the longer of the two ranges reaches from the new newest day.
TEST(HistoryStore, APairKeepsItsOlderDaysWithinItsLongestRange)
{
    const HistoryPair pair = Pair("EUR", "JPY");
    const std::string tenDays = Lines("2025-06-20", 10);  // 06-11 to 06-20
    const std::string before = Compose("", Fresh(pair, 10, "2025-06-20", tenDays));
    const std::string three = Lines("2025-06-25", 3, 2);  // 06-23 to 06-25
    const std::string after = Compose(before, Fresh(pair, 5, "2025-06-26", three));
    const Read read = ReadStore(after);
    ASSERT_TRUE(read.ok);
    ASSERT_EQ(read.entries.size(), 1u);
    EXPECT_EQ(read.entries[0].days, 10u);
    EXPECT_EQ(read.entries[0].savedDay, Day("2025-06-26"));
    // 06-16 to 06-20 of the old series (10 days back from 06-25), then the new.
    EXPECT_EQ(std::string(read.entries[0].body, read.entries[0].size),
              tenDays.substr(tenDays.find("2025-06-16")) + three);

    // A new series that reaches back over the old one replaces its days.
    const std::string again = Lines("2025-06-25", 10, 3);
    const std::string over = Compose(before, Fresh(pair, 10, "2025-06-26", again));
    const Read replaced = ReadStore(over);
    ASSERT_TRUE(replaced.ok);
    EXPECT_EQ(std::string(replaced.entries[0].body, replaced.entries[0].size), again);
}

TEST(HistoryStore, NothingIsComposedOfWhatIsNoSeries)
{
    const std::string none;
    const std::string three = Lines("2025-06-25", 3);
    KeptSeries beforeTheYears = Fresh(Pair("EUR", "JPY"), 90, "1000-01-01", three);
    --beforeTheYears.savedDay;
    const struct {
        const char* what;
        KeptSeries fresh;
    } cases[] = {
        {"an empty answer", Fresh(Pair("EUR", "JPY"), 90, "2025-06-26", none)},
        {"no pair", Fresh(Pair("EUR", "EUR"), 90, "2025-06-26", three)},
        {"days spanning more than asked", Fresh(Pair("EUR", "JPY"), 2, "2025-06-26", three)},
        {"a saved day before the calendar's years", beforeTheYears},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Compose("", c.fresh), "") << c.what;
}

// The twenty most recently charted pairs are kept, the newest first; charting
// a kept pair again brings it to the front.
TEST(HistoryStore, TwentyPairsAtMostTheNewestFirst)
{
    const std::string body = Lines("2025-06-25", 5);
    std::string store;
    std::vector<HistoryPair> charted;
    for (int i = 0; i < 25; ++i) {
        const std::string foreign = std::string("AA") + char('A' + i);
        charted.push_back(Pair("EUR", foreign.c_str()));
        store = Compose(store, Fresh(charted.back(), 30, "2025-06-26", body));
        ASSERT_FALSE(store.empty()) << i;
    }
    Read read = ReadStore(store);
    ASSERT_TRUE(read.ok);
    ASSERT_EQ(read.entries.size(), HISTORY_STORE_PAIRS);
    for (uint32_t i = 0; i < HISTORY_STORE_PAIRS; ++i)
        EXPECT_EQ(read.entries[i].pair, charted[24 - i]) << i;

    const std::string again = Compose(store, Fresh(charted[10], 30, "2025-06-26", body));
    read = ReadStore(again);
    ASSERT_EQ(read.entries.size(), HISTORY_STORE_PAIRS);
    EXPECT_EQ(read.entries[0].pair, charted[10]);
    EXPECT_EQ(read.entries[1].pair, charted[24]);
    EXPECT_EQ(read.entries[19].pair, charted[5]);  // none dropped: the pair was kept already
}

// A folder in memory whose write or rename can be made to fail; a failing
// write leaves what it wrote so far.
struct Folder {
    std::map<std::string, std::string> files;
    bool failWrite = false;
    bool failMove = false;
    int writes = 0;

    static Folder& Of(void* context) { return *static_cast<Folder*>(context); }

    static uint32_t ReadFile(void* context, const char* name, char* buffer, uint32_t capacity, uint32_t* size)
    {
        const auto found = Of(context).files.find(name);
        if (found == Of(context).files.end())
            return 0;
        *size = static_cast<uint32_t>(std::min<size_t>(found->second.size(), capacity));
        found->second.copy(buffer, *size);
        return 1;
    }

    static uint32_t WriteFile(void* context, const char* name, const char* bytes, uint32_t size)
    {
        Folder& folder = Of(context);
        ++folder.writes;
        folder.files[name] = std::string(bytes, folder.failWrite ? size / 2 : size);
        return !folder.failWrite;
    }

    static uint32_t MoveFile(void* context, const char* from, const char* to)
    {
        Folder& folder = Of(context);
        if (folder.failMove || !folder.files.count(from))
            return 0;
        folder.files[to] = folder.files[from];
        folder.files.erase(from);
        return 1;
    }

    static void RemoveFile(void* context, const char* name) { Of(context).files.erase(name); }

    HistoryStoreFiles Ops() { return HistoryStoreFiles{this, ReadFile, WriteFile, MoveFile, RemoveFile}; }
};

TEST(HistoryStore, ReplacedWholeOrNotAtAll)
{
    auto work = std::make_unique<HistoryStoreWork>();
    const std::string body = Lines("2025-06-25", 5);
    const KeptSeries yen = Fresh(Pair("EUR", "JPY"), 90, "2025-06-26", body);
    const KeptSeries pound = Fresh(Pair("EUR", "GBP"), 90, "2025-06-26", body);

    Folder folder;
    ASSERT_TRUE(KeepHistorySeries(folder.Ops(), *work, yen));
    const std::string kept = folder.files[HISTORY_STORE_FILE_NAME];
    EXPECT_EQ(folder.files.size(), 1u);
    KeptSeries found;
    ASSERT_TRUE(FindKeptSeries(folder.Ops(), *work, yen.pair, &found));
    EXPECT_EQ(std::string(found.body, found.size), body);
    EXPECT_FALSE(FindKeptSeries(folder.Ops(), *work, pound.pair, &found));

    for (const char* failing : {"write", "rename"}) {
        SCOPED_TRACE(failing);
        folder.failWrite = std::string(failing) == "write";
        folder.failMove = !folder.failWrite;
        EXPECT_FALSE(KeepHistorySeries(folder.Ops(), *work, pound));
        EXPECT_EQ(folder.files.size(), 1u) << "a new file was left";
        EXPECT_EQ(folder.files[HISTORY_STORE_FILE_NAME], kept);
    }
    folder.failWrite = folder.failMove = false;

    // A damaged or oversized store is found empty and written anew.
    for (const std::string& damaged : {kept.substr(0, kept.size() - 1), kept + std::string(HISTORY_STORE_LIMIT, 'x')}) {
        folder.files[HISTORY_STORE_FILE_NAME] = damaged;
        EXPECT_FALSE(FindKeptSeries(folder.Ops(), *work, yen.pair, &found));
        ASSERT_TRUE(KeepHistorySeries(folder.Ops(), *work, pound));
        const Read read = ReadStore(folder.files[HISTORY_STORE_FILE_NAME]);
        ASSERT_TRUE(read.ok);
        ASSERT_EQ(read.entries.size(), 1u);
        EXPECT_EQ(read.entries[0].pair, pound.pair);
    }
}

}  // namespace
