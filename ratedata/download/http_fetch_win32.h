// HttpFetch: one GET over WinINet into the caller's buffer, with the
// time-outs of every internet session (Windows only).
#ifndef KELVIX_HTTP_FETCH_WIN32_H
#define KELVIX_HTTP_FETCH_WIN32_H

#include <cstdint>

// The user agent of every request.
constexpr char USER_AGENT[] = "Java1.3.1";

// Time-outs set on every internet session: a server that accepts and then
// stays silent ends the request instead of freezing the window.
constexpr uint32_t INTERNET_CONNECT_TIMEOUT_MS = 30000;
constexpr uint32_t INTERNET_SEND_TIMEOUT_MS = 30000;
constexpr uint32_t INTERNET_RECEIVE_TIMEOUT_MS = 30000;
// The longest a request may take from connecting to its last byte: a server
// that drips its answer, each byte within the receive time-out, ends too.
constexpr uint32_t INTERNET_REQUEST_DEADLINE_MS = 60000;

struct InternetTimeouts {
    uint32_t connectMs;
    uint32_t sendMs;
    uint32_t receiveMs;
    uint32_t deadlineMs = INTERNET_REQUEST_DEADLINE_MS;
};
constexpr InternetTimeouts INTERNET_TIMEOUTS = {INTERNET_CONNECT_TIMEOUT_MS, INTERNET_SEND_TIMEOUT_MS,
                                                INTERNET_RECEIVE_TIMEOUT_MS, INTERNET_REQUEST_DEADLINE_MS};

// Fetches url into buffer (capacity in *size, keeps one byte for the NUL);
// on success *size is the number of bytes received. Nonzero on success.
uint32_t HttpFetch(const char* url, char* buffer, uint32_t* size, const char* agent);

// HttpFetch with the session's time-outs given (tests shorten them).
uint32_t HttpFetchWithTimeouts(const char* url, char* buffer, uint32_t* size, const char* agent,
                               const InternetTimeouts& timeouts);

// Why a fetch failed.
enum class FetchFailure {
    NONE,
    UNREACHABLE,  // no connection: refused, no such host, a certificate refused...
    NO_ANSWER,    // connected, but no whole answer: a time-out, the connection ended, the deadline
};

// HttpFetch with the given time-outs that also reports the answer's HTTP
// status in *status (0 when WinINet cannot tell it), written only on
// success, and on failure why in *failure. The body is received whatever
// the status, as HttpFetch receives it.
uint32_t HttpFetchWithStatus(const char* url, char* buffer, uint32_t* size, const char* agent,
                             const InternetTimeouts& timeouts, uint32_t* status, FetchFailure* failure);

#endif
