// Support shared by the Windows-side tests: the loopback test server's
// control requests with one retry policy, whole-file reads and writes, and a
// data folder of a test's own.
#ifndef KELVIX_TESTS_SUPPORT_WIN32_H
#define KELVIX_TESTS_SUPPORT_WIN32_H

#include <string>
#include <vector>

namespace support {

// One request to a control path of the test server (tests/support/
// test_server.py, reached through the proxy in http_proxy), retried every
// 200 ms for up to 10 s while it does not answer (it closes its port for a
// moment in the refusal case). After that a test failure and "<unreachable>".
std::string TestServerControl(const std::string& pathAndQuery);
// The paths and queries of the product's requests since the scenario was set.
std::vector<std::string> TestServerLog();

// Reads the whole file into bytes (shared read, so files a running program
// holds open can be read); false when it cannot be opened.
bool ReadWholeFile(const std::string& path, std::string& bytes);
// A file's bytes; "<missing>" when it cannot be opened.
std::string ReadFileBytes(const std::string& path);
// Replaces the file's contents with bytes (creating it); true when all were written.
bool WriteFileBytes(const std::string& path, const std::string& bytes);

// Dispatches every message waiting for this thread's windows.
void PumpMessages();

// A folder of its own under %TEMP% for one test (prefix-PID-N), removed with
// the files in it when the test ends.
class TempFolder {
public:
    explicit TempFolder(const char* prefix);
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    bool Made() const { return made_; }
    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "\\" + name; }

private:
    std::string path_;
    bool made_;
};

}  // namespace support

#endif
