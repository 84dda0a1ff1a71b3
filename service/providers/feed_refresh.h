// Bounded HTTP fetches of rate providers with libcurl: http/https only, a
// size and time limit, at most 3 redirects, and the answer's status and
// Retry-After kept for the scheduler.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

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

// The bounds of a long download (a history file): its size, its whole time,
// and the least speed kept up over a minute, under which it is cut.
struct LongFetchLimits {
    std::size_t maxBytes = 0;
    long timeoutSeconds = 600;
    long leastBytesPerSecond = 1024;
};
// One GET whose body is handed to take a piece at a time as it arrives,
// never held whole (result.body stays empty); take returns 0 to end it
// (error then says "refused by its reader"). Nonzero on a 200 answer read
// to its end within the limits.
int FetchUrlInPieces(const std::string& url, const std::function<int(std::string_view)>& take,
                     const LongFetchLimits& limits, FetchResult& result, const std::atomic<bool>* stopFlag = nullptr);

// Seconds to wait that a Retry-After value asks for (delta seconds or an HTTP
// date, against now); -1 when it is neither.
long long RetryAfterSeconds(const std::string& value, long long now);

}  // namespace kelvix::service
