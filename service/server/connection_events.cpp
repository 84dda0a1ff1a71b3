// Connections and requests as libmicrohttpd reports them: each connection
// counted per client address and listed for the deadline sweep, each request
// timed from its request line (where a query the library cannot take apart
// is refused before it tries), and one log line (and metric) per request,
// the library's own refusals included.
#include "service/server/server_state.h"

#include <arpa/inet.h>

#include <cstring>
#include <ctime>
#include <string_view>

#include "service/server/routes.h"

namespace kelvix::service {
namespace {

void LogRequest(ServiceServer& server, const Request& request)
{
    if (request.status == 0)
        return;
    // The library's own answers come before the service learns the method.
    const char* method = request.method[0] ? request.method : "-";
    std::string_view path, query;
    if (!SplitTarget(request.target, path, query))
        path = request.target;
    auto micros = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - request.start).count();
    CountRequest(server.metrics, RouteOf(path).id, request.status, double(micros) / 1e6);
    if (server.log)
        server.pendingLog += RequestLogLine(
            server.logFormat,
            {method, path, request.status, request.bodyBytes, micros, std::time(nullptr), request.client});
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

}  // namespace

const char LIBRARY_LENGTH_FIELD[] = "Content-Length";

// One write per loop turn however many requests it finished.
void FlushLog(ServiceServer& server)
{
    if (server.pendingLog.empty())
        return;
    std::fwrite(server.pendingLog.data(), 1, server.pendingLog.size(), server.log);
    std::fflush(server.log);
    server.pendingLog.clear();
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
    if (c->request.closes && !c->cut)
        LingerOnClose(server, c->fd);
    (c->prev ? c->prev->next : server.connections) = c->next;
    if (c->next)
        c->next->prev = c->prev;
    if (c->counted)
        UncountConnection(server.addresses, c->address);
    --server.openConnections;
    delete c;
    *context = nullptr;
}

// Called once the request line is in: the request starts here. The target
// is the library's own writable copy of the request line, split into the
// query's keys right after this call; a query refused here is cut off first
// (its first byte ended), so the library has nothing to split and the
// refusal is answered once the head is in. Every request gets the
// service's own length field first (see LIBRARY_LENGTH_FIELD); this runs in
// the one thread that runs the library, which is what the library's rule
// for adding fields (from its request handler only) is there to ensure.
void* OnRequestLine(void* cls, const char* uri, MHD_Connection* mhd)
{
    auto& server = *static_cast<ServiceServer*>(cls);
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
    r.closes = false;
    r.method[0] = '\0';
    r.client = c->client;
    const ServerLimits& l = server.limits;
    r.refusal = CheckQueryShape(r.target, {std::size_t(l.maxQueryKeys), std::size_t(l.maxQueryKeyBytes),
                                           std::size_t(l.maxQueryValueBytes)});
    if (r.refusal.status != 0) {
        if (char* question = std::strchr(const_cast<char*>(uri), '?'))
            question[1] = '\0';
    }
    MHD_set_connection_value(mhd, MHD_HEADER_KIND, LIBRARY_LENGTH_FIELD, "0");
    return &r;
}

// Logs and counts the request: the service's answer, or the one the library
// gave itself (a head past its memory: 431), or none (the client left).
void OnRequestDone(void* cls, MHD_Connection* mhd, void** context, MHD_RequestTerminationCode)
{
    auto* r = static_cast<Request*>(*context);
    if (!r)
        return;
    if (r->status == 0) {
        const MHD_ConnectionInfo* status = MHD_get_connection_info(mhd, MHD_CONNECTION_INFO_HTTP_STATUS);
        r->status = status ? int(status->http_status) : 0;
        r->closes = r->status >= 400;
    }
    LogRequest(*static_cast<ServiceServer*>(cls), *r);
    r->status = 0;
    const MHD_ConnectionInfo* info = MHD_get_connection_info(mhd, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
    if (info && info->socket_context)
        static_cast<Connection*>(info->socket_context)->since = Clock::now();
    *context = nullptr;
}

}  // namespace kelvix::service
