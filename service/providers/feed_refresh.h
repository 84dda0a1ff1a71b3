// Bounded HTTP fetches of rate providers with libcurl: http/https only, a
// size and time limit, at most 3 redirects, and the answer's status and
// Retry-After kept for the scheduler.
#pragma once

#include <atomic>
#include <cstddef>
#include <string>

namespace kelvix::service {

inline constexpr char DEFAULT_FEED_URL[] = "https://www.ecb.europa.eu/stats/eurofxref/eurofxref-daily.xml";
// The same feed's last 90 days, read to fill a young rate history.
inline constexpr char DEFAULT_HISTORY_URL[] = "https://www.ecb.europa.eu/stats/eurofxref/eurofxref-hist-90d.xml";

struct FetchResult {
    long status = 0;         // HTTP status of the last answer; 0 when none came
    std::string retryAfter;  // its Retry-After header, cut to 64 bytes
    std::string body;
    std::string error;  // why it failed; never holds the address (it may carry a key)
};

// One GET. Nonzero on a 200 answer within the limits; else error says why.
// stopFlag, if given, aborts the transfer as soon as it becomes true.
int FetchUrl(const std::string& url, FetchResult& result, const std::atomic<bool>* stopFlag = nullptr);

// Seconds to wait that a Retry-After value asks for (delta seconds or an HTTP
// date, against now); -1 when it is neither.
long long RetryAfterSeconds(const std::string& value, long long now);

}  // namespace kelvix::service
