// The Windows-side tests' shared support: test server control requests over
// the product's own HttpFetch, and file reads and writes through Win32.
#include "tests/support/test_support_win32.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "ratedata/download/http_fetch_win32.h"
#include "ratedata/download/service_address.h"

namespace support {

std::string TestServerControl(const std::string& pathAndQuery)
{
    // The reply buffer is static, so every call reuses the same 64 KiB, and two calls must not run
    // at the same time.
    static char buffer[65536];
    const std::string url = std::string(KELVIX_SERVICE_ADDRESS) + pathAndQuery;
    for (int attempt = 0; attempt < 50; ++attempt) {
        // Reset on each attempt: HttpFetch takes the room available through size, and the code
        // below reads the reply's length back from it.
        uint32_t size = sizeof buffer;
        if (HttpFetch(url.c_str(), buffer, &size, USER_AGENT))
            return std::string(buffer, size);
        // There are 50 attempts with a 200 ms pause after each failed fetch, which gives the 10 s
        // wait.
        Sleep(200);
    }
    ADD_FAILURE() << "test server not reachable for " << pathAndQuery;
    return "<unreachable>";
}

std::vector<std::string> TestServerLog()
{
    std::vector<std::string> lines;
    const std::string log = TestServerControl("/test/log");
    // Only text ended by '\n' becomes a line, so an unterminated last line is dropped.
    // "<unreachable>" and an empty log give no lines.
    for (size_t start = 0, end; (end = log.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(log.substr(start, end - start));
    return lines;
}

bool ReadWholeFile(const std::string& path, std::string& bytes)
{
    // Cleared first, so a failed open leaves bytes empty.
    bytes.clear();
    HANDLE file =
        CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    char chunk[65536];
    DWORD got = 0;
    // The loop stops at a zero-byte read (end of file) or a read error. After a read error the
    // function still returns true with whatever was read.
    while (ReadFile(file, chunk, sizeof chunk, &got, nullptr) && got > 0)
        bytes.append(chunk, got);
    CloseHandle(file);
    return true;
}

std::string ReadFileBytes(const std::string& path)
{
    std::string bytes;
    // An empty file gives "", which is distinct from the "<missing>" of a file that cannot be
    // opened.
    return ReadWholeFile(path, bytes) ? bytes : "<missing>";
}

bool WriteFileBytes(const std::string& path, const std::string& bytes)
{
    // CREATE_ALWAYS truncates an existing file, and share mode 0 keeps others out while it is
    // written.
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const bool whole =
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) && written == bytes.size();
    CloseHandle(file);
    return whole;
}

TempFolder::TempFolder(const char* prefix)
{
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    // Counts the folders made in this process, so two folders with one prefix get different names,
    // such as "data-1234-1" and "data-1234-2".
    static int serial = 0;
    path_ = std::string(temp) + prefix + "-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++serial);
    made_ = CreateDirectoryA(path_.c_str(), nullptr) != 0;
}

void PumpMessages()
{
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

// Only plain files directly inside the folder are deleted. If a subfolder, or a file that could
// not be deleted, remains, RemoveDirectoryA fails and the folder stays.
TempFolder::~TempFolder()
{
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(File("*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                DeleteFileA(File(found.cFileName).c_str());
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
    RemoveDirectoryA(path_.c_str());
}

}  // namespace support
