// Path of one data file: the directory copied into a MAX_PATH buffer, then
// the file name appended.
#ifndef KELVIX_DATA_FILE_PATH_WIN32_H
#define KELVIX_DATA_FILE_PATH_WIN32_H

#include <windows.h>

#include <cstdint>

#include "ratedata/files/data_path.h"

inline uint32_t DataFilePath(char (&path)[MAX_PATH], const char* directory, const char* fileName)
{
    return JoinPath(path, MAX_PATH, directory, fileName);
}

// A data file opened to be read (others may read it meanwhile);
// INVALID_HANDLE_VALUE when it cannot be.
inline HANDLE OpenDataFileToRead(const char* directory, const char* fileName)
{
    char path[MAX_PATH];
    if (!DataFilePath(path, directory, fileName))
        return INVALID_HANDLE_VALUE;
    return CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
}

#endif
