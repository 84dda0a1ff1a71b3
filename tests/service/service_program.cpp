// Running the rate service program from a test.
#include "tests/service/service_program.h"

#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

namespace kelvix::service::test {

// Stops a child still running when the object goes away, for instance after a failed ASSERT;
// StopServiceProgram does nothing for a pid of -1, so stopping twice is harmless.
ServiceProgram::~ServiceProgram()
{
    StopServiceProgram(*this);
}

int StartServiceProgram(ServiceProgram& service, const char* program, const std::filesystem::path& dir,
                        const std::vector<std::string>& arguments, long fileLimit,
                        const std::vector<std::string>& environment, bool keepFolder)
{
    service.dir = dir;
    if (!keepFolder)
        std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // argv points into the caller's strings, which outlive the execv in the child; the list ends
    // with nullptr, as execv requires.
    std::vector<char*> argv{const_cast<char*>(program)};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const std::string log = (dir / "service.log").string();
    // The pipe carries the child's standard output so the parent can read its first line, while
    // standard error goes to service.log.
    int out[2];
    if (::pipe(out) != 0)
        return 0;
    service.pid = ::fork();
    if (service.pid == 0) {
        ::dup2(out[1], 1);
        std::FILE* file = std::fopen(log.c_str(), "w");
        if (file)
            ::dup2(::fileno(file), 2);
        ::close(out[0]);
        ::close(out[1]);
        // The soft and hard descriptor limits are both set to fileLimit.
        if (fileLimit > 0) {
            rlimit files{rlim_t(fileLimit), rlim_t(fileLimit)};
            ::setrlimit(RLIMIT_NOFILE, &files);
        }
        // putenv keeps the pointer it is given; the strings belong to the caller's vector, which
        // the forked child holds as its own copy.
        for (const std::string& variable : environment)
            ::putenv(const_cast<char*>(variable.c_str()));
        ::execv(program, argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    // A failed fork is seen only after the write end has been closed, so both ends of the pipe are
    // released.
    if (service.pid < 0) {
        ::close(out[0]);
        return 0;
    }
    // Its first line, or its end, within 10 s.
    std::string line;
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    char c = 0;
    pollfd ready{out[0], POLLIN, 0};
    // Reads one byte at a time until a newline, 128 bytes, 10 s or a poll error; the 100 ms poll
    // lets the deadline be checked while the child is silent.
    while (c != '\n' && line.size() < 128 && std::chrono::steady_clock::now() < end && ::poll(&ready, 1, 100) >= 0) {
        if (ready.revents == 0)
            continue;
        // End of file or a read error means the child closed its output or exited before writing a
        // full line.
        if (::read(out[0], &c, 1) != 1)
            break;
        line += c;
    }
    ::close(out[0]);
    service.started = line;
    std::size_t at = line.find("listening on 127.0.0.1:");
    // sscanf starts at the match, so the message also parses when it sits inside a JSON object in
    // json mode; the return is 1 only when the port was read.
    return at != std::string::npos && std::sscanf(line.c_str() + at, "listening on 127.0.0.1:%d", &service.port) == 1;
}

int WaitServiceProgram(ServiceProgram& service, std::chrono::milliseconds limit, int& status)
{
    for (auto end = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < end;
         std::this_thread::sleep_for(std::chrono::milliseconds(10))) {
        // Checks every 10 ms without blocking; status is filled only when the child has ended.
        if (::waitpid(service.pid, &status, WNOHANG) == service.pid)
            return 1;
    }
    return 0;
}

int StopServiceProgram(ServiceProgram& service)
{
    if (service.pid <= 0)
        return -1;
    int status = 0;
    ::kill(service.pid, SIGTERM);
    // The child gets 5 s to end after SIGTERM before SIGKILL and a blocking wait.
    if (!WaitServiceProgram(service, std::chrono::seconds(5), status)) {
        ::kill(service.pid, SIGKILL);
        ::waitpid(service.pid, &status, 0);
    }
    service.pid = -1;
    // A child ended by a signal reports 128 plus that signal, for instance 137 after SIGKILL (9).
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string ServiceProgramLog(const ServiceProgram& service)
{
    // Returns the whole log as text, or an empty string when the file cannot be opened.
    std::ifstream file(service.dir / "service.log");
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

}  // namespace kelvix::service::test
