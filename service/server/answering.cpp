// Answering an accepted request: the head checked before any body is read,
// the operators' routes built, the others taken from the answer cache with
// their caching headers, or a 304 when the client's copy is current.
#include "service/server/server_state.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <memory>
#include <string_view>
#include <vector>

#include "service/providers/provider_status.h"
#include "service/server/answer_validators.h"
#include "service/server/operator_answers.h"
#include "service/server/routes.h"

namespace kelvix::service {
namespace {

// Queues an answer: its content type (none for a 304), "Connection: close"
// when asked (and Allow for a 405), and the request's status and size for
// the log and the metrics.
MHD_Result QueueAnswer(MHD_Connection* mhd, Request* r, int status, MHD_Response* response, std::size_t bodyBytes,
                       const char* contentType, bool close)
{
    if (!response)
        return MHD_NO;
    if (contentType)
        MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, contentType);
    if (close)
        MHD_add_response_header(response, MHD_HTTP_HEADER_CONNECTION, "close");
    if (status == MHD_HTTP_METHOD_NOT_ALLOWED)
        MHD_add_response_header(response, MHD_HTTP_HEADER_ALLOW, "GET, HEAD");
    MHD_Result queued = MHD_queue_response(mhd, unsigned(status), response);
    MHD_destroy_response(response);
    if (r) {
        r->status = status;
        r->bodyBytes = bodyBytes;
        r->closes = close;
    }
    return queued;
}

MHD_Result QueueText(MHD_Connection* mhd, Request* r, int status, const char* text, bool close)
{
    std::size_t size = std::strlen(text);
    return QueueAnswer(mhd, r, status,
                       MHD_create_response_from_buffer(size, const_cast<char*>(text), MHD_RESPMEM_PERSISTENT), size,
                       "text/plain", close);
}

void ReleaseAnswer(void* held)
{
    delete static_cast<std::shared_ptr<const ServiceReply>*>(held);
}

struct HeaderPick {
    const char* name;
    std::string values;  // every field of that name, joined by commas
};

MHD_Result PickHeader(void* cls, MHD_ValueKind, const char* key, const char* value)
{
    auto& pick = *static_cast<HeaderPick*>(cls);
    if (!value || strcasecmp(key, pick.name) != 0)
        return MHD_YES;
    if (!pick.values.empty())
        pick.values += ',';
    pick.values += value;
    return MHD_YES;
}

std::string HeaderValues(MHD_Connection* mhd, const char* name)
{
    HeaderPick pick{name, {}};
    MHD_get_connection_values(mhd, MHD_HEADER_KIND, PickHeader, &pick);
    return pick.values;
}

// When the content an answer comes from was first served, and the latest
// such date of any content before it (a rate set's, or a history's).
struct ContentDates {
    std::time_t modifiedAt;
    std::time_t earlierModifiedAt;
};

bool NotModified(MHD_Connection* mhd, ContentDates dates, const ServiceReply& reply)
{
    if (reply.etag.empty())
        return false;
    return AnswerNotModified(HeaderValues(mhd, MHD_HTTP_HEADER_IF_NONE_MATCH),
                             HeaderValues(mhd, MHD_HTTP_HEADER_IF_MODIFIED_SINCE), reply.etag, dates.modifiedAt,
                             dates.earlierModifiedAt);
}

// The answer's tag, its content's date (never later than now, which the Date
// header follows) and its freshness: until the soonest next fetch.
void AddValidators(ServiceServer& server, MHD_Response* response, ContentDates dates, const std::string& etag)
{
    std::time_t now = std::time(nullptr);
    long maxAge = AnswerMaxAge(now, server.providers ? SoonestNextFetch(*server.providers) : 0);
    MHD_add_response_header(response, MHD_HTTP_HEADER_ETAG, etag.c_str());
    MHD_add_response_header(response, MHD_HTTP_HEADER_LAST_MODIFIED,
                            FormatHttpDate(std::min(dates.modifiedAt, now)).c_str());
    MHD_add_response_header(response, MHD_HTTP_HEADER_CACHE_CONTROL,
                            ("public, max-age=" + std::to_string(maxAge)).c_str());
}

// The operators' routes: built for each request, never cached.
MHD_Result QueueOperatorAnswer(ServiceServer& server, MHD_Connection* mhd, Request* r, RouteId route)
{
    std::shared_ptr<const RateSnapshot> rates = CurrentRates(server.store);
    std::vector<ProviderStatus> providers;
    if (server.providers)
        providers = ReadProviderBoard(*server.providers);
    OperatorAnswer answer =
        BuildOperatorAnswer(route, rates.get(), providers, server.metrics, std::time(nullptr), server.history);
    MHD_Response* response =
        MHD_create_response_from_buffer(answer.body.size(), answer.body.data(), MHD_RESPMEM_MUST_COPY);
    if (response)
        MHD_add_response_header(response, MHD_HTTP_HEADER_CACHE_CONTROL, "no-store");
    return QueueAnswer(mhd, r, answer.status, response, answer.body.size(), answer.contentType,
                       answer.status != MHD_HTTP_OK);
}

// A response whose body is the shared answer itself, held until sent.
MHD_Response* SharedBodyResponse(const std::shared_ptr<const ServiceReply>& answer)
{
    auto* held = new std::shared_ptr<const ServiceReply>(answer);
    MHD_Response* response = MHD_create_response_from_buffer_with_free_callback_cls(
        answer->body.size(), const_cast<char*>(answer->body.data()), ReleaseAnswer, held);
    if (!response)
        delete held;
    return response;
}

// Queues a cached answer with its validators, or a 304 when the client's
// copy is current. A 304 is the same response as the 200: libmicrohttpd
// sends a 304 without its body, with the 200's Content-Length (as the
// standard allows), and keeps the connection open for the next request.
MHD_Result QueueCachedAnswer(ServiceServer& server, MHD_Connection* mhd, Request* r,
                             const std::shared_ptr<const ServiceReply>& answer, ContentDates dates)
{
    bool notModified = NotModified(mhd, dates, *answer);
    MHD_Response* response = SharedBodyResponse(answer);
    if (response && !answer->etag.empty())
        AddValidators(server, response, dates, answer->etag);
    if (notModified)
        return QueueAnswer(mhd, r, MHD_HTTP_NOT_MODIFIED, response, 0, nullptr, false);
    return QueueAnswer(mhd, r, answer->status, response, answer->body.size(), answer->contentType,
                       answer->status >= 400 && answer->status != 404);
}

// Answers an accepted request: the operators' endpoints, or from the answer
// cache the page, the quotes, a history or a 404.
MHD_Result AnswerRequestNow(ServiceServer& server, MHD_Connection* mhd, Request* r)
{
    std::string_view path, query;
    const Route& route = SplitTarget(r->target, path, query) ? RouteOf(path) : ROUTES[ROUTE_OTHER];
    if (route.kind == FOR_OPERATORS)
        return QueueOperatorAnswer(server, mhd, r, route.id);
    if (route.kind == FROM_HISTORY) {
        std::shared_ptr<const HistorySnapshot> history = server.history ? CurrentHistory(*server.history) : nullptr;
        if (!history)
            return QueueText(mhd, r, MHD_HTTP_SERVICE_UNAVAILABLE, "No rate history is kept.\n", true);
        return QueueCachedAnswer(server, mhd, r, CachedHistoryAnswer(server.cache, history, query),
                                 {history->modifiedAt, history->earlierModifiedAt});
    }
    std::shared_ptr<const RateSnapshot> rates = CurrentRates(server.store);
    if (!rates)
        return QueueText(mhd, r, MHD_HTTP_SERVICE_UNAVAILABLE, "No rates loaded yet.\n", true);
    return QueueCachedAnswer(server, mhd, r, CachedAnswer(server.cache, rates, r->target),
                             {rates->modifiedAt, rates->earlierModifiedAt});
}

// The client's fields, without the service's own length field.
MHD_Result CollectField(void* cls, MHD_ValueKind, const char* key, const char* value)
{
    if (key != LIBRARY_LENGTH_FIELD)
        static_cast<RequestHead*>(cls)->fields.push_back({key, value ? value : ""});
    return MHD_YES;
}

// The head of a request is checked on the library's first call, before any
// body is read: a refused request is answered then, so the library never
// reads or buffers its body and closes the connection after the answer (no
// body can pass for a next request). An accepted one, which has no body, is
// answered on the second call, which keeps its connection open; one with an
// Expect field is answered on the first (and its connection closed), since
// between the two calls the library would send "100 Continue" for a body
// that is never taken.
MHD_Result CheckHead(ServiceServer& server, MHD_Connection* mhd, const char* method, const char* version, Request* r)
{
    if (r) {
        std::size_t n = std::min(std::strlen(method), sizeof r->method - 1);
        std::memcpy(r->method, method, n);
        r->method[n] = '\0';
    }
    const MHD_ConnectionInfo* info = MHD_get_connection_info(mhd, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
    auto* c = info ? static_cast<Connection*>(info->socket_context) : nullptr;
    if (!r || !c || !r->rawTarget)
        return QueueText(mhd, r, MHD_HTTP_INTERNAL_SERVER_ERROR, "Request lost.\n", true);
    if (r->refusal.status != 0)
        return QueueText(mhd, r, r->refusal.status, r->refusal.why, true);
    RequestHead& head = c->head;
    head.method = method;
    head.target = r->rawTarget;
    head.targetText = r->target;
    head.version = version;
    head.fields.clear();
    MHD_get_connection_values(mhd, MHD_HEADER_KIND, CollectField, &head);
    info = MHD_get_connection_info(mhd, MHD_CONNECTION_INFO_REQUEST_HEADER_SIZE);
    head.bytes = info ? info->header_size : 0;
    HeadVerdict verdict =
        CheckRequestHead(head, {std::size_t(server.limits.maxHeaderBytes), std::size_t(server.limits.maxHeaders)});
    if (verdict.status != 0)
        return QueueText(mhd, r, verdict.status, verdict.why, true);
    r->accepted = true;
    return verdict.answerAtOnce ? AnswerRequestNow(server, mhd, r) : MHD_YES;
}

}  // namespace

MHD_Result OnRequest(void* cls, MHD_Connection* mhd, const char*, const char* method, const char* version, const char*,
                     std::size_t*, void** context)
{
    auto& server = *static_cast<ServiceServer*>(cls);
    auto* r = static_cast<Request*>(*context);
    if (!r || !r->accepted)
        return CheckHead(server, mhd, method, version, r);
    return AnswerRequestNow(server, mhd, r);
}

}  // namespace kelvix::service
