// What the rate history window shows: the pair and range it was asked for,
// whether its answer is awaited, the answer or the series kept from an
// earlier one, the day marked on it and what the main window hands it.
// Portable.
#ifndef KELVIX_UI_HISTORY_VIEW_H
#define KELVIX_UI_HISTORY_VIEW_H

#include <cstdint>

#include "ratedata/history/history_request.h"
#include "ratedata/history/history_series.h"

namespace ui {

// The range the window opens on, in days.
constexpr uint32_t HISTORY_DEFAULT_DAYS = 90;
// One point a day at most over the longest range.
constexpr uint32_t HISTORY_POINT_CAPACITY = HISTORY_MAX_DAYS;
// A newest rate more than this many days before the computer's date is
// old; a series that begins more than this many days after its range does
// is short (rates are not fixed at weekends and on holidays).
constexpr int32_t HISTORY_SLACK_DAYS = 7;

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
    int32_t today = 0;  // the computer's date (days since 1970-01-01)
    bool loading = false;
    HistoryOutcome outcome = HistoryOutcome::EMPTY;  // of the last answer
    uint32_t status = 0;                             // its HTTP status
    CurrencyCode missing = 0;                        // the currency a 404 named
    uint32_t count = 0;                              // points shown
    HistoryPoint* points = nullptr;                  // room for HISTORY_POINT_CAPACITY
    bool kept = false;                               // the points are the series kept on disk
    int32_t savedDay = 0;                            // the day it was kept
    int32_t marked = -1;                             // the point of the marked day; -1: none
    HistorySubject subject;                          // for the marked day's conversion
};

// What the chart area holds.
enum class ChartContent {
    SERIES,  // the line and its labels
    LINE,    // one line of text: no pair, loading, or what went wrong
};
ChartContent ContentOf(const HistoryView& view);

// True when the view asks the user whether to try again (after an answer
// that shows no series of its own, kept or not).
bool OffersRetry(const HistoryView& view);

// The newest rate shown is old: more than HISTORY_SLACK_DAYS before today.
bool IsOld(const HistoryView& view);
// The series shown begins later than its range by more than HISTORY_SLACK_DAYS.
bool IsShort(const HistoryView& view);

// The first of count points (oldest first) that lies within the newest
// `days` days of them.
uint32_t FirstWithinDays(const HistoryPoint* points, uint32_t count, uint32_t days);

// The point whose day is nearest to day (the earlier of two as near).
uint32_t PointNearestDay(const HistoryPoint* points, uint32_t count, int32_t day);

// What the keys do to the marked day: a day (Left, Right), a month (Page
// Up, Page Down), the first or last day (Home, End).
enum class MarkMove { EARLIER_DAY, LATER_DAY, EARLIER_MONTH, LATER_MONTH, FIRST_DAY, LAST_DAY };

// The point marked after move; with no day marked, the last point (the
// first for FIRST_DAY). -1 without a series shown.
int32_t MovedMark(const HistoryView& view, MarkMove move);

}  // namespace ui

#endif
