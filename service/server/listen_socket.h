// The listening socket: bound without SO_REUSEPORT (a second instance
// cannot share the port), non-blocking, accepted from by the server's loop.
#pragma once

#include <string>

namespace kelvix::service {

// The listening socket for host:port, or -1 with error saying why (the system's reason).
int ListenOn(const std::string& host, int port, std::string& error);
// The port a socket is bound to; -1 when it cannot be told.
int BoundPort(int fd);

}  // namespace kelvix::service
