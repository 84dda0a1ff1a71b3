// Background refresh of the served rates from the euro reference rates feed:
// a fetch at start and then every interval, until stopped.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

#include "service/rate_store.h"

namespace kelvix::service {

inline constexpr char DEFAULT_FEED_URL[] = "https://www.ecb.europa.eu/stats/eurofxref/eurofxref-daily.xml";
constexpr std::size_t MAX_FEED_RESPONSE = 4 * 1024 * 1024;

// One GET with libcurl: http/https only, bounded size and time, at most 3
// redirects. Nonzero with the body on a 200 answer; else error says why.
// stopFlag, if given, aborts the transfer as soon as it becomes true.
int FetchFeed(const std::string &url, std::string &body, std::string &error, const std::atomic<bool> *stopFlag = nullptr);

struct FeedRefresher {
  RateStore *store = nullptr;
  std::string url;
  std::string dataDir;
  int intervalSeconds = 4 * 3600;
  std::FILE *log = nullptr;
  UpdateState update;  // the operator's codes, held jumps, a pending save

  std::mutex mutex;
  std::condition_variable wake;
  std::atomic<bool> stopping{false};
  std::thread thread;
};

void StartFeedRefresher(FeedRefresher &refresher);
void StopFeedRefresher(FeedRefresher &refresher);

}  // namespace kelvix::service
