// HttpFetch: one GET over WinINet into the caller's buffer, keeping one byte
// for the NUL after the data. Time-outs are set on the session and on the
// connection and request made from it: Wine keeps only the connect time-out
// of a session, so a request opened in one step (InternetOpenUrlA) would wait
// for a silent server for ever and freeze the one UI thread. The body is read
// as it arrives, each wait no longer than what is left of the request's
// deadline, so a server that drips its answer cannot hold the thread either.
// An https address is fetched over TLS with the certificate checked; one
// that does not verify fails the fetch. WinINet is loaded on first use.
#include <windows.h>
#include <wininet.h>

#include <cstring>
#include <initializer_list>

#include "ratedata/download/http_fetch_win32.h"
#include "ratedata/download/wininet_win32.h"

namespace {

// Always from the server (an answer from WinINet's cache must never pass for
// a fresh download), never into the cache, never a dialog.
constexpr DWORD REQUEST_FLAGS = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_NO_UI;
static_assert(REQUEST_FLAGS == 0x84000200);

// Sent as "Accept: */*"; some servers and proxies refuse a request without it.
const char* ACCEPT_TYPES[] = {"*/*", nullptr};

struct UrlParts {
    char host[INTERNET_MAX_HOST_NAME_LENGTH + 1];
    INTERNET_PORT port;
    bool secure;         // https
    const char* object;  // path and query, inside the URL text
};

// Scheme, host, port (the scheme's own when none is given) and object of an
// http or https URL; 0 for anything else.
uint32_t SplitUrl(const InternetFunctions& net, const char* url, UrlParts& parts)
{
    URL_COMPONENTSA components = {};
    components.dwStructSize = sizeof components;
    components.dwHostNameLength = 1;  // ask for pointers into url
    components.dwUrlPathLength = 1;
    if (!net.CrackUrl(url, 0, 0, &components) ||
        (components.nScheme != INTERNET_SCHEME_HTTP && components.nScheme != INTERNET_SCHEME_HTTPS) ||
        components.dwHostNameLength == 0 || components.dwHostNameLength >= sizeof parts.host) {
        return 0;
    }
    parts.secure = components.nScheme == INTERNET_SCHEME_HTTPS;
    std::memcpy(parts.host, components.lpszHostName, components.dwHostNameLength);
    parts.host[components.dwHostNameLength] = '\0';
    parts.port = components.nPort;
    // The path runs on to the end of the URL text, its query included.
    parts.object = components.dwUrlPathLength ? components.lpszUrlPath : "/";
    return 1;
}

// One request's handles and the functions that work on them.
struct Transfer {
    const InternetFunctions& net;
    HINTERNET session = nullptr;
    HINTERNET connection = nullptr;
    HINTERNET request = nullptr;
};

uint32_t SetTimeout(const Transfer& transfer, HINTERNET handle, DWORD option, DWORD milliseconds)
{
    return transfer.net.SetOption(handle, option, &milliseconds, sizeof milliseconds) ? 1 : 0;
}

uint32_t SetTimeouts(const Transfer& transfer, HINTERNET handle, const InternetTimeouts& timeouts)
{
    return SetTimeout(transfer, handle, INTERNET_OPTION_CONNECT_TIMEOUT, timeouts.connectMs) &&
        SetTimeout(transfer, handle, INTERNET_OPTION_SEND_TIMEOUT, timeouts.sendMs) &&
        SetTimeout(transfer, handle, INTERNET_OPTION_RECEIVE_TIMEOUT, timeouts.receiveMs);
}

// Closes what is open, in the reverse order of opening.
void Close(Transfer& transfer)
{
    for (HINTERNET* handle : {&transfer.request, &transfer.connection, &transfer.session}) {
        if (*handle) {
            transfer.net.CloseHandle(*handle);
            *handle = nullptr;
        }
    }
}

// Opens the session, connection and request and sends the GET. Over https
// WinINet checks the server's certificate (issuer, name, dates); no flag that
// would let a failed check pass is ever given.
uint32_t Send(Transfer& transfer, const UrlParts& url, const char* agent, const InternetTimeouts& timeouts)
{
    const InternetFunctions& net = transfer.net;
    transfer.session = net.Open(agent, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    if (!transfer.session || !SetTimeouts(transfer, transfer.session, timeouts)) {
        return 0;
    }
    transfer.connection =
        net.Connect(transfer.session, url.host, url.port, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0);
    if (!transfer.connection || !SetTimeouts(transfer, transfer.connection, timeouts)) {
        return 0;
    }
    // HTTP/1.0: the server closes the connection after its answer. Wine does not
    // reuse a kept-alive connection once its session is closed, nor close it, so
    // every HTTP/1.1 request would hold one of the server's connections idle.
    const DWORD flags = REQUEST_FLAGS | (url.secure ? INTERNET_FLAG_SECURE : 0);
    transfer.request =
        net.OpenRequest(transfer.connection, "GET", url.object, "HTTP/1.0", nullptr, ACCEPT_TYPES, flags, 0);
    return transfer.request && SetTimeouts(transfer, transfer.request, timeouts) &&
        net.SendRequest(transfer.request, nullptr, 0, nullptr, 0);
}

// The end of a request's time, counted from its start.
struct Deadline {
    DWORD start;
    DWORD length;
    // Milliseconds left; 0 once the deadline has passed.
    DWORD Left() const
    {
        const DWORD spent = GetTickCount() - start;
        return spent < length ? length - spent : 0;
    }
};

// Reads the body into buffer, at most room bytes; the count read in *received.
// Each wait for data is bounded by the receive time-out and by the deadline.
uint32_t Receive(const Transfer& transfer, char* buffer, uint32_t room, uint32_t* received, DWORD receiveMs,
                 const Deadline& deadline)
{
    const InternetFunctions& net = transfer.net;
    char* cursor = buffer;
    while (room > 0) {
        const DWORD left = deadline.Left();
        if (left == 0 ||
            !SetTimeout(transfer, transfer.request, INTERNET_OPTION_RECEIVE_TIMEOUT,
                        left < receiveMs ? left : receiveMs)) {
            return 0;
        }
        DWORD available = 0;
        if (!net.QueryDataAvailable(transfer.request, &available, 0, 0)) {
            return 0;
        }
        if (available == 0) {
            break;  // the end of the body
        }
        DWORD count = 0;
        if (!net.ReadFile(transfer.request, cursor, available < room ? available : room, &count)) {
            return 0;
        }
        if (count == 0) {
            break;
        }
        if (count > room) {
            count = room;  // never trust a count beyond what was asked for
        }
        cursor += count;
        room -= count;
    }
    *received = static_cast<uint32_t>(cursor - buffer);
    return deadline.Left() > 0;
}

// The answer's HTTP status, asked for only by a caller that wants it (the
// update reads bodies whatever their status); 0 when WinINet cannot tell.
uint32_t QueryStatus(const Transfer& transfer)
{
    DWORD status = 0;
    DWORD length = sizeof status;
    if (!transfer.net.QueryInfo(transfer.request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &length,
                                nullptr))
        return 0;
    return status;
}

// Why the step that just failed did: a time-out, a connection that was
// made and then ended without an answer, or the deadline passed is no
// answer (Wine reports a receive time-out as an aborted connection);
// anything else is no connection.
FetchFailure FailureAfter(const Deadline& deadline)
{
    const DWORD error = GetLastError();
    return deadline.Left() == 0 || error == ERROR_INTERNET_TIMEOUT || error == ERROR_INTERNET_CONNECTION_ABORTED ||
            error == ERROR_INTERNET_CONNECTION_RESET
        ? FetchFailure::NO_ANSWER
        : FetchFailure::UNREACHABLE;
}

uint32_t Fetch(const char* url, char* buffer, uint32_t* size, const char* agent, const InternetTimeouts& timeouts,
               uint32_t* status, FetchFailure* failure)
{
    const uint32_t capacity = *size;
    const InternetFunctions* net = WinInet();
    UrlParts parts;
    *failure = FetchFailure::UNREACHABLE;
    if (capacity == 0 || !net || !SplitUrl(*net, url, parts)) {
        return 0;  // no room even for the NUL, no WinINet, or not an http(s) URL
    }
    Transfer transfer{*net};
    uint32_t received = 0;
    const Deadline deadline{GetTickCount(), timeouts.deadlineMs};
    uint32_t done = Send(transfer, parts, agent, timeouts) && deadline.Left() > 0;
    const uint32_t answered = done && status ? QueryStatus(transfer) : 0;
    done = done && Receive(transfer, buffer, capacity - 1, &received, timeouts.receiveMs, deadline);
    if (!done) {
        *failure = FailureAfter(deadline);
    }
    Close(transfer);
    if (!done) {
        return 0;
    }
    *failure = FetchFailure::NONE;
    buffer[received] = '\0';
    *size = received;
    if (status) {
        *status = answered;
    }
    return 1;
}

}  // namespace

uint32_t HttpFetchWithTimeouts(const char* url, char* buffer, uint32_t* size, const char* agent,
                               const InternetTimeouts& timeouts)
{
    FetchFailure failure;
    return Fetch(url, buffer, size, agent, timeouts, nullptr, &failure);
}

uint32_t HttpFetch(const char* url, char* buffer, uint32_t* size, const char* agent)
{
    return HttpFetchWithTimeouts(url, buffer, size, agent, INTERNET_TIMEOUTS);
}

uint32_t HttpFetchWithStatus(const char* url, char* buffer, uint32_t* size, const char* agent,
                             const InternetTimeouts& timeouts, uint32_t* status, FetchFailure* failure)
{
    return Fetch(url, buffer, size, agent, timeouts, status, failure);
}
