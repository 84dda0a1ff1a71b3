// Start-up of the service: the data folder, the first rate set and the
// history, each logged through the service's log.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "service/history/history_store.h"
#include "service/rates/rate_set.h"
#include "service/service_log.h"
#include "service/service_options.h"

namespace kelvix::service {

// Where start-up's lines go: the service's log, at their level.
using StartupLog = std::function<void(LogLevel, const std::string&)>;

// Creates the data folder and takes it for this process: its lock, then the
// removal of temporary files that a crash mid-save left. A folder that cannot
// be created is logged and cleared (nothing is saved). 0 when another
// instance holds it.
int TakeDataFolder(std::string& dataDir, const StartupLog& say);

// The first rate set: the seed if given, else the saved set, else the bundled
// one, through the checks of every incoming set; source names which, and
// operatorCodes receives the codes of the names list, if any. 0 for a bad seed.
int LoadStartingSet(const ServiceOptions& options, RateSet& set, const char*& source,
                    std::set<std::string>& operatorCodes, const StartupLog& say);

// Saves a seed unless the saved set already holds exactly it; 0 when the save failed.
int SaveSeed(const std::string& dataDir, const RateSet& set, const StartupLog& say);

// Records in the history the quotes of the starting set that it lacks (or
// holds from an older quote): those a provider gave, each on its own day;
// the bundled snapshot's and a seed's are not history. A stop between an
// update's history write and its save, or a write that failed until the
// stop (a backup holding the store), so loses no day of the saved set.
// Returns the rows a failed write left, for the next update to try again.
std::vector<HistoryRow> RecordStartingSet(HistoryStore* history, const RateSet& set, const StartupLog& say);

// Opens the data folder's history into history (left null without one: the
// service then runs without history). With importFile, imports that history
// file (the reference rates' 90-day or whole history, read as a stream, in
// one transaction) instead and returns the program's exit code: 0 when
// imported, 1 when the store cannot be used or stop ended the import
// (nothing written), 2 when the file cannot be read or is refused.
// Otherwise -1: serve.
int StartHistory(std::shared_ptr<HistoryStore>& history, const std::string& dataDir, const std::string& importFile,
                 const StartupLog& say, const std::atomic<bool>* stop = nullptr);

}  // namespace kelvix::service
