// The history window's requests: the newest pair and range only, one at a
// time (ui/history/request_sequence.h), so quick changes in the main window
// never pile up threads or connections. Each series that comes is kept on
// disk for the pair (ratedata/history/history_store.h); when the service
// cannot be reached or does not answer, the series kept is shown instead.
#include "ui/history/history_requests_win32.h"

#include <cstring>

#include "ratedata/history/history_date.h"
#include "ratedata/history/history_store_win32.h"
#include "ui/history/history_win32.h"

namespace {

// Sends the newest request; a request that cannot even start ends at once as
// a service that cannot be reached.
void Send(HistoryWindowRecord& record)
{
    char url[HISTORY_URL_CAPACITY];
    if (ComposeHistoryUrl(record.view.pair, record.view.days, url) &&
        StartHistoryFetch(url, record.requests.newest, record.window, record.owner, WM_HISTORY_FETCHED))
        return;
    ui::EndRequest(record.requests, record.requests.newest);
    record.view.loading = false;
    record.view.outcome = HistoryOutcome::UNREACHABLE;
}

// The computer's date.
int32_t Today()
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    int32_t day = 0;
    return DayOfCivilDate(CivilDate{now.wYear, now.wMonth, now.wDay}, &day) ? day : 0;
}

// The series kept for the view's pair, its newest days of the view's range.
void ShowKeptSeries(ui::HistoryView& view)
{
    uint32_t count = 0;
    uint32_t days = 0;
    int32_t saved = 0;
    if (!ReadKeptSeries(view.pair, view.points, ui::HISTORY_POINT_CAPACITY, &count, &days, &saved))
        return;
    const uint32_t first = ui::FirstWithinDays(view.points, count, view.days);
    std::memmove(view.points, view.points + first, (count - first) * sizeof(HistoryPoint));
    view.count = count - first;
    view.kept = true;
    view.savedDay = saved;
}

}  // namespace

void RequestHistory(HistoryWindowRecord& record)
{
    record.view.loading = true;
    record.view.count = 0;
    record.view.kept = false;
    record.view.marked = -1;
    if (ui::AskRequest(record.requests))
        Send(record);
}

void DropHistoryRequests(HistoryWindowRecord& record)
{
    ui::DropRequests(record.requests);
    record.view.loading = false;
}

void TakeHistoryAnswer(HistoryWindowRecord& record, HistoryJob* job)
{
    const ui::RequestEnd end = ui::EndRequest(record.requests, job->serial);
    ui::HistoryView& view = record.view;
    if (end.show) {
        const uint32_t capacity = view.days < ui::HISTORY_POINT_CAPACITY ? view.days : ui::HISTORY_POINT_CAPACITY;
        view.today = Today();
        view.outcome = job->reached
            ? ReadHistoryAnswer(job->reached, job->status, job->body, job->size, view.points, capacity, &view.count)
            : job->failure == FetchFailure::NO_ANSWER ? HistoryOutcome::NO_ANSWER
                                                      : HistoryOutcome::UNREACHABLE;
        view.status = job->status;
        view.missing =
            view.outcome == HistoryOutcome::NOT_FOUND ? MissingHistoryCode(job->body, job->size, view.pair) : 0;
        view.loading = false;
        if (view.outcome == HistoryOutcome::SERIES) {
            KeptSeries fresh;
            fresh.pair = view.pair;
            fresh.days = view.days;
            fresh.savedDay = view.today;
            fresh.body = job->body;
            fresh.size = job->size;
            KeepFetchedSeries(fresh);
        } else if (view.outcome == HistoryOutcome::UNREACHABLE || view.outcome == HistoryOutcome::NO_ANSWER) {
            ShowKeptSeries(view);
        }
    }
    EndHistoryJob(job);
    if (end.sendNewest)
        Send(record);
}
