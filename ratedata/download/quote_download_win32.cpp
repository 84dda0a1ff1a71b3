// DownloadQuotes: every quote request of the table in turn, each response
// fetched into the one buffer and appended to the rate file at once.
#include <windows.h>

#include "ratedata/download/rate_update_win32.h"
#include "ratedata/files/data_file_path_win32.h"

uint32_t DownloadQuotes(const char* directory, const char* fileName, QuoteUrlTable table, char* buffer, uint32_t room,
                        const InternetTimeouts& timeouts)
{
    char path[MAX_PATH];
    if (!DataFilePath(path, directory, fileName)) {
        return 0;
    }
    HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return 0;
    }
    for (QuoteUrlTable url = table; *url; ++url) {
        uint32_t size = room;
        DWORD written = 0;
        if (!HttpFetchWithTimeouts(*url, buffer, &size, USER_AGENT, timeouts) ||
            !WriteFile(file, buffer, size, &written, nullptr) || written != size) {
            CloseHandle(file);
            return 0;
        }
    }
    // On the disk before the pair may replace the old one (a power loss after
    // the rename must not leave a renamed but empty file).
    const BOOL flushed = FlushFileBuffers(file);
    return CloseHandle(file) && flushed ? 1 : 0;
}
