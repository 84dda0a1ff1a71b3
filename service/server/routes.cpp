// The route table and the routing of raw targets, shared by the server and the tests.
#include "service/server/routes.h"

#include <array>
#include <cctype>

#include "service/metrics.h"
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

// The labels are indexed by id at compile time, and each id appears once in ROUTES.
constexpr auto ROUTE_LABELS = [] {
    std::array<const char*, ROUTE_COUNT> labels{};
    for (const Route& route : ROUTES)
        labels[route.id] = route.path;
    return labels;
}();
static_assert(ROUTE_COUNT <= MAX_ROUTES);

}  // namespace

const Route& RouteOf(std::string_view path)
{
    // The ROUTE_OTHER row is skipped, so a path that reads "other" is not routed to it by name.
    // The fallback indexes ROUTES by id, which works because each row sits at its own id.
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
        // When the CSV cannot be built, the answer is a 400 in text/plain.
        reply.status = BuildQuoteCsv(rates.set, query, reply.body, &rates.quoteLines) ? 200 : 400;
        reply.contentType = reply.status == 200 ? "text/csv" : "text/plain";
        break;
    // The history route and unknown paths also get the 404 here.
    default:  // the operators' routes are not answered from the set
        reply.body = "Not found.\n";
    }
    return reply;
}

}  // namespace kelvix::service
