// The answer cache: the page and each distinct quote, history or API query
// rendered once per rate set (or history) and shared by every request after.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "service/history/history_snapshot.h"
#include "service/providers/consensus.h"
#include "service/rates/rate_store.h"
#include "service/server/routes.h"

namespace kelvix::service {

// Answers rendered once per rate set: the page and each distinct quote query
// (its symbol list) are built on first request and shared afterwards. The
// entries belong to one snapshot and are dropped when another is served;
// when the bounds are reached the entries are dropped and refilled, so
// queries made up to fill the cache cost one render each and no memory.
struct AnswerCacheLimits {
    std::size_t maxEntries = 512;
    std::size_t maxBytes = 8 * 1024 * 1024;  // bodies and keys
    std::size_t maxKeyBytes = 4096;          // longer queries are answered uncached
};

// What the providers' consensus holds back, as the API tells it: the codes
// with a value held back now, judged from a board (again after a minute,
// since a value held goes stale with time), and when that list last changed.
struct HeldValues {
    std::shared_ptr<const ConsensusBoard> board;
    std::time_t checkedAt = 0;
    std::vector<std::string> codes;  // sorted
    std::time_t changedAt = 0;
    std::time_t earlierChangedAt = 0;
};

struct StringHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

struct AnswerCache {
    AnswerCacheLimits limits;
    std::mutex mutex;
    std::shared_ptr<const RateSnapshot> rates;  // the set the entries were rendered from
    std::uint64_t setTag = 0;                   // its identity, part of every entity tag
    std::shared_ptr<const ServiceReply> page;
    using Replies = std::unordered_map<std::string, std::shared_ptr<const ServiceReply>, StringHash, std::equal_to<>>;
    Replies quotes;
    std::size_t bytes = 0;  // of the quotes' entries
    // History queries, dropped when another history is served; both kinds
    // share the bounds.
    std::shared_ptr<const HistorySnapshot> history;
    Replies histories;
    std::size_t historyBytes = 0;
    // API answers by path and query, dropped when another set or history is
    // served or the values held back change; within the same bounds.
    std::shared_ptr<const RateSnapshot> apiRates;
    std::shared_ptr<const HistorySnapshot> apiHistory;
    HeldValues held;
    Replies api;
    std::size_t apiBytes = 0;
    long renders = 0;  // answers built, cached or not
};

// The reply for a GET of target with rates, from the cache when it holds it.
std::shared_ptr<const ServiceReply> CachedAnswer(AnswerCache& cache, const std::shared_ptr<const RateSnapshot>& rates,
                                                 std::string_view target);
// The reply for a GET of /history.csv with this query, from the cache when it holds it.
std::shared_ptr<const ServiceReply>
CachedHistoryAnswer(AnswerCache& cache, const std::shared_ptr<const HistorySnapshot>& history, std::string_view query);
// The reply for a GET of an API path with this query at now, from the cache
// when it holds it; rates, history or consensus null when there are none.
std::shared_ptr<const ServiceReply> CachedApiAnswer(AnswerCache& cache,
                                                    const std::shared_ptr<const RateSnapshot>& rates,
                                                    const std::shared_ptr<const HistorySnapshot>& history,
                                                    const std::shared_ptr<const ConsensusBoard>& consensus,
                                                    std::string_view path, std::string_view query,
                                                    std::string_view defaultBase, std::time_t now);

}  // namespace kelvix::service
