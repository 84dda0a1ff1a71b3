/* A disk that takes its time, for the rate service's stop tests: preloaded
 * into the program, fsync first creates the file KELVIX_SLOW_FSYNC_MARK (so
 * the test knows a save now waits), then sleeps KELVIX_SLOW_FSYNC_SECONDS
 * before doing its work. Without the variables it is plain fsync. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

int fsync(int fd)
{
    static int (*real)(int);
    if (!real)
        real = (int (*)(int))dlsym(RTLD_NEXT, "fsync");
    const char* seconds = getenv("KELVIX_SLOW_FSYNC_SECONDS");
    const char* mark = getenv("KELVIX_SLOW_FSYNC_MARK");
    if (seconds && mark) {
        int made = open(mark, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (made >= 0)
            close(made);
        struct timespec wait = {atoi(seconds), 0};
        nanosleep(&wait, NULL);
    }
    return real ? real(fd) : -1;
}
