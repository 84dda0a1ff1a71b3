// The rate service's server on libmicrohttpd. One thread runs the library's
// epoll loop; the library parses HTTP inside a fixed buffer per connection,
// this file limits connections (in all and per client address), checks each
// request head, refuses bodies, enforces the request deadline, answers from
// the answer cache with its caching headers (or 304) or with the operators'
// answers, and gathers the request log.
#include "service/server/http_server.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string_view>

#include "service/server/address_limits.h"
#include "service/rates/answer_validators.h"
#include "service/metrics.h"
#include "service/server/operator_answers.h"
#include "service/providers/provider_status.h"
#include "service/server/request_head.h"
#include "service/server/routes.h"

namespace kelvix::service {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int SWEEP_INTERVAL_MS = 100;
// The library's own connection limit lies above the service's, so that it
// never closes a connection the service has let in.
constexpr unsigned LIBRARY_CONNECTION_MARGIN = 64;
// Connections accepted in one turn at most: the listen queue drains fast,
// and a turn stays short.
constexpr int ACCEPT_BATCH = 256;

// One request on a connection, from its request line to its last byte sent.
struct Request {
    Clock::time_point start;
    std::string target;               // as received, before the library unescapes it
    const char* rawTarget = nullptr;  // where the library holds it
    int status = 0;                   // 0 until answered
    bool accepted = false;            // the head passed the checks; answered on the next call
    std::size_t bodyBytes = 0;
    char method[17] = "";
    const char* client = "";  // the connection's address, for the log
};

// One open connection, kept in a list so the loop can end overdue ones.
struct Connection {
    Connection *prev = nullptr, *next = nullptr;
    int fd = -1;
    Clock::time_point since;  // connected, or the last request finished
    bool cut = false;
    bool counted = false;  // address counted in the per-address limit
    AddressKey address;
    char client[INET6_ADDRSTRLEN] = "";  // the address as text, for the log
    Request request;                     // reused by each request of the connection
    RequestHead head;                    // likewise
};

}  // namespace

struct ServiceServer {
    RateStore& store;
    ServerLimits limits;
    std::FILE* log;
    std::string pendingLog;  // lines of this loop turn, written together at its end
    AnswerCache cache;
    int listenFd = -1;  // accepted from by the loop, which hands connections to the library
    bool acceptPaused = false;
    int wakeFd = -1;
    std::atomic<bool> stopping{false};
    Connection* connections = nullptr;  // touched by the loop thread only
    int openConnections = 0;            // likewise
    AddressCounts addresses;            // likewise
    // New per-address limits from another thread, taken by the loop.
    std::mutex pendingMutex;
    bool limitsPending = false;
    AddressCounts pendingLimits;
    LogFormat logFormat = LOG_TEXT;
    const ProviderBoard* providers = nullptr;  // null: nothing is ever fetched
    const HistoryStore* history = nullptr;     // null: no history is kept
    ServiceMetrics& metrics = ProcessMetrics();
    std::string error;  // why RunServiceServer failed
    ServiceServer(RateStore& s, const ServerLimits& l, std::FILE* f) : store(s), limits(l), log(f) { }
};

namespace {

void LogRequest(ServiceServer& server, const Request& request)
{
    if (request.status == 0)
        return;
    std::string_view path, query;
    if (!SplitTarget(request.target, path, query))
        path = request.target;
    auto micros = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - request.start).count();
    CountRequest(server.metrics, RouteOf(path).id, request.status, double(micros) / 1e6);
    if (server.log)
        server.pendingLog += RequestLogLine(
            server.logFormat,
            {request.method, path, request.status, request.bodyBytes, micros, std::time(nullptr), request.client});
}

// One write per loop turn however many requests it finished.
void FlushLog(ServiceServer& server)
{
    if (server.pendingLog.empty())
        return;
    std::fwrite(server.pendingLog.data(), 1, server.pendingLog.size(), server.log);
    std::fflush(server.log);
    server.pendingLog.clear();
}

