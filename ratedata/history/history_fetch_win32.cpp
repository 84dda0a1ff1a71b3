// The history request's thread: one fetch into the job's own block, then a
// message to the window that asked. Only this thread touches the job until
// the message is posted; only the receiver after it. WinINet is loaded by
// the caller's thread before the first thread starts, so loading it is never
// raced.
#include "ratedata/history/history_fetch_win32.h"

#include <cstring>

#include "ratedata/download/wininet_win32.h"

namespace {

DWORD WINAPI FetchHistory(void* parameter)
{
    HistoryJob* job = static_cast<HistoryJob*>(parameter);
    uint32_t size = sizeof job->body;
    job->reached =
        HttpFetchWithStatus(job->url, job->body, &size, USER_AGENT, HISTORY_TIMEOUTS, &job->status, &job->failure);
    job->size = job->reached ? size : 0;
    if (!PostMessageA(job->notify, job->message, 0, reinterpret_cast<LPARAM>(job)))
        EndHistoryJob(job);
    return 0;
}

}  // namespace

uint32_t StartHistoryFetch(const char (&url)[HISTORY_URL_CAPACITY], uint32_t serial, HWND requester, HWND notify,
                           UINT message)
{
    WinInet();
    auto* job = static_cast<HistoryJob*>(VirtualAlloc(nullptr, sizeof(HistoryJob), MEM_COMMIT, PAGE_READWRITE));
    if (!job)
        return 0;
    job->serial = serial;
    std::memcpy(job->url, url, sizeof job->url);
    job->requester = requester;
    job->notify = notify;
    job->message = message;
    HANDLE thread = CreateThread(nullptr, 0, FetchHistory, job, 0, nullptr);
    if (!thread) {
        EndHistoryJob(job);
        return 0;
    }
    CloseHandle(thread);
    return 1;
}

void EndHistoryJob(HistoryJob* job)
{
    VirtualFree(job, 0, MEM_RELEASE);
}
