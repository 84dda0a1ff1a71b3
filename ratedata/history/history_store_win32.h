// The kept rate histories' file operations on a folder of the Windows file
// system, and the two things the history window does with them.
#ifndef KELVIX_HISTORY_STORE_WIN32_H
#define KELVIX_HISTORY_STORE_WIN32_H

#include <cstdint>

#include "ratedata/history/history_store.h"

// Operations on the files of directory (which must outlive their use).
HistoryStoreFiles HistoryStoreFolder(const char* directory);

// Keeps a series just fetched in the data folder's store. Nonzero when kept.
uint32_t KeepFetchedSeries(const KeptSeries& fresh);

// The kept series of pair read into points (room for capacity, at least
// HISTORY_MAX_DAYS): nonzero with their number in *count, the range it
// covers in *days and the day it was saved in *savedDay.
uint32_t ReadKeptSeries(const HistoryPair& pair, HistoryPoint* points, uint32_t capacity, uint32_t* count,
                        uint32_t* days, int32_t* savedDay);

#endif
