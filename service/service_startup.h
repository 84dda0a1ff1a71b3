// Start-up of the service: what it opens before it serves.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "service/history/history_store.h"
#include "service/service_log.h"

namespace kelvix::service {

// Opens the data folder's history into history (left null without one: the
// service then runs without history). With importFile, imports that history
// file (the reference rates' 90-day or whole history) instead and returns
// the program's exit code: 0 when imported, 1 when the store cannot be
// used, 2 when the file cannot be read or is refused. Otherwise -1: serve.
// Where StartHistory's lines go: the service's log, at their level.
using HistoryLog = std::function<void(LogLevel, const std::string&)>;
int StartHistory(std::shared_ptr<HistoryStore>& history, const std::string& dataDir, const std::string& importFile, const HistoryLog& say);

}  // namespace kelvix::service
