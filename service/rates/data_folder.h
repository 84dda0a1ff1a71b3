// The service's data folder: the saved set (rates.json), written through a
// temporary file created new and renamed, read only when it is a regular
// file, and the lock that keeps a second instance out of the folder.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "service/rates/rate_set.h"

namespace kelvix::service {

inline constexpr char SAVED_SET_NAME[] = "rates.json";
inline constexpr char LOCK_FILE_NAME[] = "lock";
// The facts the age gauges are counted from (see providers/provider_ages.h).
inline constexpr char AGES_FILE_NAME[] = "ages.json";

// Reads a whole regular file of at most maxBytes without ever blocking (a FIFO
// or device is refused, not opened for reading). followLinks false refuses a
// symbolic link as the last part of the path. Nonzero on success; otherwise
// error says why ("" when the file does not exist).
int ReadRegularFile(const std::string& path, std::size_t maxBytes, bool followLinks, std::string& text,
                    std::string& error);
// The same, handing the file to take a piece at a time (at most 64 KiB),
// so that it is never held whole; take returns 0 to stop (then 0 is
// returned and error is left as take set it).
int ReadRegularFileInPieces(const std::string& path, std::size_t maxBytes, bool followLinks,
                            const std::function<int(std::string_view)>& take, std::string& error);
// The same, following links, without the reason.
int ReadSmallFile(const std::string& path, std::size_t maxBytes, std::string& text);

// Replaces the file name of the folder with text: a new temporary file (never
// an existing one, never through a link) is written, flushed to disk when
// durable, and renamed over the old file, so a crash leaves either whole.
// Nonzero on success; else error says why.
int ReplaceDataFile(const std::string& dataDir, const char* name, const std::string& text, bool durable,
                    std::string& error);
// Saves the set as rates.json, durably (ReplaceDataFile).
int SaveRateSetFile(const std::string& dataDir, const RateSet& set, std::string& error);
// Loads rates.json if it is a regular file that parses. On failure error says
// why, or is empty when there is no saved set.
int LoadRateSetFile(const std::string& dataDir, RateSet& set, std::string& error);
// A log line for a save: where it went, or why it failed.
std::string DescribeSave(const std::string& dataDir, int saved, const std::string& error);

// Takes the folder's lock for the rest of the process's life (the descriptor
// stays open), without waiting. Returns the descriptor; LOCK_HELD when another
// instance holds it, LOCK_FAILED when the lock file cannot be used; error
// says which.
constexpr int LOCK_HELD = -2;
constexpr int LOCK_FAILED = -1;
int LockDataFolder(const std::string& dataDir, std::string& error);
// Removes temporary save files left by a process that ended mid-save; call
// it only while holding the lock.
void RemoveStaleSaveFiles(const std::string& dataDir);

}  // namespace kelvix::service
