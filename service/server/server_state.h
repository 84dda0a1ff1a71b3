// The server's state, shared by the files of server/ and by nothing else:
// the server, its connections and their requests, and the library callbacks
// that each of its files gives the loop.
#pragma once

#include <microhttpd.h>
#include <netinet/in.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "service/metrics.h"
#include "service/server/address_limits.h"
#include "service/server/answer_cache.h"
#include "service/server/http_server.h"
#include "service/server/request_head.h"

namespace kelvix::service {

using Clock = std::chrono::steady_clock;

// One request on a connection, from its request line to its last byte sent.
struct Request {
    Clock::time_point start;
    std::string target;               // as received, before the library unescapes it
    const char* rawTarget = nullptr;  // where the library holds it
    int status = 0;                   // 0 until answered
    bool accepted = false;            // the head passed the checks; answered on the next call
    HeadVerdict refusal;              // set from the request line: refused whatever the head holds
    bool closes = false;              // its answer closes the connection (a refusal)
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

// A refused connection's copy of its socket, read and dropped until the
// client closes its side or the time passes (lingering_close.cpp).
struct Lingering {
    int fd;
    Clock::time_point until;
    std::size_t bytes;
};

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
    std::vector<Lingering> lingering;   // likewise
    std::atomic<long long> lastTurn{0};  // steady-clock milliseconds of the loop's latest turn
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

// The Content-Length field the service adds to every request before the
// library reads the client's fields: the library takes the first field of a
// name, so it never judges the client's length itself (answering a bad one
// with a malformed 400 of its own); the head checks judge it instead, and
// skip this one (connection_events.cpp).
extern const char LIBRARY_LENGTH_FIELD[];

// Connections and requests as the library reports them (connection_events.cpp).
void OnConnection(void* cls, MHD_Connection* mhd, void** context, MHD_ConnectionNotificationCode code);
void* OnRequestLine(void* cls, const char* uri, MHD_Connection* mhd);
void OnRequestDone(void* cls, MHD_Connection* mhd, void** context, MHD_RequestTerminationCode code);
// Writes the request log lines of one loop turn at once.
void FlushLog(ServiceServer& server);

// After a refusal: keeps a copy of the connection's socket, sends the end of
// the stream and reads what the client still sends, so the close is clean.
void LingerOnClose(ServiceServer& server, int fd);
// Reads the lingering connections and closes those done (all when asked).
void DrainLingering(ServiceServer& server, bool closeAll);

// The library's request handler: checks the head, then answers (answering.cpp).
MHD_Result OnRequest(void* cls, MHD_Connection* mhd, const char* url, const char* method, const char* version,
                     const char* uploadData, std::size_t* uploadSize, void** context);

}  // namespace kelvix::service
