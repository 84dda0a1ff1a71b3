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

#endif
