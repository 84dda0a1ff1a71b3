// The two data files as one pair on disk: their names, the replacement of the
// pair by a downloaded one, and the recovery at start-up from a replacement
// that a crash or power loss stopped half-way. Portable: the file operations
// come from the caller (the Win32 edge, or a simulated folder in tests).
#ifndef KELVIX_DATA_PAIR_H
#define KELVIX_DATA_PAIR_H

#include <cstdint>

constexpr char CURRENCY_FILE_NAME[] = "currency.dat";
constexpr char RATE_FILE_NAME[] = "rate.dat";
// A download is written under these names and replaces the pair only once it
// is known to load.
constexpr char NEW_CURRENCY_FILE_NAME[] = "currency.new";
constexpr char NEW_RATE_FILE_NAME[] = "rate.new";
// The former rate.dat waits under this name while the pair is replaced. Its
// presence marks a replacement under way: the new pair is whole and checked.
constexpr char OLD_RATE_FILE_NAME[] = "rate.old";

enum class FileResult { DONE, MISSING, FAILED };

// File operations on names in the data folder.
struct DataFileOps {
    void* context;
    // DONE when the file exists, MISSING when it surely does not, FAILED when
    // that cannot be told.
    FileResult (*exists)(void* context, const char* name);
    // Renames from to to, replacing a file named to; durable on return.
    FileResult (*move)(void* context, const char* from, const char* to);
    FileResult (*remove)(void* context, const char* name);
};

// Before a download writes the new files: finishes or undoes a replacement
// left half-way, and removes what an unfinished download left. Nonzero when
// the folder is ready (no rate.old left).
uint32_t PrepareDataPair(const DataFileOps& ops);

// Removes currency.new and rate.new (a download that is not to be used).
void DiscardNewPair(const DataFileOps& ops);

// Puts the written and checked new pair in place of the old one:
// rate.dat -> rate.old, rate.new -> rate.dat, currency.new -> currency.dat,
// then rate.old is removed. A step that fails undoes the ones before it.
// Nonzero when the new pair is in place. On 0 the old pair is in place and
// the new files are gone, unless putting rate.old back failed too: then the
// files are left for RecoverDataPair.
uint32_t ReplaceDataPair(const DataFileOps& ops);

// At start-up, before the data are loaded: from what a replacement stopped
// at any point left behind, finishes it (or, when that fails, undoes it) so
// the folder holds a whole old pair or a whole new pair, never a mix, and
// removes the leftovers of a download that never got to its replacement.
// Nonzero when the data files may be loaded; 0 when a mix could not be
// resolved.
uint32_t RecoverDataPair(const DataFileOps& ops);

#endif
