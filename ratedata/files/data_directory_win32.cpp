// The data folder: %APPDATA%\<maker>\<product>, each level created when it
// does not exist yet.
#include <windows.h>
#include <shlobj.h>

#include "ratedata/files/data_path.h"
#include "ratedata/files/rate_files_win32.h"

char DataDirectory[MAX_PATH] = "";

namespace {

// Creates the folder, or accepts it when a folder (not a file) of that name
// already exists.
uint32_t MakeFolderLevel(const char* path)
{
    if (CreateDirectoryA(path, nullptr))
        return 1;
    if (GetLastError() != ERROR_ALREADY_EXISTS)
        return 0;
    DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) ? 1 : 0;
}

}  // namespace

uint32_t MakeDataDirectory(char* path, const char* maker, const char* product)
{
    if (SHGetFolderPathA(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, path) != S_OK)
        return 0;
    return AppendPath(path, MAX_PATH, maker) && MakeFolderLevel(path) && AppendPath(path, MAX_PATH, product) &&
        MakeFolderLevel(path);
}