// Why a new connection is refused: past the limit in all, or past its
// address's limit; REFUSED_REASONS when it may stay.
int RefusalOf(const ServiceServer& server, const sockaddr* address, socklen_t length)
{
    if (server.openConnections >= server.limits.maxConnections)
        return REFUSED_TOTAL;
    AddressKey key;
    if (AddressKeyOf(address, length, key) && !AddressMayConnect(server.addresses, key))
        return REFUSED_PER_ADDRESS;
    return REFUSED_REASONS;
}

// Out of descriptors: the listen queue keeps the waiting connections, and
// accepting pauses until the next sweep (the listening socket would
// otherwise wake the loop at once, again and again).
void PauseAccepting(ServiceServer& server, int loop)
{
    if (!server.acceptPaused)
        ::epoll_ctl(loop, EPOLL_CTL_DEL, server.listenFd, nullptr);
    server.acceptPaused = true;
}

void ResumeAccepting(ServiceServer& server, int loop)
{
    if (!server.acceptPaused)
        return;
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = server.listenFd;
    ::epoll_ctl(loop, EPOLL_CTL_ADD, server.listenFd, &event);
    server.acceptPaused = false;
}

// Takes the connections waiting in the listen queue, ACCEPT_BATCH at most a
// turn: each is handed to the library, or closed at once when the server or
// its address is at its limit. Refusing costs an accept and a close, so the
// queue drains fast and a newcomer never waits long behind connections that
// are refused.
void AcceptWaiting(ServiceServer& server, MHD_Daemon* daemon, int loop)
{
    for (int i = 0; i < ACCEPT_BATCH && !server.acceptPaused; ++i) {
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        int fd =
            ::accept4(server.listenFd, reinterpret_cast<sockaddr*>(&address), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
                PauseAccepting(server, loop);
            else if (errno == EINTR || errno == ECONNABORTED || errno == EPROTO)
                continue;
            return;  // the queue is empty (or the error passes)
        }
        int refusal = RefusalOf(server, reinterpret_cast<sockaddr*>(&address), length);
        if (refusal != REFUSED_REASONS) {
            server.metrics.connectionsRefused[refusal].fetch_add(1, std::memory_order_relaxed);
            ::close(fd);
            continue;
        }
        // The library owns the socket from here, and closes it if it cannot take it.
        MHD_add_connection(daemon, fd, reinterpret_cast<sockaddr*>(&address), length);
    }
}

// A client's address as text ("" when it is neither IPv4 nor IPv6).
void AddressText(const sockaddr* address, char* text, socklen_t size)
{
    const void* bytes = nullptr;
    if (address->sa_family == AF_INET)
        bytes = &reinterpret_cast<const sockaddr_in*>(address)->sin_addr;
    else if (address->sa_family == AF_INET6)
        bytes = &reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr;
    if (!bytes || !::inet_ntop(address->sa_family, bytes, text, size))
        text[0] = '\0';
}

