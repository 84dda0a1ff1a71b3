// The state of the history window, read.
#include "ui/history/history_view.h"

namespace ui {

ChartContent ContentOf(const HistoryView& view)
{
    return IsHistoryPair(view.pair) && !view.loading && view.outcome == HistoryOutcome::SERIES && view.count > 0 &&
            view.points
        ? ChartContent::SERIES
        : ChartContent::LINE;
}

bool OffersRetry(const HistoryView& view)
{
    return IsHistoryPair(view.pair) && !view.loading && view.outcome != HistoryOutcome::SERIES;
}

}  // namespace ui
