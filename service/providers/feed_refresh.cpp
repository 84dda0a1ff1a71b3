// libcurl fetches of provider answers.
#include "service/providers/feed_refresh.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "service/rates/rate_set.h"

namespace kelvix::service {
namespace {

// Caps both the Retry-After value kept from a header and the value RetryAfterSeconds accepts.
constexpr std::size_t MAX_HEADER_VALUE = 64;

// Shared by the three callbacks through their user pointers. tooLarge and refused record which
// cause made OnData cut the transfer.
struct Transfer {
    FetchResult* result;
    bool tooLarge = false;
    bool refused = false;
    const std::atomic<bool>* stopFlag;
    const std::function<int(std::string_view)>* take = nullptr;  // null: the body is kept
    std::size_t maxBytes = MAX_RATE_DOCUMENT_BYTES;
    std::size_t bytes = 0;
};

// The limit is checked before counting. With maxBytes 100, 90 bytes held and 20 arriving, 110 >
// 100, so the transfer stops and none of the 20 is kept. With maxBytes 0, the first byte stops it.
size_t OnData(char* data, size_t size, size_t count, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    std::size_t n = size * count;
    if (t->bytes + n > t->maxBytes) {
        t->tooLarge = true;
        return 0;  // aborts the transfer
    }
    t->bytes += n;
    if (!t->take) {
        t->result->body.append(data, n);
    } else if (!(*t->take)(std::string_view(data, n))) {
        t->refused = true;
        return 0;
    }
    return n;
}

// Keeps the Retry-After of the last answer (a redirect's headers come first).
size_t OnHeader(char* data, size_t size, size_t count, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    std::size_t n = size * count;
    static constexpr char NAME[] = "retry-after:";
    constexpr std::size_t NAME_LENGTH = sizeof NAME - 1;
    // Each answer's status line starts a new block of headers, so a redirect's Retry-After is
    // dropped.
    if (n >= 5 && std::strncmp(data, "HTTP/", 5) == 0)
        t->result->retryAfter.clear();
    // A line no longer than the name carries no value.
    if (n <= NAME_LENGTH)
        return n;
    for (std::size_t i = 0; i < NAME_LENGTH; ++i)
        if (std::tolower(static_cast<unsigned char>(data[i])) != NAME[i])
            return n;
    // Cut before trimming, so the kept value is at most 64 bytes. The trim also removes the line's
    // CR and LF.
    std::string value(data + NAME_LENGTH, std::min(n - NAME_LENGTH, MAX_HEADER_VALUE));
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!value.empty() && blank(value.front()))
        value.erase(0, 1);
    while (!value.empty() && blank(value.back()))
        value.pop_back();
    t->result->retryAfter = value;
    return n;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto* t = static_cast<Transfer*>(user);
    // A nonzero return makes libcurl abort the transfer. libcurl calls this only because
    // CURLOPT_NOPROGRESS is set to 0 below.
    return (t->stopFlag && t->stopFlag->load()) ? 1 : 0;
}

// One GET with the transfer's limits; the whole time and least speed given.
int Fetch(const std::string& url, Transfer& transfer, long timeoutSeconds, long leastBytesPerSecond)
{
    FetchResult& result = *transfer.result;
    // Reset first, so nothing from an earlier fetch into the same result remains.
    result = FetchResult{};
    CURL* curl = curl_easy_init();
    if (!curl) {
        result.error = "libcurl unavailable";
        return 0;
    }
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // Both the first request and every redirect are kept to http and https.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 3L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 20L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, timeoutSeconds);
    if (leastBytesPerSecond > 0) {
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, leastBytesPerSecond);
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, 60L);
    }
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "kelvix-rate-service");
    // An empty string accepts every encoding libcurl can decode. OnData receives decoded bytes, so
    // maxBytes bounds the decoded body.
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnData);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    // A reader of pieces is never handed an error page.
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, transfer.take ? 1L : 0L);
    CURLcode code = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.status);
    long systemError = 0;  // the connection's errno, never the address (which may carry a key)
    curl_easy_getinfo(curl, CURLINFO_OS_ERRNO, &systemError);
    curl_easy_cleanup(curl);
    // An abort by OnData shows as a write error, and a status of 400 or more under FAILONERROR as
    // a curl error. So the recorded causes and the status are tested before code. A success with
    // another status, such as 204, still fails.
    if (transfer.tooLarge)
        result.error = "response larger than the limit";
    else if (transfer.refused)
        result.error = "refused by its reader";
    else if (result.status >= 400)
        result.error = "HTTP status " + std::to_string(result.status);
    else if (code != CURLE_OK)
        result.error = std::string(curl_easy_strerror(code)) +
            (systemError ? ": " + std::string(std::strerror(int(systemError))) : "");
    else if (result.status != 200)
        result.error = "HTTP status " + std::to_string(result.status);
    else
        return 1;
    return 0;
}

}  // namespace

int FetchUrl(const std::string& url, FetchResult& result, const std::atomic<bool>* stopFlag)
{
    Transfer transfer{&result, false, false, stopFlag};
    return Fetch(url, transfer, 60, 0);
}

int FetchUrlInPieces(const std::string& url, const std::function<int(std::string_view)>& take,
                     const LongFetchLimits& limits, FetchResult& result, const std::atomic<bool>* stopFlag)
{
    Transfer transfer{&result, false, false, stopFlag, &take, limits.maxBytes};
    return Fetch(url, transfer, limits.timeoutSeconds, limits.leastBytesPerSecond);
}

long long RetryAfterSeconds(const std::string& value, long long now)
{
    if (value.empty() || value.size() > MAX_HEADER_VALUE)
        return -1;
    // Delta seconds: "120" gives 120. More than 9 digits gives 999999999, which keeps stoll within
    // range.
    if (value.find_first_not_of("0123456789") == std::string::npos)
        return value.size() > 9 ? 999999999LL : std::stoll(value);
    // Otherwise the value is read as an HTTP date by libcurl. A date 30 seconds after now gives
    // 30; a date already past gives 0.
    time_t when = curl_getdate(value.c_str(), nullptr);
    if (when < 0)
        return -1;
    return when > now ? when - now : 0;
}

}  // namespace kelvix::service
