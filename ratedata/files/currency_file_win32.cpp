// Writes currency.dat: the file is emptied and written one field per
// WriteFile call, then flushed to the disk; a file left half-written by a
// failure (a short write on a full disk among them) is removed.
#include <windows.h>

#include "ratedata/files/data_file_path_win32.h"
#include "ratedata/files/rate_files.h"
#include "ratedata/files/rate_files_win32.h"

namespace {

uint32_t WriteField(void* context, const void* data, uint32_t size)
{
    DWORD written = 0;
    return WriteFile(static_cast<HANDLE>(context), data, size, &written, nullptr) && written == size ? 1 : 0;
}

}  // namespace

uint32_t WriteCurrencyFile(const char* directory, const char* fileName, const CurrencyOption* listTop, uint32_t count)
{
    char path[MAX_PATH];
    if (count == 0 || !DataFilePath(path, directory, fileName))
        return 0;
    HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 0;
    uint32_t written = WriteCurrencyFields(listTop, count, WriteField, file) && FlushFileBuffers(file);
    written = CloseHandle(file) && written;
    if (!written)
        DeleteFileA(path);
    return written;
}
