// Files of the data folder, opened so that a planted link, FIFO or stale
// temporary file can neither redirect a write nor stall the service.
#include "service/rates/data_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "service/rates/seed_json.h"

namespace kelvix::service {
namespace {

// The upper bound on a saved set's size when rates.json is read back.
constexpr std::size_t MAX_SAVED_BYTES = 1024 * 1024;
// Names NAME.tmp.PID.0 to NAME.tmp.PID.63 are tried; when all are taken, creation fails with the
// EEXIST message.
constexpr int MAX_TEMP_ATTEMPTS = 64;
// A temporary file is named after the file it replaces: NAME.tmp.PID.N.
constexpr char TEMP_SUFFIX[] = ".tmp.";

std::string SavedPath(const std::string& dataDir)
{
    return dataDir + "/" + SAVED_SET_NAME;
}

std::string ErrnoText(const std::string& what)
{
    return what + ": " + std::strerror(errno);
}

int WriteAll(int fd, const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        // write may take fewer bytes than asked, so the loop continues from where it stopped. An
        // interrupted call is retried, and any other failure, or a zero count, returns 0.
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return 0;
        done += static_cast<std::size_t>(n);
    }
    return 1;
}

// Creates a file that did not exist, under a name unique to this process;
// a name already taken (a stale file, a planted link) is skipped.
int CreateTempFile(const std::string& dataDir, const char* name, std::string& path, std::string& error)
{
    for (int attempt = 0; attempt < MAX_TEMP_ATTEMPTS; ++attempt) {
        path = dataDir + "/" + name + TEMP_SUFFIX + std::to_string(::getpid()) + "." + std::to_string(attempt);
        // O_CREAT with O_EXCL fails with EEXIST when the name exists in any form, a symbolic link
        // included, so the text never goes into an existing file or through a link.
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0)
            return fd;
        // Only a taken name is worth another try; any other error, such as a refused permission,
        // ends the search.
        if (errno != EEXIST)
            break;
    }
    error = ErrnoText("cannot create a temporary file");
    return -1;
}

}  // namespace

int ReadRegularFileInPieces(const std::string& path, std::size_t maxBytes, bool followLinks,
                            const std::function<int(std::string_view)>& take, std::string& error)
{
    error.clear();
    // O_NONBLOCK keeps the open of a FIFO from waiting for a writer; the later S_ISREG check then
    // refuses it.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | (followLinks ? 0 : O_NOFOLLOW));
    if (fd < 0) {
        // With O_NOFOLLOW, ELOOP means the last part of the path is a symbolic link. A missing
        // file leaves error empty, which callers read as "no file".
        if (errno == ELOOP)
            error = "is a symbolic link";
        else if (errno != ENOENT)
            error = ErrnoText("cannot open");
        return 0;
    }
    struct stat info;
    int ok = 0;
    if (::fstat(fd, &info) != 0) {
        error = ErrnoText("cannot inspect");
    } else if (!S_ISREG(info.st_mode)) {
        error = "is not a regular file";
    } else if (static_cast<unsigned long long>(info.st_size) > maxBytes) {
        error = "is larger than " + std::to_string(maxBytes) + " bytes";
    } else {
        // Read until end of file, but never past the limit (the file may grow).
        char buffer[65536];
        std::size_t total = 0;
        ssize_t n = 0;
        bool taken = true;
        // The loop ends when take returns 0, at end of file (n is 0), on a read error (n below 0),
        // or on a piece that would pass maxBytes. In that last case n stays above 0, which the
        // "grew" branch below reports. For example, with maxBytes 100 and a file that grew to 150
        // bytes after fstat, the first read returns 150 and the loop stops.
        while (taken && (n = ::read(fd, buffer, sizeof buffer)) > 0 && total + std::size_t(n) <= maxBytes) {
            total += std::size_t(n);
            taken = take(std::string_view(buffer, std::size_t(n)));
        }
        if (!taken)
            ok = 0;  // take said why
        else if (n < 0)
            error = ErrnoText("cannot read");
        else if (n > 0)
            error = "grew larger than " + std::to_string(maxBytes) + " bytes";
        else
            ok = 1;
    }
    ::close(fd);
    return ok;
}

int ReadRegularFile(const std::string& path, std::size_t maxBytes, bool followLinks, std::string& text,
                    std::string& error)
{
    text.clear();
    // Each piece is appended to text.
    int ok = ReadRegularFileInPieces(
        path, maxBytes, followLinks,
        [&text](std::string_view piece) {
            text.append(piece);
            return 1;
        },
        error);
    // On failure the text is cleared, so a caller never sees part of a file.
    if (!ok)
        text.clear();
    return ok;
}

