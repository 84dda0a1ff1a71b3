// The data pair's file operations on the real data folder.
#include <windows.h>

#include "ratedata/files/data_file_path_win32.h"
#include "ratedata/files/data_pair_win32.h"

namespace {

// MISSING only for the errors that say the file is not there.
FileResult Outcome(BOOL done)
{
    if (done)
        return FileResult::DONE;
    // Read the error first thing after the failed call, before another call can overwrite it.
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? FileResult::MISSING : FileResult::FAILED;
}

FileResult Exists(void* context, const char* name)
{
    char path[MAX_PATH];
    // A path that cannot be built gives FAILED, not MISSING, so callers never take it for an
    // absent file.
    if (!DataFilePath(path, static_cast<const char*>(context), name))
        return FileResult::FAILED;
    return Outcome(GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES);
}

FileResult Move(void* context, const char* from, const char* to)
{
    char source[MAX_PATH];
    char target[MAX_PATH];
    if (!DataFilePath(source, static_cast<const char*>(context), from) ||
        !DataFilePath(target, static_cast<const char*>(context), to))
        return FileResult::FAILED;
    // WRITE_THROUGH makes MoveFileExA return only once the rename is flushed, as the "durable on
    // return" contract needs; REPLACE_EXISTING lets currency.new overwrite currency.dat.
    return Outcome(MoveFileExA(source, target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
}

FileResult Remove(void* context, const char* name)
{
    char path[MAX_PATH];
    if (!DataFilePath(path, static_cast<const char*>(context), name))
        return FileResult::FAILED;
    return Outcome(DeleteFileA(path));
}

}  // namespace

DataFileOps DataFolderOps(const char* directory)
{
    // The directory pointer itself is the context; the const_cast only fits the void* field, and
    // each operation reads it back as const char*.
    return DataFileOps{const_cast<char*>(directory), Exists, Move, Remove};
}
