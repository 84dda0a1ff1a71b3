// HttpFetch: one GET over WinINet into the caller's buffer, keeping one byte
// for the NUL after the data. Session time-outs keep a silent server from
// holding the one UI thread for ever.
#include <windows.h>
#include <wininet.h>

#include "ratedata/rate_update_win32.h"

namespace {

constexpr DWORD OPEN_URL_FLAGS = INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_NO_UI;  // 0x04000200
static_assert(OPEN_URL_FLAGS == 0x04000200);

uint32_t SetTimeout(HINTERNET session, DWORD option, DWORD milliseconds)
{
    return InternetSetOptionA(session, option, &milliseconds, sizeof milliseconds) ? 1 : 0;
}

uint32_t SetSessionTimeouts(HINTERNET session, const InternetTimeouts& timeouts)
{
    return SetTimeout(session, INTERNET_OPTION_CONNECT_TIMEOUT, timeouts.connectMs) &&
           SetTimeout(session, INTERNET_OPTION_SEND_TIMEOUT, timeouts.sendMs) &&
           SetTimeout(session, INTERNET_OPTION_RECEIVE_TIMEOUT, timeouts.receiveMs);
}

}  // namespace

uint32_t HttpFetchWithTimeouts(const char* url, char* buffer, uint32_t* size, const char* agent,
                               const InternetTimeouts& timeouts)
{
    const uint32_t capacity = *size;
    if (capacity == 0) {
        return 0;  // no room even for the NUL
    }
    HINTERNET session = InternetOpenA(agent, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    if (!session) {
        return 0;
    }
    if (!SetSessionTimeouts(session, timeouts)) {
        InternetCloseHandle(session);
        return 0;
    }
    HINTERNET request = InternetOpenUrlA(session, url, "", 0xFFFFFFFF, OPEN_URL_FLAGS, 0);
    if (!request) {
        InternetCloseHandle(session);
        return 0;
    }
    char* cursor = buffer;
    DWORD room = capacity - 1;
    while (room > 0) {
        DWORD received = 0;
        if (!InternetReadFile(request, cursor, room, &received)) {
            InternetCloseHandle(request);
            InternetCloseHandle(session);
            return 0;
        }
        if (received == 0) {
            break;
        }
        if (received > room) {
            received = room;  // never trust a count beyond what was asked for
        }
        cursor += received;
        room -= received;
    }
    *cursor = '\0';
    *size = static_cast<uint32_t>(cursor - buffer);
    InternetCloseHandle(request);
    InternetCloseHandle(session);
    return 1;
}

uint32_t HttpFetch(const char* url, char* buffer, uint32_t* size, const char* agent)
{
    return HttpFetchWithTimeouts(url, buffer, size, agent, INTERNET_TIMEOUTS);
}
