// The rate service program as the tests run it: started with its arguments
// on a free loopback port (its first output line names the port), its log in
// a folder of its own, stopped with SIGTERM.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace kelvix::service::test {

struct ServiceProgram {
    pid_t pid = -1;
    int port = 0;
    std::string started;  // its first line on standard output
    std::filesystem::path dir;  // the log is dir/service.log
    ~ServiceProgram();
};

// Starts program with arguments (after its name) and waits (at most 10 s) for
// its first line, "listening on 127.0.0.1:PORT" (in json mode a JSON object
// with that message); fileLimit > 0 caps its descriptors, and
// environment ("NAME=value" each) is added to its own. The folder is made
// anew unless keepFolder. Nonzero when it listens.
int StartServiceProgram(ServiceProgram& service, const char* program, const std::filesystem::path& dir,
                        const std::vector<std::string>& arguments, long fileLimit = 0,
                        const std::vector<std::string>& environment = {}, bool keepFolder = false);
// Nonzero when it ended within the time; status is its exit status.
int WaitServiceProgram(ServiceProgram& service, std::chrono::milliseconds limit, int& status);
// SIGTERM, then SIGKILL after 5 s; its exit status (128 + signal when killed), -1 when none runs.
int StopServiceProgram(ServiceProgram& service);
std::string ServiceProgramLog(const ServiceProgram& service);

}  // namespace kelvix::service::test
