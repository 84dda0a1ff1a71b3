// The server's entry points: made, bound, configured, stopped; its loop is
// in server_loop.cpp, the library's callbacks in connection_events.cpp and
// answering.cpp.
#include "service/server/http_server.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

#include "service/server/listen_socket.h"
#include "service/server/server_state.h"

namespace kelvix::service {
namespace {

// Builds the per-address limits: a negative maximum becomes 0, and a front address that
// AddressPrefixOf cannot read is dropped without an error, so a bad entry only loses its exemption
// from the per-address count.
AddressCounts AddressLimits(int maxPerAddress, const std::vector<std::string>& frontAddresses)
{
    AddressCounts limits;
    limits.maxPerAddress = std::max(0, maxPerAddress);
    for (const std::string& text : frontAddresses) {
        AddressPrefix prefix;
        if (AddressPrefixOf(text, prefix))
            limits.fronts.push_back(prefix);
    }
    return limits;
}

}  // namespace

std::unique_ptr<ServiceServer> CreateServiceServer(RateStore& store, const ServerLimits& limits, std::FILE* log)
{
    std::unique_ptr<ServiceServer> server(new ServiceServer(store, limits, log));
    // If eventfd fails, wakeFd stays negative; StopServiceServer then only sets stopping, and
    // DestroyServiceServer skips the close.
    server->wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    server->addresses = AddressLimits(limits.maxPerAddress, limits.frontAddresses);
    return server;
}

void SetServerAddressLimits(ServiceServer& server, int maxPerAddress, const std::vector<std::string>& frontAddresses)
{
    // The addresses are parsed before the lock is taken, so the running loop is held up only by
    // the hand-over of the finished limits.
    AddressCounts limits = AddressLimits(maxPerAddress, frontAddresses);
    std::lock_guard<std::mutex> lock(server.pendingMutex);
    server.pendingLimits = std::move(limits);
    server.limitsPending = true;
}

// Closes the two descriptors the server owns before deleting it; a null server is ignored.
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
    // Reported only when no socket is made here and none exists, that is, for a port outside
    // 0..65535. A second call on a listening server skips ListenOn and just returns its bound port
    // again.
    std::string why = "not a port, or already listening";
    if (server.listenFd < 0 && port >= 0 && port <= 65535)
        server.listenFd = ListenOn(host, port, why);
    // Still -1 when getsockname fails on an open socket, which also sends back the default reason.
    int bound = server.listenFd >= 0 ? BoundPort(server.listenFd) : -1;
    if (bound < 0 && error)
        *error = why;
    return bound;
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

long long ServiceServerLastTurn(const ServiceServer& server)
{
    return server.lastTurn.load();
}

void StopServiceServer(ServiceServer& server)
{
    // Writing 1 to the eventfd makes it readable, so a loop waiting on it wakes up and sees
    // stopping. A failed write is ignored.
    server.stopping = true;
    std::uint64_t one = 1;
    if (server.wakeFd >= 0)
        (void)!::write(server.wakeFd, &one, sizeof one);
}

}  // namespace kelvix::service
