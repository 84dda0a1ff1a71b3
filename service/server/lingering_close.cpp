// Closing a refused connection cleanly: the answer goes out, then the end of
// the stream, and what the client still sends is read and dropped for a
// short while, so that the close never resets the connection (a reset can
// destroy the answer before the client reads it). The library closes its
// descriptor as usual; the service keeps a copy for that while.
#include "service/server/server_state.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace kelvix::service {
namespace {

// Connections lingering at once at most (one descriptor each), and for how
// long and how many bytes each is read before it is closed anyway.
constexpr std::size_t MAX_LINGERING = 256;
constexpr auto LINGER_TIME = std::chrono::seconds(2);
constexpr std::size_t LINGER_BYTES = 1 << 20;

}  // namespace

void LingerOnClose(ServiceServer& server, int fd)
{
    if (fd < 0 || server.stopping || server.lingering.size() >= MAX_LINGERING)
        return;
    int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0)
        return;
    ::shutdown(copy, SHUT_WR);
    server.lingering.push_back({copy, Clock::now() + LINGER_TIME, 0});
}

void DrainLingering(ServiceServer& server, bool closeAll)
{
    Clock::time_point now = Clock::now();
    char scratch[4096];
    for (std::size_t i = 0; i < server.lingering.size();) {
        Lingering& l = server.lingering[i];
        bool done = closeAll || now >= l.until || l.bytes >= LINGER_BYTES;
        while (!done) {
            ssize_t n = ::recv(l.fd, scratch, sizeof scratch, MSG_DONTWAIT);
            if (n > 0)
                done = (l.bytes += std::size_t(n)) >= LINGER_BYTES;
            else
                done = n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                break;
        }
        if (!done) {
            ++i;
            continue;
        }
        ::close(l.fd);
        l = server.lingering.back();
        server.lingering.pop_back();
    }
}

}  // namespace kelvix::service
