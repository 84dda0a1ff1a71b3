// LoadRateTable, ReleaseRateTable and CheckRateFiles: read both data files
// into a WorkArea with one ReadFile each and hand the bytes to the core load.
#include <windows.h>

#include "currency/page_layout.h"
#include "ratedata/files/data_file_path_win32.h"
#include "ratedata/files/data_pair.h"
#include "ratedata/files/rate_files.h"
#include "ratedata/files/rate_files_win32.h"

namespace {

// Reads the whole file into buffer. Nonzero, with *size its length, only when
// it fits in capacity and one ReadFile delivers exactly its length.
uint32_t ReadDataFile(const char* directory, const char* fileName, char* buffer, uint32_t capacity, uint32_t* size)
{
    HANDLE file = OpenDataFileToRead(directory, fileName);
    if (file == INVALID_HANDLE_VALUE)
        return 0;
    DWORD high = 0;
    DWORD length = GetFileSize(file, &high);
    DWORD read = 0;
    BOOL ok = length != INVALID_FILE_SIZE && high == 0 && length <= capacity &&
        ReadFile(file, buffer, capacity, &read, nullptr) && read == length;
    CloseHandle(file);
    *size = read;
    return ok ? 1 : 0;
}

void* AllocateBlock(void*, size_t size)
{
    return VirtualAlloc(nullptr, size, MEM_COMMIT, PAGE_READWRITE);
}

void ReleaseBlock(void*, void* block)
{
    VirtualFree(block, 0, MEM_RELEASE);
}

// A load without lists: the table's block only (checks and the release).
constexpr RateLoadHooks BLOCK_HOOKS{nullptr, nullptr, nullptr, AllocateBlock, ReleaseBlock};

using WorkAreaLoad = uint32_t (*)(RateTableRecord&, char*, uint32_t, uint32_t, const RateLoadHooks&);

// Reads currency.dat to the WorkArea's start, keeps one byte for a NUL, reads
// rate.dat after it and runs the core load. Files that do not fit fail here.
uint32_t LoadDataFiles(const char* directory, const char* currencyFileName, const char* rateFileName,
                       RateTableRecord& table, const RateLoadHooks& hooks, WorkAreaLoad load)
{
    auto* workArea = static_cast<char*>(VirtualAlloc(nullptr, WORK_AREA_SIZE, MEM_COMMIT, PAGE_READWRITE));
    if (!workArea)
        return 0;
    uint32_t currencySize = 0;
    uint32_t rateSize = 0;
    uint32_t loaded = ReadDataFile(directory, currencyFileName, workArea, WORK_AREA_SIZE - 1, &currencySize) &&
        ReadDataFile(directory, rateFileName, workArea + currencySize + 1, WORK_AREA_SIZE - 1 - currencySize,
                     &rateSize) &&
        load(table, workArea, currencySize, rateSize, hooks);
    VirtualFree(workArea, 0, MEM_RELEASE);
    return loaded;
}

}  // namespace

uint32_t LoadRateTable(const CurrencyListHooks& lists)
{
    const RateLoadHooks hooks{lists.context, lists.resetLists, lists.addName, AllocateBlock, ReleaseBlock};
    return LoadDataFiles(DataDirectory, CURRENCY_FILE_NAME, RATE_FILE_NAME, RateTable, hooks,
                         LoadRateTableFromWorkArea);
}

void ReleaseRateTable()
{
    ReleaseRateTableBlock(RateTable, BLOCK_HOOKS);
}

namespace {

uint32_t CheckFiles(const char* directory, const char* currencyFileName, const char* rateFileName, WorkAreaLoad load)
{
    RateTableRecord table;
    uint32_t complete = LoadDataFiles(directory, currencyFileName, rateFileName, table, BLOCK_HOOKS, load);
    ReleaseRateTableBlock(table, BLOCK_HOOKS);
    return complete;
}

}  // namespace

uint32_t CheckRateFiles(const char* directory, const char* currencyFileName, const char* rateFileName)
{
    return CheckFiles(directory, currencyFileName, rateFileName, LoadRateTableFromWorkArea);
}

uint32_t CheckDownloadedFiles(const char* directory, const char* currencyFileName, const char* rateFileName)
{
    return CheckFiles(directory, currencyFileName, rateFileName, CheckDownloadedWorkArea);
}
