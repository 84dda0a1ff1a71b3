// The kept rate histories on disk: bounded reads, a new file written and
// flushed before it is renamed over the old one, in the data folder made at
// start-up. The room the store's operations need is taken for one operation
// and released after it.
#include <windows.h>

#include "ratedata/files/data_file_path_win32.h"
#include "ratedata/files/rate_files_win32.h"
#include "ratedata/history/history_store_win32.h"

namespace {

// Reads the whole named file in the folder passed as context into buffer and sets *size to the
// bytes actually read. It returns nonzero only when exactly the wanted count arrived. A file that
// cannot be opened returns 0 and leaves *size untouched.
uint32_t Read(void* context, const char* name, char* buffer, uint32_t capacity, uint32_t* size)
{
    HANDLE file = OpenDataFileToRead(static_cast<const char*>(context), name);
    if (file == INVALID_HANDLE_VALUE)
        return 0;
    DWORD high = 0;
    const DWORD length = GetFileSize(file, &high);
    // A larger file is read up to capacity, which tells the reader it is too large.
    const DWORD wanted = high != 0 || length > capacity ? capacity : length;
    DWORD read = 0;
    // A failed size query also counts as failure. The handle is closed on every path once the file
    // has been opened.
    const BOOL ok = length != INVALID_FILE_SIZE && ReadFile(file, buffer, wanted, &read, nullptr) && read == wanted;
    CloseHandle(file);
    *size = read;
    return ok ? 1 : 0;
}

uint32_t Write(void* context, const char* name, const char* bytes, uint32_t size)
{
    char path[MAX_PATH];
    if (!DataFilePath(path, static_cast<const char*>(context), name))
        return 0;
    // CREATE_ALWAYS truncates any file of that name, and share mode 0 keeps others from opening it
    // while it is being written.
    HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 0;
    DWORD written = 0;
    // FlushFileBuffers makes the bytes reach the disk before success is reported, so a later Move
    // never puts an unflushed file over the kept one.
    const BOOL ok = WriteFile(file, bytes, size, &written, nullptr) && written == size && FlushFileBuffers(file);
    CloseHandle(file);
    return ok ? 1 : 0;
}

uint32_t Move(void* context, const char* from, const char* to)
{
    char source[MAX_PATH];
    char target[MAX_PATH];
    // Both names resolve in the same folder. REPLACE_EXISTING lets the new file take the old one's
    // place in one rename, and WRITE_THROUGH returns only once the move is on disk. The result is
    // nonzero only when all three steps succeed.
    return DataFilePath(source, static_cast<const char*>(context), from) &&
        DataFilePath(target, static_cast<const char*>(context), to) &&
        MoveFileExA(source, target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}

// A path that cannot be built and a failed delete are both ignored, so removing a file that is not
// there has no effect.
void Remove(void* context, const char* name)
{
    char path[MAX_PATH];
    if (DataFilePath(path, static_cast<const char*>(context), name))
        DeleteFileA(path);
}

HistoryStoreWork* TakeWork()
{
    // The work area is its own committed pages for one operation; a null return makes the callers
    // give up with 0.
    return static_cast<HistoryStoreWork*>(VirtualAlloc(nullptr, sizeof(HistoryStoreWork), MEM_COMMIT, PAGE_READWRITE));
}

void ReleaseWork(HistoryStoreWork* work)
{
    VirtualFree(work, 0, MEM_RELEASE);
}

}  // namespace

HistoryStoreFiles HistoryStoreFolder(const char* directory)
{
    // Each callback receives directory itself as its context. It is cast from const only to fit
    // the record's field, and the callbacks here only read it.
    return HistoryStoreFiles{const_cast<char*>(directory), Read, Write, Move, Remove};
}

uint32_t KeepFetchedSeries(const KeptSeries& fresh)
{
    // Without the data folder no work area is taken and nothing is kept. The work area is released
    // after KeepHistorySeries returns, whatever it returned.
    HistoryStoreWork* work = DataDirectoryReady ? TakeWork() : nullptr;
    if (!work)
        return 0;
    const uint32_t kept = KeepHistorySeries(HistoryStoreFolder(DataDirectory), *work, fresh);
    ReleaseWork(work);
    return kept;
}

uint32_t ReadKeptSeries(const HistoryPair& pair, HistoryPoint* points, uint32_t capacity, uint32_t* count,
                        uint32_t* days, int32_t* savedDay)
{
    HistoryStoreWork* work = DataDirectoryReady ? TakeWork() : nullptr;
    if (!work)
        return 0;
    KeptSeries found;
    uint32_t read = 0;
    // A series counts as read only when it is found, parses, and yields at least one point. The
    // out values are written only then, so on failure *count, *days and *savedDay keep what the
    // caller put in.
    const uint32_t ok = FindKeptSeries(HistoryStoreFolder(DataDirectory), *work, pair, &found) &&
        ParseHistorySeries(found.body, found.size, points, capacity, &read) && read > 0;
    if (ok) {
        *count = read;
        *days = found.days;
        *savedDay = found.savedDay;
    }
    ReleaseWork(work);
    return ok;
}
