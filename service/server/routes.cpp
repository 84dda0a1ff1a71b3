// The route table and the routing of raw targets, shared by the server and the tests.
#include "service/server/routes.h"

#include <array>
#include <cctype>

#include "service/rates/answer_validators.h"
#include "service/metrics.h"
#include "service/history/history_csv.h"
#include "service/rates/quote_csv.h"

namespace kelvix::service {
namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    }
    return true;
}

constexpr auto ROUTE_LABELS = [] {
    std::array<const char*, ROUTE_COUNT> labels{};
    for (const Route& route : ROUTES)
        labels[route.id] = route.path;
    return labels;
}();
static_assert(ROUTE_COUNT <= MAX_ROUTES);

// A history answer's tag hashes its bytes alone: they are the whole of it
// (dates and rates), so equal bytes are the same answer whichever history
// gave them.
const std::uint64_t HISTORY_TAG = HashBytes("/history.csv");

// Keeps a reply of one kind (quotes or histories) in the cache unless it is
// too large for it; a full cache is emptied of both kinds first.
void Keep(AnswerCache& cache, AnswerCache::Replies& replies, std::size_t& bytes, std::string_view query,
          const std::shared_ptr<const ServiceReply>& reply)
{
    std::size_t size = query.size() + reply->body.size();
    if (query.size() > cache.limits.maxKeyBytes || size > cache.limits.maxBytes)
        return;
    if (cache.quotes.size() + cache.histories.size() >= cache.limits.maxEntries ||
        cache.bytes + cache.historyBytes + size > cache.limits.maxBytes) {
        cache.quotes.clear();
        cache.histories.clear();
        cache.bytes = cache.historyBytes = 0;
    }
    replies.emplace(std::string(query), reply);
    bytes += size;
}

}  // namespace

const Route& RouteOf(std::string_view path)
{
    for (const Route& route : ROUTES)
        if (route.id != ROUTE_OTHER && path == route.path)
            return route;
    return ROUTES[ROUTE_OTHER];
}

std::span<const char* const> RouteLabels()
{
    return ROUTE_LABELS;
}

int SplitTarget(std::string_view target, std::string_view& path, std::string_view& query)
{
    std::string_view rest = target;
    if (rest.empty())
        return 0;
    if (rest[0] != '/') {
        std::size_t scheme = StartsWithNoCase(rest, "http://") ? 7 : StartsWithNoCase(rest, "https://") ? 8 : 0;
        if (scheme == 0)
            return 0;
        rest.remove_prefix(scheme);
        std::size_t end = rest.find_first_of("/?");
        if (end == 0)
            return 0;  // no authority
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end);
    }
    std::size_t mark = rest.find('?');
    path = rest.substr(0, mark);
    query = mark == std::string_view::npos ? std::string_view{} : rest.substr(mark + 1);
    if (path.empty())
        path = "/";
    return 1;
}

ServiceReply AnswerRequest(const RateSnapshot& rates, std::string_view target)
{
    ServiceReply reply;
    std::string_view path, query;
    if (!SplitTarget(target, path, query)) {
        reply.status = 400;
        reply.body = "Bad request target.\n";
        return reply;
    }
    switch (RouteOf(path).id) {
    case ROUTE_PAGE:
        reply.status = 200;
        reply.body = rates.page;
        reply.contentType = "text/html";
        break;
    case ROUTE_QUOTES:
        reply.status = BuildQuoteCsv(rates.set, query, reply.body, &rates.quoteLines) ? 200 : 400;
        reply.contentType = reply.status == 200 ? "text/csv" : "text/plain";
        break;
    default:  // the operators' routes are not answered from the set
        reply.body = "Not found.\n";
    }
    return reply;
}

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

}  // namespace kelvix::service
