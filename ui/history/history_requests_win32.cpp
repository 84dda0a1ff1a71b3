// The history window's requests and the pair it follows. One request runs at
// a time, on its own thread (history_fetch_win32.h); one asked for meanwhile
// waits for it and then goes out alone, for the newest pair and range only,
// so quick changes in the main window never pile up threads or connections.
// Nothing is written anywhere: the answer lives in HistoryState.
#include "conversion/conversion.h"
#include "ratedata/history/history_fetch_win32.h"
#include "resources/resource.h"
#include "ui/handles_win32.h"
#include "ui/history/history_win32.h"
#include "ui/history/history_window_win32.h"

namespace {

uint32_t LastSerial = 0;  // the newest request's number
bool Running = false;     // a request's thread has not answered yet

// Sends the newest request; a request that cannot even start is shown as a
// service that cannot be reached.
void Launch()
{
    char url[HISTORY_URL_CAPACITY];
    if (ComposeHistoryUrl(HistoryState.pair, HistoryState.days, url) &&
        StartHistoryFetch(url, LastSerial, MainWindow, WM_HISTORY_FETCHED)) {
        Running = true;
        return;
    }
    HistoryState.loading = false;
    HistoryState.outcome = HistoryOutcome::UNREACHABLE;
    ShowHistoryState();
}

}  // namespace

bool HistoryPairCheckPosted = false;

HistoryPair SelectedHistoryPair()
{
    const ConversionStateRecord& state = ConversionState;
    const HistoryPair pair{state.DomesticCodeRef, state.ForeignCodeRef};
    if (state.DomesticIndex < 0 || state.ForeignIndex < 0 || state.CurrentRate == 0 || !IsHistoryPair(pair))
        return HistoryPair{};
    return pair;
}

void RequestHistory()
{
    ++LastSerial;
    HistoryState.loading = true;
    HistoryState.count = 0;
    ShowHistoryState();
    if (!Running)
        Launch();
}

LRESULT OnHistoryFetched(LPARAM parameter)
{
    auto* job = reinterpret_cast<HistoryJob*>(parameter);
    Running = false;
    if (HistoryWindow && HistoryState.loading && job->serial == LastSerial) {
        const uint32_t capacity =
            HistoryState.days < ui::HISTORY_POINT_CAPACITY ? HistoryState.days : ui::HISTORY_POINT_CAPACITY;
        HistoryState.outcome = ReadHistoryAnswer(job->reached, job->status, job->body, job->size, HistoryState.points,
                                                 capacity, &HistoryState.count);
        HistoryState.status = job->status;
        HistoryState.loading = false;
        ShowHistoryState();
    }
    EndHistoryJob(job);
    if (HistoryWindow && HistoryState.loading)
        Launch();  // a newer request waited for this one
    return 0;
}

void OnSelectedPairChanged()
{
    const bool available = IsHistoryPair(SelectedHistoryPair());
    EnableMenuItem(GetMenu(MainWindow), IDM_RATE_HISTORY, MF_BYCOMMAND | (available ? MF_ENABLED : MF_GRAYED));
    if (HistoryWindow && !HistoryPairCheckPosted)
        HistoryPairCheckPosted = PostMessageA(HistoryWindow, WM_HISTORY_PAIR, 0, 0) != 0;
}

void FollowSelectedPair()
{
    HistoryPairCheckPosted = false;
    const HistoryPair pair = SelectedHistoryPair();
    if (pair == HistoryState.pair)
        return;
    HistoryState.pair = pair;
    if (IsHistoryPair(pair)) {
        RequestHistory();
        return;
    }
    HistoryState.loading = false;
    ShowHistoryState();
}
