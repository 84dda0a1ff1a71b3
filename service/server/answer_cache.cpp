// The answer cache: entries built on first request, dropped when another
// set or history is served, and emptied whole when its bounds are reached.
#include "service/server/answer_cache.h"

#include "service/history/history_csv.h"
#include "service/server/answer_validators.h"

namespace kelvix::service {
namespace {

// A history answer's tag hashes its bytes alone: they are the whole of it
// (dates and rates), so equal bytes are the same answer whichever history
// gave them.
const std::uint64_t HISTORY_TAG = HashBytes("/history.csv");
// An API answer's tag hashes its bytes alone, for the same reason: its body
// states everything it is built from.
const std::uint64_t API_TAG = HashBytes("/v1/");

// Keeps a reply of one kind (quotes, histories or the API's) in the cache
// unless it is too large for it; a full cache is emptied of every kind first.
void Keep(AnswerCache& cache, AnswerCache::Replies& replies, std::size_t& bytes, std::string_view query,
          const std::shared_ptr<const ServiceReply>& reply)
{
    std::size_t size = query.size() + reply->body.size();
    if (query.size() > cache.limits.maxKeyBytes || size > cache.limits.maxBytes)
        return;
    if (cache.quotes.size() + cache.histories.size() + cache.api.size() >= cache.limits.maxEntries ||
        cache.bytes + cache.historyBytes + cache.apiBytes + size > cache.limits.maxBytes) {
        cache.quotes.clear();
        cache.histories.clear();
        cache.api.clear();
        cache.bytes = cache.historyBytes = cache.apiBytes = 0;
    }
    replies.emplace(std::string(query), reply);
    bytes += size;
}

// How often the values held back are judged again from an unchanged board.
constexpr std::time_t HELD_RECHECK_SECONDS = 60;

// The codes with a value held back at now, sorted as the board is.
std::vector<std::string> HeldCodes(const ConsensusBoard& board, long long now)
{
    std::vector<std::string> codes;
    for (const CurrencyVoices& currency : board.currencies)
        for (const ProviderVoice& voice : currency.voices)
            if (std::string_view(VoiceState(voice, nullptr, now)) == "held") {
                codes.push_back(currency.code);
                break;
            }
    return codes;
}

void DropApiAnswers(AnswerCache& cache)
{
    cache.api.clear();
    cache.apiBytes = 0;
}

}  // namespace

std::shared_ptr<const ServiceReply> CachedAnswer(AnswerCache& cache, const std::shared_ptr<const RateSnapshot>& rates,
                                                 std::string_view target)
{
    static const auto badTarget = std::make_shared<const ServiceReply>(ServiceReply{400, "Bad request target.\n"});
    static const auto notFound = std::make_shared<const ServiceReply>(ServiceReply{404, "Not found.\n"});
    std::string_view path, query;
    if (!SplitTarget(target, path, query))
        return badTarget;
    RouteId route = RouteOf(path).id;
    bool page = route == ROUTE_PAGE;
    if (!page && route != ROUTE_QUOTES)
        return notFound;

    std::lock_guard<std::mutex> lock(cache.mutex);
    if (cache.rates != rates) {
        cache.rates = rates;
        cache.setTag = RateSetTag(rates->set);
        cache.page.reset();
        cache.quotes.clear();
        cache.bytes = 0;
    }
    if (page && cache.page)
        return cache.page;
    if (!page) {
        auto found = cache.quotes.find(query);
        if (found != cache.quotes.end())
            return found->second;
    }
    ServiceReply built = AnswerRequest(*rates, target);
    if (built.status == 200)
        built.etag = AnswerTag(cache.setTag, built.body);
    auto reply = std::make_shared<const ServiceReply>(std::move(built));
    ++cache.renders;
    if (page)
        return cache.page = reply;
    Keep(cache, cache.quotes, cache.bytes, query, reply);
    return reply;
}

std::shared_ptr<const ServiceReply>
CachedHistoryAnswer(AnswerCache& cache, const std::shared_ptr<const HistorySnapshot>& history, std::string_view query)
{
    std::lock_guard<std::mutex> lock(cache.mutex);
    if (cache.history != history) {
        cache.history = history;
        cache.histories.clear();
        cache.historyBytes = 0;
    }
    auto found = cache.histories.find(query);
    if (found != cache.histories.end())
        return found->second;
    ServiceReply built;
    built.status = BuildHistoryCsv(*history, query, built.body);
    built.contentType = built.status == 200 ? "text/csv" : "text/plain";
    if (built.status == 200)
        built.etag = AnswerTag(HISTORY_TAG, built.body);
    auto reply = std::make_shared<const ServiceReply>(std::move(built));
    ++cache.renders;
    Keep(cache, cache.histories, cache.historyBytes, query, reply);
    return reply;
}

std::shared_ptr<const ServiceReply> CachedApiAnswer(AnswerCache& cache,
                                                    const std::shared_ptr<const RateSnapshot>& rates,
                                                    const std::shared_ptr<const HistorySnapshot>& history,
                                                    const std::shared_ptr<const ConsensusBoard>& consensus,
                                                    std::string_view path, std::string_view query,
                                                    std::string_view defaultBase, std::time_t now)
{
    std::lock_guard<std::mutex> lock(cache.mutex);
    if (cache.apiRates != rates || cache.apiHistory != history) {
        cache.apiRates = rates;
        cache.apiHistory = history;
        DropApiAnswers(cache);
    }
    HeldValues& held = cache.held;
    if (held.board != consensus || now - held.checkedAt >= HELD_RECHECK_SECONDS || now < held.checkedAt) {
        std::vector<std::string> codes = consensus ? HeldCodes(*consensus, now) : std::vector<std::string>{};
        held.board = consensus;
        held.checkedAt = now;
        if (codes != held.codes) {
            held.codes = std::move(codes);
            held.earlierChangedAt = held.changedAt;
            held.changedAt = now;
            DropApiAnswers(cache);
        }
    }
    std::string key;
    key.reserve(path.size() + 1 + query.size());
    key.append(path).append(1, '?').append(query);
    auto found = cache.api.find(key);
    if (found != cache.api.end())
        return found->second;
    ApiAnswer built = AnswerApi(path, query, {rates.get(), history.get(), defaultBase, &held.codes});
    ServiceReply reply;
    reply.status = built.status;
    reply.body = std::move(built.body);
    reply.contentType = built.contentType;
    if (built.status == 200)
        reply.etag = AnswerTag(API_TAG, reply.body);
    reply.content = built.from;
    reply.immutable = built.immutable;
    reply.cors = true;
    reply.heldChangedAt = held.changedAt;
    reply.heldEarlierChangedAt = held.earlierChangedAt;
    auto shared = std::make_shared<const ServiceReply>(std::move(reply));
    ++cache.renders;
    Keep(cache, cache.api, cache.apiBytes, key, shared);
    return shared;
}

}  // namespace kelvix::service
