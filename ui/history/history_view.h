// What the rate history window shows: the pair and range it was asked for,
// whether its answer is awaited, and the answer. Portable.
#ifndef KELVIX_UI_HISTORY_VIEW_H
#define KELVIX_UI_HISTORY_VIEW_H

#include <cstdint>

#include "ratedata/history/history_request.h"
#include "ratedata/history/history_series.h"

namespace ui {

// The range the window opens on, in days.
constexpr uint32_t HISTORY_DEFAULT_DAYS = 90;
// One point a day at most over the longest range the window offers.
constexpr uint32_t HISTORY_POINT_CAPACITY = 365;

// What the main window hands the history window whenever one of them
// changes: the pair it shows (none while it has no rate), and for the
// conversion at a past day's rate its domestic amount and decimals.
struct HistorySubject {
    HistoryPair pair;
    double amount = 0;        // the domestic amount, unrounded
    bool amountHeld = false;  // false: the amount box holds no number
    uint32_t decimals = 2;    // the DecimalPlace setting
};

struct HistoryView {
    HistoryPair pair;  // no history pair: there is nothing to ask for
    uint32_t days = HISTORY_DEFAULT_DAYS;
    bool loading = false;
    HistoryOutcome outcome = HistoryOutcome::EMPTY;  // of the last answer
    uint32_t status = 0;                             // its HTTP status
    uint32_t count = 0;                              // points of a SERIES
    HistoryPoint* points = nullptr;                  // room for HISTORY_POINT_CAPACITY
};

// What the chart area holds.
enum class ChartContent {
    SERIES,  // the line and its labels
    LINE,    // one line of text: no pair, loading, or what went wrong
};
ChartContent ContentOf(const HistoryView& view);

// True when the view asks the user whether to try again (after an answer
// that shows no series).
bool OffersRetry(const HistoryView& view);

}  // namespace ui

#endif
