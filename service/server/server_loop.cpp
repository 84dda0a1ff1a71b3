// The server's loop: one thread waits on the library's epoll set, the
// listening socket and a wake-up event, accepts connections itself (closing
// at once those past a limit), runs the library, and sweeps for overdue
// requests and new limits.
#include "service/server/server_state.h"

#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace kelvix::service {
namespace {

constexpr int SWEEP_INTERVAL_MS = 100;
// The library's own connection limit lies above the service's, so that it
// never closes a connection the service has let in.
constexpr unsigned LIBRARY_CONNECTION_MARGIN = 64;
// Connections accepted in one turn at most: the listen queue drains fast,
// and a turn stays short.
constexpr int ACCEPT_BATCH = 256;

// Why a new connection is refused: past the limit in all, or past its
// address's limit; REFUSED_REASONS when it may stay.
int RefusalOf(const ServiceServer& server, const sockaddr* address, socklen_t length)
{
    if (server.openConnections >= server.limits.maxConnections)
        return REFUSED_TOTAL;
    ClientAddress client;
    if (ClientAddressOf(address, length, client) && !AddressMayConnect(server.addresses, client))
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
        server.lastTurn = std::chrono::duration_cast<std::chrono::milliseconds>(
                              Clock::now().time_since_epoch()).count();
        if (Clock::now() >= nextSweep) {
            TakePendingLimits(server);
            ResumeAccepting(server, loop);
            EndOverdueConnections(server);
            // Lingering connections are read once a sweep, not once a turn:
            // under a flood of refused connections a turn stays short.
            DrainLingering(server, false);
            nextSweep = Clock::now() + std::chrono::milliseconds(SWEEP_INTERVAL_MS);
        }
    }
    if (loop >= 0)
        ::close(loop);
    MHD_stop_daemon(daemon);  // closes every connection
    DrainLingering(server, true);
    ::close(server.listenFd);
    server.listenFd = -1;
    FlushLog(server);
    return ok ? 1 : 0;
}

}  // namespace kelvix::service
