// libcurl fetches of provider answers.
#include "service/providers/feed_refresh.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "service/rates/rate_set.h"

namespace kelvix::service {
namespace {

constexpr std::size_t MAX_HEADER_VALUE = 64;

struct Transfer {
    FetchResult* result;
    bool tooLarge = false;
    const std::atomic<bool>* stopFlag;
};

size_t OnData(char* data, size_t size, size_t count, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    std::size_t n = size * count;
    if (t->result->body.size() + n > MAX_RATE_DOCUMENT_BYTES) {
        t->tooLarge = true;
        return 0;  // aborts the transfer
    }
    t->result->body.append(data, n);
    return n;
}

// Keeps the Retry-After of the last answer (a redirect's headers come first).
size_t OnHeader(char* data, size_t size, size_t count, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    std::size_t n = size * count;
    static constexpr char NAME[] = "retry-after:";
    constexpr std::size_t NAME_LENGTH = sizeof NAME - 1;
    if (n >= 5 && std::strncmp(data, "HTTP/", 5) == 0)
        t->result->retryAfter.clear();
    if (n <= NAME_LENGTH)
        return n;
    for (std::size_t i = 0; i < NAME_LENGTH; ++i)
        if (std::tolower(static_cast<unsigned char>(data[i])) != NAME[i])
            return n;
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
    return (t->stopFlag && t->stopFlag->load()) ? 1 : 0;
}

}  // namespace

int FetchUrl(const std::string& url, FetchResult& result, const std::atomic<bool>* stopFlag)
{
    result = FetchResult{};
    CURL* curl = curl_easy_init();
    if (!curl) {
        result.error = "libcurl unavailable";
        return 0;
    }
    Transfer transfer{&result, false, stopFlag};
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 3L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 20L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 60L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "kelvix-rate-service");
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnData);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    CURLcode code = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.status);
    long systemError = 0;  // the connection's errno, never the address (which may carry a key)
    curl_easy_getinfo(curl, CURLINFO_OS_ERRNO, &systemError);
    curl_easy_cleanup(curl);
    if (transfer.tooLarge)
        result.error = "response larger than the limit";
    else if (code != CURLE_OK)
        result.error = std::string(curl_easy_strerror(code)) +
            (systemError ? ": " + std::string(std::strerror(int(systemError))) : "");
    else if (result.status != 200)
        result.error = "HTTP status " + std::to_string(result.status);
    else
        return 1;
    return 0;
}

long long RetryAfterSeconds(const std::string& value, long long now)
{
    if (value.empty() || value.size() > MAX_HEADER_VALUE)
        return -1;
    if (value.find_first_not_of("0123456789") == std::string::npos)
        return value.size() > 9 ? 999999999LL : std::stoll(value);
    time_t when = curl_getdate(value.c_str(), nullptr);
    if (when < 0)
        return -1;
    return when > now ? when - now : 0;
}

}  // namespace kelvix::service
