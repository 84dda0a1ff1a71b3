// libcurl fetch and the refresh loop.
#include "service/feed_refresh.h"

#include <curl/curl.h>

#include <chrono>
#include <ctime>

namespace kelvix::service {
namespace {

// State that both callbacks reach through their user pointer: the caller's body, whether the size
// limit cut the transfer, and a stop flag that may be null.
struct Transfer {
  std::string *body;
  bool tooLarge = false;
  const std::atomic<bool> *stopFlag;
};

// libcurl write callback. Returning a count other than n makes libcurl abort with a write error,
// so a chunk that would push the body past MAX_FEED_RESPONSE is dropped whole.
size_t OnData(char *data, size_t size, size_t count, void *user) {
  auto *t = static_cast<Transfer *>(user);
  std::size_t n = size * count;
  if (t->body->size() + n > MAX_FEED_RESPONSE) {
    t->tooLarge = true;
    return 0;  // aborts the transfer
  }
  t->body->append(data, n);
  return n;
}

// A nonzero return aborts the transfer, so a stop request ends a fetch in progress instead of
// waiting out the 60-second timeout.
int OnProgress(void *user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto *t = static_cast<Transfer *>(user);
  return (t->stopFlag && t->stopFlag->load()) ? 1 : 0;
}

void Log(std::FILE *log, const std::string &text) {
  if (!log) return;
  std::string line = "refresh: " + text + "\n";
  std::fwrite(line.data(), 1, line.size(), log);
  std::fflush(log);
}

void RefreshOnce(FeedRefresher &r) {
  std::string body, error;
  // On failure the store is not touched, so the rates already served stay in place.
  if (!FetchFeed(r.url, body, error, &r.stopping)) {
    Log(r.log, "fetch failed (" + error + "); keeping the current rates");
    return;
  }
  UpdateReport report;
  int result = ApplyFeed(*r.store, r.update, body, r.dataDir, std::time(nullptr), report);
  // Notes are logged before the result is checked, so a rejected feed still reports them.
  for (const std::string &note : report.notes) Log(r.log, note);
  if (result == UPDATE_REJECTED) {
    Log(r.log, "rejected (" + report.error + "); keeping the current rates");
    return;
  }
  std::size_t count = CurrentRates(*r.store)->set.quotes.size();
  std::string saved = report.saveNote.empty() ? std::string() : "; " + report.saveNote;
  if (result == UPDATE_UNCHANGED) Log(r.log, "no change; still serving " + std::to_string(count) + " currencies" + saved);
  else Log(r.log, "now serving " + std::to_string(count) + " currencies" + saved);
}

}  // namespace

int FetchFeed(const std::string &url, std::string &body, std::string &error, const std::atomic<bool> *stopFlag) {
  body.clear();
  CURL *curl = curl_easy_init();
  if (!curl) {
    error = "libcurl unavailable";
    return 0;
  }
  Transfer transfer{&body, false, stopFlag};
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 3L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 20L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, 60L);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_USERAGENT, "kelvix-rate-service");
  // An empty string offers every encoding libcurl supports. libcurl decodes the body before OnData
  // sees it, so the size limit counts decoded bytes.
  curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnData);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
  // Without this, libcurl never calls OnProgress and the stop flag goes unseen.
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  CURLcode code = curl_easy_perform(curl);
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_cleanup(curl);
  // tooLarge is checked first because its abort also leaves a failing code, whose text would not
  // name the limit.
  if (transfer.tooLarge) error = "response larger than the limit";
  else if (code != CURLE_OK) error = curl_easy_strerror(code);
  else if (status != 200) error = "HTTP status " + std::to_string(status);
  else return 1;
  return 0;
}

void StartFeedRefresher(FeedRefresher &r) {
  r.thread = std::thread([&r] {
    // Refreshes at once, then waits intervalSeconds or until stopping. The mutex is released
    // during RefreshOnce, so StopFeedRefresher never waits on a fetch to take the lock.
    std::unique_lock<std::mutex> lock(r.mutex);
    while (!r.stopping) {
      lock.unlock();
      RefreshOnce(r);
      lock.lock();
      r.wake.wait_for(lock, std::chrono::seconds(r.intervalSeconds), [&r] { return r.stopping.load(); });
    }
  });
}

void StopFeedRefresher(FeedRefresher &r) {
  {
    std::lock_guard<std::mutex> lock(r.mutex);
    // Setting the flag under the mutex keeps the worker from testing it and then starting to wait
    // after the notify has already gone by.
    r.stopping = true;
  }
  r.wake.notify_all();
  if (r.thread.joinable()) r.thread.join();
}

}  // namespace kelvix::service
