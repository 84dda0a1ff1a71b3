// The answer cache: the same bytes as rendering afresh, one render per
// distinct request and rate set, nothing stale after a swap, and its bounds.
#include <gtest/gtest.h>

#include "service/history/history_csv.h"
#include "service/server/answer_cache.h"
#include "tests/service/fixtures.h"

namespace kelvix::service::test {
namespace {

const char* const TARGETS[] = {
    "/currency?u",
    "/currency",
    "/d/quotes.csv?s=USDEUR=X,USDJPY=X&f=sl1d1t1ba&e=.csv",
    "/d/quotes.csv?s=USDJPY=X,USDEUR=X&f=sl1d1t1ba&e=.csv",
    "http://127.0.0.1:8573/d/quotes.csv?s=USDEUR=X,USDJPY=X&f=sl1d1t1ba&e=.csv",
    "/d/quotes.csv?s=usdeur=x,USDXYZ=X,%22%0D%0A",
    "/d/quotes.csv",
    "/favicon.ico",
    "*",
};

TEST(AnswerCache, AnswersAreTheRenderedOnesAndRenderedOncePerSet)
{
    auto rates = MakeSnapshot(MakeSet({{"EUR", 0.9}, {"JPY", 150}, {"USD", 1}}));
    AnswerCache cache;
    for (int round = 0; round < 2; ++round) {
        for (const char* target : TARGETS) {
            SCOPED_TRACE(target);
            ServiceReply fresh = AnswerRequest(*rates, target);
            std::shared_ptr<const ServiceReply> cached = CachedAnswer(cache, rates, target);
            EXPECT_EQ(cached->status, fresh.status);
            EXPECT_EQ(cached->body, fresh.body);
            EXPECT_STREQ(cached->contentType, fresh.contentType);
        }
    }
    // The page and four distinct queries (the absolute form shares the first
    // query's entry); 404 and 400 are fixed texts.
    EXPECT_EQ(cache.renders, 5);
}

TEST(AnswerCache, ASwapDropsEveryAnswerOfTheOldSet)
{
    auto before = MakeSnapshot(MakeSet({{"EUR", 0.9}, {"USD", 1}}, "1/1/2020"));
    auto after = MakeSnapshot(MakeSet({{"EUR", 0.8}, {"GBP", 0.7}, {"USD", 1}}, "2/2/2021"));
    AnswerCache cache;
    const char* quote = "/d/quotes.csv?s=USDEUR=X,USDGBP=X";
    CachedAnswer(cache, before, quote);
    CachedAnswer(cache, before, "/currency?u");
    EXPECT_EQ(CachedAnswer(cache, after, quote)->body, AnswerRequest(*after, quote).body);
    EXPECT_EQ(CachedAnswer(cache, after, "/currency?u")->body, after->page);
}

// Bytes of a cache's entries of one kind: keys and bodies.
std::size_t HeldBytes(const AnswerCache::Replies& replies)
{
    std::size_t bytes = 0;
    for (const auto& [key, reply] : replies)
        bytes += key.size() + reply->body.size();
    return bytes;
}

TEST(AnswerCache, StaysWithinItsBoundsAndStillAnswers)
{
    struct Case {
        const char* what;
        AnswerCacheLimits limits;
        std::size_t queryPadding;
    };
    const Case cases[] = {
        {"entries", {4, 1 << 20, 4096}, 0},
        {"bytes", {1000, 600, 4096}, 0},
        {"key length", {1000, 1 << 20, 64}, 100},
    };
    auto rates = MakeSnapshot(MakeSet({{"EUR", 0.9}, {"USD", 1}}));
    std::shared_ptr<const HistorySnapshot> history;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AnswerCache cache;
        cache.limits = c.limits;
        for (int i = 0; i < 50; ++i) {
            std::string target =
                "/d/quotes.csv?s=USDEUR=X,X" + std::to_string(i) + "&p=" + std::string(c.queryPadding, 'p');
            EXPECT_EQ(CachedAnswer(cache, rates, target)->body, AnswerRequest(*rates, target).body);
            // History queries share the bounds; every seventh a new history is served.
            if (i % 7 == 0)
                history =
                    HistoryWithRows(nullptr, {{"EUR", 20000, 0.9 + i / 1000.0, 0, "t"}, {"USD", 20000, 1, 0, "t"}});
            std::string query = "s=USDEUR&d=" + std::to_string(i + 1) + "&p=" + std::string(c.queryPadding, 'p');
            std::string body;
            BuildHistoryCsv(*history, query, body);
            EXPECT_EQ(CachedHistoryAnswer(cache, history, query)->body, body);
            EXPECT_LE(cache.quotes.size() + cache.histories.size(), c.limits.maxEntries);
            EXPECT_LE(cache.bytes + cache.historyBytes, c.limits.maxBytes);
            EXPECT_EQ(cache.historyBytes, HeldBytes(cache.histories));  // the old history's answers released
        }
    }
}

}  // namespace
}  // namespace kelvix::service::test