void OnConnection(void* cls, MHD_Connection* mhd, void** context, MHD_ConnectionNotificationCode code)
{
    auto& server = *static_cast<ServiceServer*>(cls);
    if (code == MHD_CONNECTION_NOTIFY_STARTED) {
        auto* c = new Connection;
        const MHD_ConnectionInfo* info = MHD_get_connection_info(mhd, MHD_CONNECTION_INFO_CONNECTION_FD);
        c->fd = info ? info->connect_fd : -1;
        c->since = Clock::now();
        info = MHD_get_connection_info(mhd, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
        socklen_t length = sizeof(sockaddr_storage);  // the library keeps the whole address
        c->counted = info && AddressKeyOf(info->client_addr, length, c->address);
        if (info)
            AddressText(info->client_addr, c->client, sizeof c->client);
        if (c->counted)
            CountConnection(server.addresses, c->address);
        ++server.openConnections;
        c->next = server.connections;
        if (c->next)
            c->next->prev = c;
        server.connections = c;
        *context = c;
        return;
    }
    auto* c = static_cast<Connection*>(*context);
    if (!c)
        return;
    (c->prev ? c->prev->next : server.connections) = c->next;
    if (c->next)
        c->next->prev = c->prev;
    if (c->counted)
        UncountConnection(server.addresses, c->address);
    --server.openConnections;
    delete c;
    *context = nullptr;
}

// Called once the request line is in: the request starts here.
void* OnRequestLine(void*, const char* uri, MHD_Connection* mhd)
{
    const MHD_ConnectionInfo* info = MHD_get_connection_info(mhd, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
    auto* c = info ? static_cast<Connection*>(info->socket_context) : nullptr;
    if (!c)
        return nullptr;
    Request& r = c->request;
    r.start = Clock::now();
    r.target.assign(uri, strnlen(uri, std::size_t(64 * 1024)));
    r.rawTarget = uri;
    r.status = 0;
    r.accepted = false;
    r.bodyBytes = 0;
    r.method[0] = '\0';
    r.client = c->client;
    return &r;
}

void OnRequestDone(void* cls, MHD_Connection* mhd, void** context, MHD_RequestTerminationCode)
{
    auto* r = static_cast<Request*>(*context);
    if (!r)
        return;
    LogRequest(*static_cast<ServiceServer*>(cls), *r);
    r->status = 0;
    const MHD_ConnectionInfo* info = MHD_get_connection_info(mhd, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
    if (info && info->socket_context)
        static_cast<Connection*>(info->socket_context)->since = Clock::now();
    *context = nullptr;
}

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

// The body of a 304: none, and no length either. libmicrohttpd 0.9.75 writes
// the Content-Length of any response of known size, even of a 304 (where it
// would have to equal the 200's), and for one of unknown size on a kept
// connection it sends chunked encoding with an end chunk after the 304. Of
// unknown size in the strict HTTP/1.0 form, the 304 goes with no length and
// its connection is closed: a client revalidates at most once per max-age.
ssize_t NoBody(void*, std::uint64_t, char*, std::size_t)
{
    return MHD_CONTENT_READER_END_OF_STREAM;
}

MHD_Response* NotModifiedResponse()
{
    MHD_Response* response = MHD_create_response_from_callback(MHD_SIZE_UNKNOWN, 64, NoBody, nullptr, nullptr);
    if (response)
        MHD_set_response_options(response, MHD_RF_HTTP_1_0_COMPATIBLE_STRICT, MHD_RO_END);
    return response;
}

// The operators' routes: built for each request, never cached.
MHD_Result QueueOperatorAnswer(ServiceServer& server, MHD_Connection* mhd, Request* r, RouteId route)
{
    std::shared_ptr<const RateSnapshot> rates = CurrentRates(server.store);
    std::vector<ProviderStatus> providers;
    if (server.providers)
        providers = ReadProviderBoard(*server.providers);
    OperatorAnswer answer = BuildOperatorAnswer(route, rates.get(), providers, server.metrics, std::time(nullptr));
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
// copy is current.
MHD_Result QueueCachedAnswer(ServiceServer& server, MHD_Connection* mhd, Request* r,
                             const std::shared_ptr<const ServiceReply>& answer, ContentDates dates)
{
    // A 304 carries the validators and no body.
    bool notModified = NotModified(mhd, dates, *answer);
    MHD_Response* response = notModified ? NotModifiedResponse() : SharedBodyResponse(answer);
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
        std::shared_ptr<const HistorySnapshot> history =
            server.history ? CurrentHistory(*server.history) : nullptr;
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

MHD_Result CollectField(void* cls, MHD_ValueKind, const char* key, const char* value)
{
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

MHD_Result OnRequest(void* cls, MHD_Connection* mhd, const char*, const char* method, const char* version, const char*,
                     std::size_t*, void** context)
{
    auto& server = *static_cast<ServiceServer*>(cls);
    auto* r = static_cast<Request*>(*context);
    if (!r || !r->accepted)
        return CheckHead(server, mhd, method, version, r);
    return AnswerRequestNow(server, mhd, r);
}

// Ends connections whose current request is overdue: a client that sends or
// reads a byte now and then never looks idle, so the idle time-out alone
// would let it keep its connection for ever. The socket is shut down here
// and the library closes it on its next turn.
void EndOverdueConnections(ServiceServer& server)
{
    Clock::time_point limit = Clock::now() - std::chrono::milliseconds(server.limits.requestDeadlineMs);
    for (Connection* c = server.connections; c; c = c->next) {
        if (c->cut || c->since > limit || c->fd < 0)
            continue;
        c->cut = true;
        ::shutdown(c->fd, SHUT_RDWR);
    }
}

// The listening socket, or -1 with error saying why (the system's reason).
int ListenOn(const std::string& host, int port, std::string& error)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    std::string service = std::to_string(port);
    if (int code = ::getaddrinfo(host.empty() ? nullptr : host.c_str(), service.c_str(), &hints, &found)) {
        error = code == EAI_SYSTEM ? std::strerror(errno) : ::gai_strerror(code);
        return -1;
    }
    int fd = -1;
    for (addrinfo* a = found; a && fd < 0; a = a->ai_next) {
        fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
        if (fd < 0) {
            error = std::strerror(errno);
            continue;
        }
        // SO_REUSEADDR only: SO_REUSEPORT would let a second service bind the
        // same port and take half the requests.
        int on = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        if (::bind(fd, a->ai_addr, a->ai_addrlen) != 0 || ::listen(fd, 1024) != 0) {
            error = std::strerror(errno);
            ::close(fd);
            fd = -1;
        }
    }
    ::freeaddrinfo(found);
    return fd;
}

int BoundPort(int fd)
{
    sockaddr_storage addr{};
    socklen_t length = sizeof addr;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &length) != 0)
        return -1;
    if (addr.ss_family == AF_INET)
        return ntohs(reinterpret_cast<sockaddr_in*>(&addr)->sin_port);
    if (addr.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<sockaddr_in6*>(&addr)->sin6_port);
    return -1;
}

MHD_Daemon* StartDaemon(ServiceServer& server)
{
    const ServerLimits& l = server.limits;
    unsigned timeoutSeconds = unsigned(std::max(1, (l.ioTimeoutMs + 999) / 1000));
    // No internal thread: the loop below runs the library, accepts the
    // connections and also checks the request deadlines, so connections are
    // only ever touched by one thread.
    return MHD_start_daemon(MHD_USE_EPOLL | MHD_USE_TURBO | MHD_USE_NO_LISTEN_SOCKET, 0, nullptr, nullptr, OnRequest,
                            &server, MHD_OPTION_CONNECTION_LIMIT,
                            unsigned(l.maxConnections) + LIBRARY_CONNECTION_MARGIN, MHD_OPTION_CONNECTION_MEMORY_LIMIT,
                            std::size_t(l.connectionMemory), MHD_OPTION_CONNECTION_TIMEOUT, timeoutSeconds,
                            MHD_OPTION_NOTIFY_CONNECTION, OnConnection, &server, MHD_OPTION_URI_LOG_CALLBACK,
                            OnRequestLine, &server, MHD_OPTION_NOTIFY_COMPLETED, OnRequestDone, &server,
                            MHD_OPTION_SIGPIPE_HANDLED_BY_APP, 1, MHD_OPTION_END);
}

AddressCounts AddressLimits(int maxPerAddress, const std::vector<std::string>& frontAddresses)
{
    AddressCounts limits;
    limits.maxPerAddress = std::max(0, maxPerAddress);
    for (const std::string& text : frontAddresses) {
        AddressKey key;
        if (AddressKeyOf(text, key))
            limits.fronts.push_back(key);
    }
    return limits;
}

// Takes limits set from another thread (the counts of open connections stay).
void TakePendingLimits(ServiceServer& server)
{
    std::lock_guard<std::mutex> lock(server.pendingMutex);
    if (!server.limitsPending)
        return;
    server.addresses.maxPerAddress = server.pendingLimits.maxPerAddress;
    server.addresses.fronts = std::move(server.pendingLimits.fronts);
    server.limitsPending = false;
}

}  // namespace

std::unique_ptr<ServiceServer> CreateServiceServer(RateStore& store, const ServerLimits& limits, std::FILE* log)
{
    std::unique_ptr<ServiceServer> server(new ServiceServer(store, limits, log));
    server->wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    server->addresses = AddressLimits(limits.maxPerAddress, limits.frontAddresses);
    return server;
}

void SetServerAddressLimits(ServiceServer& server, int maxPerAddress, const std::vector<std::string>& frontAddresses)
{
    AddressCounts limits = AddressLimits(maxPerAddress, frontAddresses);
    std::lock_guard<std::mutex> lock(server.pendingMutex);
    server.pendingLimits = std::move(limits);
    server.limitsPending = true;
}

void DestroyServiceServer(ServiceServer* server)
{
    if (!server)
        return;
    if (server->listenFd >= 0)
        ::close(server->listenFd);
    if (server->wakeFd >= 0)
        ::close(server->wakeFd);
    delete server;
}

int BindServiceServer(ServiceServer& server, const std::string& host, int port, std::string* error)
{
    std::string why = "not a port, or already listening";
    if (server.listenFd < 0 && port >= 0 && port <= 65535)
        server.listenFd = ListenOn(host, port, why);
    int bound = server.listenFd >= 0 ? BoundPort(server.listenFd) : -1;
    if (bound < 0 && error)
        *error = why;
    return bound;
}

int RunServiceServer(ServiceServer& server)
{
    if (server.listenFd < 0 || server.wakeFd < 0)
        return 0;
    if (server.stopping)
        return 1;
    errno = 0;
    MHD_Daemon* daemon = StartDaemon(server);
    if (!daemon) {
        server.error = std::string("cannot start libmicrohttpd: ") + (errno ? std::strerror(errno) : "no reason given");
        return 0;
    }
    const MHD_DaemonInfo* info = MHD_get_daemon_info(daemon, MHD_DAEMON_INFO_EPOLL_FD);
    int loop = ::epoll_create1(EPOLL_CLOEXEC);
    bool ok = info && loop >= 0;
    for (int fd : {ok ? info->epoll_fd : -1, server.wakeFd, server.listenFd}) {
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.fd = fd;
        ok = ok && ::epoll_ctl(loop, EPOLL_CTL_ADD, fd, &event) == 0;
    }
    if (!ok)
        server.error = std::string("cannot set up the event loop: ") + std::strerror(errno);
    Clock::time_point nextSweep = Clock::now();
    while (ok && !server.stopping) {
        int wait = SWEEP_INTERVAL_MS;
        MHD_UNSIGNED_LONG_LONG due = 0;
        if (MHD_get_timeout(daemon, &due) == MHD_YES)
            wait = int(std::min<MHD_UNSIGNED_LONG_LONG>(due, wait));
        epoll_event ready[3];
        int n = ::epoll_wait(loop, ready, 3, wait);
        if (n < 0 && errno != EINTR) {
            server.error = std::string("the event loop failed: ") + std::strerror(errno);
            ok = false;
            break;
        }
        if (server.stopping)
            break;
        // Accept errors (EMFILE, ECONNABORTED...) never end the loop: nothing
        // does but a stop or a broken epoll.
        AcceptWaiting(server, daemon, loop);
        MHD_run(daemon);
        FlushLog(server);
        if (Clock::now() >= nextSweep) {
            TakePendingLimits(server);
            ResumeAccepting(server, loop);
            EndOverdueConnections(server);
            nextSweep = Clock::now() + std::chrono::milliseconds(SWEEP_INTERVAL_MS);
        }
    }
    if (loop >= 0)
        ::close(loop);
    MHD_stop_daemon(daemon);  // closes every connection
    ::close(server.listenFd);
    server.listenFd = -1;
    FlushLog(server);
    return ok ? 1 : 0;
}

const std::string& ServiceServerError(const ServiceServer& server)
{
    return server.error;
}

void SetServerLogFormat(ServiceServer& server, LogFormat format)
{
    server.logFormat = format;
}

void SetServerProviders(ServiceServer& server, const ProviderBoard* providers)
{
    server.providers = providers;
}

void SetServerHistory(ServiceServer& server, const HistoryStore* history)
{
    server.history = history;
}

void StopServiceServer(ServiceServer& server)
{
    server.stopping = true;
    std::uint64_t one = 1;
    if (server.wakeFd >= 0)
        (void)!::write(server.wakeFd, &one, sizeof one);
}

}  // namespace kelvix::service
