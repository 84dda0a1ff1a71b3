// Path of one data file: the directory copied into a MAX_PATH buffer, then
// the file name appended.
#ifndef KELVIX_DATA_FILE_PATH_WIN32_H
#define KELVIX_DATA_FILE_PATH_WIN32_H

#include <windows.h>
#include <shlwapi.h>

#include <cstdint>

inline uint32_t DataFilePath(char (&path)[MAX_PATH], const char* directory, const char* fileName)
{
    lstrcpynA(path, directory, MAX_PATH);
    return PathAppendA(path, fileName) ? 1 : 0;
}

#endif
