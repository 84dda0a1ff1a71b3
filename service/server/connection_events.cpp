// Connections and requests as libmicrohttpd reports them: each connection
// counted per client address and listed for the deadline sweep, each request
// timed from its request line, and one log line (and metric) per request.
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

}  // namespace kelvix::service
