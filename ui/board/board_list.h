// The user's edits of the board's list (portable): removing the selected
// rows, moving them up or down one place, and sorting by a column. Rows and
// kept codes stand in the same order; a selection is one flag per row.
#ifndef KELVIX_UI_BOARD_BOARD_LIST_H
#define KELVIX_UI_BOARD_BOARD_LIST_H

#include <cstdint>

#include "settings/board_currencies.h"
#include "ui/board/board_rows.h"

namespace board {

// The board's columns, in the order they are shown.
enum Column : int { NAME_COLUMN, CODE_COLUMN, AMOUNT_COLUMN, RATE_COLUMN, DATE_COLUMN, TIME_COLUMN, AGE_COLUMN,
                         COLUMN_COUNT };

// Removes the selected codes; returns how many went.
uint32_t RemoveSelected(BoardCurrencyList& list, const bool* selected);

// Moves every selected code one place up (or down) past the unselected code
// before (after) it, the selection with it; codes already at the top (bottom)
// stay, and so does a block behind them. True when anything moved.
bool MoveSelected(BoardCurrencyList& list, bool* selected, bool up);

// The rows' order sorted by column, stable: names without regard to case,
// codes, amounts and rates by the rate, dates, times and ages by the quote's
// date and time. Rows without a value for the column (no rate, no readable
// date or time) come last either way. order receives count row indices.
void SortOrder(const Row* rows, uint32_t count, Column column, bool descending, uint32_t* order);

// Puts the list's codes, and the selection flags with them, in that order.
void ApplyOrder(BoardCurrencyList& list, bool* selected, const uint32_t* order);

}  // namespace board

#endif
