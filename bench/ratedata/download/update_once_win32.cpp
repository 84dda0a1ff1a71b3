// Benchmark driver: runs the whole update into a scratch folder a given
// number of times and prints the time of each in milliseconds.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "ratedata/download/rate_update_win32.h"

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: download_update_once FOLDER ROUNDS\n");
        return 2;
    }
    const int rounds = std::atoi(argv[2]);
    CreateDirectoryA(argv[1], nullptr);
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    for (int i = 0; i < rounds; ++i) {
        QueryPerformanceCounter(&start);
        const uint32_t done = UpdateRatesInFolder(argv[1], INTERNET_TIMEOUTS);
        QueryPerformanceCounter(&end);
        if (!done) {
            std::fprintf(stderr, "update failed\n");
            return 1;
        }
        std::printf("%.3f\n", 1000.0 * double(end.QuadPart - start.QuadPart) / double(frequency.QuadPart));
    }
    return 0;
}