int ReadSmallFile(const std::string& path, std::size_t maxBytes, std::string& text)
{
    std::string error;
    // Links are followed here and the reason for a failure is thrown away.
    return ReadRegularFile(path, maxBytes, true, text, error);
}

int ReplaceDataFile(const std::string& dataDir, const char* name, const std::string& text, bool durable,
                    std::string& error)
{
    error.clear();
    if (dataDir.empty()) {
        error = "no data directory";
        return 0;
    }
    std::string temp;
    int fd = CreateTempFile(dataDir, name, temp, error);
    if (fd < 0)
        return 0;
    // When durable, fsync runs before the rename, so the new name never points at data that is not
    // yet on disk.
    int ok = WriteAll(fd, text) && (!durable || ::fsync(fd) == 0);
    if (!ok)
        error = ErrnoText("cannot write " + temp);
    // close can report a delayed write error. The first error message is kept when one was already
    // set.
    if (::close(fd) != 0 && ok) {
        error = ErrnoText("cannot write " + temp);
        ok = 0;
    }
    // rename replaces the name itself, even when it is a link.
    if (ok && std::rename(temp.c_str(), (dataDir + "/" + name).c_str()) != 0) {
        error = ErrnoText("cannot rename the temporary file");
        ok = 0;
    }
    // On any failure the temporary file is removed and the old file stays as it was.
    if (!ok) {
        ::unlink(temp.c_str());
        return 0;
    }
    if (!durable)
        return 1;
    // Make the rename itself durable.
    int dir = ::open(dataDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return 1;
}

int SaveRateSetFile(const std::string& dataDir, const RateSet& set, std::string& error)
{
    return ReplaceDataFile(dataDir, SAVED_SET_NAME, SerialiseRateSet(set), true, error);
}

int LoadRateSetFile(const std::string& dataDir, RateSet& set, std::string& error)
{
    // The quotes are cleared before anything is read.
    set.quotes.clear();
    std::string text;
    // Without a data folder the result is the same as with no saved file: 0 and an empty error.
    if (dataDir.empty()) {
        error.clear();
        return 0;
    }
    // followLinks is false, so a rates.json that is a symbolic link is refused.
    if (!ReadRegularFile(SavedPath(dataDir), MAX_SAVED_BYTES, false, text, error)) {
        // An empty error means the file is absent and is passed on empty, so the caller can tell
        // "no saved set" from a failure.
        if (!error.empty())
            error = SavedPath(dataDir) + " " + error;
        return 0;
    }
    if (!ParseSavedRateSet(text, set)) {
        error = SavedPath(dataDir) + " is damaged or fails the checks";
        return 0;
    }
    return 1;
}

std::string DescribeSave(const std::string& dataDir, int saved, const std::string& error)
{
    return saved ? "saved in " + SavedPath(dataDir) : "could not save the set in " + dataDir + " (" + error + ")";
}

int LockDataFolder(const std::string& dataDir, std::string& error)
{
    std::string path = dataDir + "/" + LOCK_FILE_NAME;
    // O_NOFOLLOW refuses a linked lock file, and O_NONBLOCK keeps a FIFO planted under that name
    // from stalling the open.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = ErrnoText("cannot open the lock file " + path);
        return LOCK_FAILED;
    }
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        error = "the lock file " + path + " is not a regular file";
    } else if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        return fd;
    } else if (errno == EWOULDBLOCK) {
        error = "another kelvix-rate-service is using the data directory " + dataDir + " (it holds " + path + ")";
        ::close(fd);
        return LOCK_HELD;
    } else {
        error = ErrnoText("cannot lock " + path);
    }
    ::close(fd);
    return LOCK_FAILED;
}

void RemoveStaleSaveFiles(const std::string& dataDir)
{
    DIR* dir = ::opendir(dataDir.c_str());
    if (!dir)
        return;
    while (const dirent* entry = ::readdir(dir)) {
        // unlinkat removes a link itself, never its target, and never a directory.
        for (const char* name : {SAVED_SET_NAME, AGES_FILE_NAME}) {
            // The prefix NAME.tmp matches both the current NAME.tmp.PID.N names, such as
            // rates.json.tmp.4242.0, and a plain NAME.tmp.
            std::string prefix = std::string(name) + ".tmp";  // older versions left NAME.tmp too
            // Comparing only the prefix's length makes this a prefix match.
            if (std::strncmp(entry->d_name, prefix.c_str(), prefix.size()) == 0)
                ::unlinkat(::dirfd(dir), entry->d_name, 0);
        }
    }
    ::closedir(dir);
}

}  // namespace kelvix::service
