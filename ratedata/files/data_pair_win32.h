// The data pair's file operations on a folder of the Windows file system.
#ifndef KELVIX_DATA_PAIR_WIN32_H
#define KELVIX_DATA_PAIR_WIN32_H

#include "ratedata/files/data_pair.h"

// Operations on the files of directory (which must outlive their use).
DataFileOps DataFolderOps(const char* directory);

#endif
