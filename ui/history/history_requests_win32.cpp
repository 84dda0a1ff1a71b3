// The history window's requests: the newest pair and range only, one at a
// time (ui/history/request_sequence.h), so quick changes in the main window
// never pile up threads or connections. Nothing is written anywhere: the
// answer lives in the window's record.
#include "ui/history/history_requests_win32.h"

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

}  // namespace

void RequestHistory(HistoryWindowRecord& record)
{
    record.view.loading = true;
    record.view.count = 0;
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
        view.outcome =
            ReadHistoryAnswer(job->reached, job->status, job->body, job->size, view.points, capacity, &view.count);
        view.status = job->status;
        view.loading = false;
    }
    EndHistoryJob(job);
    if (end.sendNewest)
        Send(record);
}
