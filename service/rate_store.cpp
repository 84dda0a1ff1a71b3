// Snapshot swap, the saved-set file and the application of a fetched feed.
#include "service/rate_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "service/currency_page.h"
#include "service/ecb_feed.h"
#include "service/seed_json.h"

namespace kelvix::service {
namespace {

constexpr std::size_t MAX_SAVED_BYTES = 1024 * 1024;

std::string SavedPath(const std::string &dataDir) { return dataDir + "/rates.json"; }

// Loops because write may take fewer bytes than asked. Any error, an interrupted call included,
// returns 0.
int WriteAll(int fd, const std::string &text) {
  std::size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0) return 0;
    done += static_cast<std::size_t>(n);
  }
  return 1;
}

}  // namespace

std::shared_ptr<const RateSnapshot> MakeSnapshot(RateSet set) {
  auto snapshot = std::make_shared<RateSnapshot>();
  snapshot->page = BuildCurrencyPage(set);
  snapshot->set = std::move(set);
  return snapshot;
}

std::shared_ptr<const RateSnapshot> CurrentRates(const RateStore &store) {
  std::lock_guard<std::mutex> lock(store.mutex);
  return store.current;
}

void InstallRates(RateStore &store, std::shared_ptr<const RateSnapshot> snapshot) {
  std::shared_ptr<const RateSnapshot> old;
  {
    std::lock_guard<std::mutex> lock(store.mutex);
    // The old snapshot leaves the lock in old and is released after the unlock. A reader still
    // holding it keeps it alive.
    old = std::move(store.current);
    store.current = std::move(snapshot);
  }
  // The old set is freed here (or by its last reader), outside the lock.
}

int ReadSmallFile(const std::string &path, std::size_t maxBytes, std::string &text) {
  text.clear();
  std::FILE *file = std::fopen(path.c_str(), "rb");
  if (!file) return 0;
  char buffer[16384];
  std::size_t n;
  bool ok = true;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
    // Checked before appending, so text never grows past maxBytes, and an oversized file fails
    // instead of being cut short.
    if (text.size() + n > maxBytes) {
      ok = false;
      break;
    }
    text.append(buffer, n);
  }
  ok = ok && !std::ferror(file);
  std::fclose(file);
  return ok;
}

int SaveRateSetFile(const std::string &dataDir, const RateSet &set) {
  if (dataDir.empty()) return 0;
  std::string path = SavedPath(dataDir);
  std::string temp = path + ".tmp";
  // O_TRUNC clears a temporary file left behind by an earlier failed save.
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return 0;
  // fsync runs before the rename so the new name never points at unwritten data. A failed close
  // also counts as failure.
  int ok = WriteAll(fd, SerialiseRateSet(set)) && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  // On any failure the temporary file is removed and the old rates.json stays as it was.
  if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) {
    std::remove(temp.c_str());
    return 0;
  }
  return 1;
}

int LoadRateSetFile(const std::string &dataDir, RateSet &set) {
  std::string text;
  if (dataDir.empty() || !ReadSmallFile(SavedPath(dataDir), MAX_SAVED_BYTES, text)) return 0;
  return ParseSavedRateSet(text, set);
}

int ApplyFeed(RateStore &store, std::string_view body, const std::string &dataDir, std::string &error) {
  RateSet feed;
  if (!ParseEcbFeed(body, feed)) {
    error = "feed is not a valid reference rates document";
    return 0;
  }
  std::shared_ptr<const RateSnapshot> previous = CurrentRates(store);
  RateSet merged = previous ? MergeRateSets(previous->set, feed) : feed;
  if (!NormaliseRateSet(merged)) {
    error = "merged set fails the checks";
    return 0;
  }
  // A copy is kept because merged moves into the snapshot. Installing comes first, so a failed
  // save still serves the new set and returns 1 with error filled in.
  RateSet saved = merged;
  InstallRates(store, MakeSnapshot(std::move(merged)));
  if (!dataDir.empty() && !SaveRateSetFile(dataDir, saved)) error = "could not save the set in " + dataDir;
  return 1;
}

}  // namespace kelvix::service
