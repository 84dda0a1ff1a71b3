// The edits of the board's list: remove, move and sort.
#include "ui/board/board_list.h"

namespace board {
namespace {

char Lower(char c)
{
    // Folds only ASCII letters, so other bytes compare by their raw value.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

int CompareTexts(const char* a, const char* b)
{
    // When b ends first, its terminating zero differs from a's character, so the loop stops there.
    while (*a && Lower(*a) == Lower(*b)) {
        ++a;
        ++b;
    }
    // Example: "usd" against "USDX" matches for three characters and then gives 0 - 'x', a
    // negative value, so the shorter text sorts first.
    return static_cast<unsigned char>(Lower(*a)) - static_cast<unsigned char>(Lower(*b));
}

template <typename T>
int CompareValues(T a, T b)
{
    return a < b ? -1 : a > b ? 1 : 0;
}

// The row's value for a column that has none: sorted last either way.
bool LacksValue(const Row& row, Column column)
{
    switch (column) {
    case AMOUNT_COLUMN:
    // A rate of zero counts as missing for both the amount and the rate column.
    case RATE_COLUMN: return row.rate == 0;
    case DATE_COLUMN:
    case AGE_COLUMN: return row.quoteDay == NO_DAY;
    case TIME_COLUMN: return row.quoteMinute < 0;
    default: return false;
    }
}

// a against b in the column's ascending order (an older quote is older).
int Compare(const Row& a, const Row& b, Column column)
{
    switch (column) {
    case NAME_COLUMN: return CompareTexts(a.name, b.name);
    case CODE_COLUMN: return CompareTexts(a.codeText, b.codeText);
    case AMOUNT_COLUMN:
    case RATE_COLUMN: return CompareValues(a.rate, b.rate);
    case DATE_COLUMN: return CompareValues(a.quoteDay, b.quoteDay);
    case TIME_COLUMN: return CompareValues(a.quoteMinute, b.quoteMinute);
    // The arguments are swapped: a later quote day is a younger quote, so ascending age is
    // descending day.
    case AGE_COLUMN: return CompareValues(b.quoteDay, a.quoteDay);
    default: return 0;
    }
}

// True when row a goes after row b.
bool GoesAfter(const Row& a, const Row& b, Column column, bool descending)
{
    const bool aLacks = LacksValue(a, column);
    const bool bLacks = LacksValue(b, column);
    // Two rows that both lack a value do not go after each other, so they keep their list order.
    if (aLacks || bLacks)
        return aLacks && !bLacks;
    const int order = Compare(a, b, column);
    // Equal values give false, so tied rows stay in their original order.
    return descending ? order < 0 : order > 0;
}

}  // namespace

uint32_t RemoveSelected(BoardCurrencyList& list, const bool* selected)
{
    // kept never passes i, so each write lands on a place that has already been read. selected is
    // not compacted here.
    uint32_t kept = 0;
    for (uint32_t i = 0; i < list.count; ++i)
        if (!selected[i])
            list.codes[kept++] = list.codes[i];
    const uint32_t removed = list.count - kept;
    list.count = kept;
    return removed;
}

bool MoveSelected(BoardCurrencyList& list, bool* selected, bool up)
{
    bool moved = false;
    const int32_t count = static_cast<int32_t>(list.count);
    const int32_t step = up ? 1 : -1;
    // The loop walks in the direction of the move, so a selected block shifts by one as a whole.
    // Example: moving up with selection {F,T,T}, i = 1 swaps with 0 to give {T,F,T}, then i = 2
    // swaps with 1 to give {T,T,F}. A row whose target is selected stays put, so a block already
    // at the end does not move.
    for (int32_t i = up ? 1 : count - 2; i >= 0 && i < count; i += step) {
        const int32_t other = i - step;  // the place it moves to
        if (!selected[i] || selected[other])
            continue;
        const CurrencyCode code = list.codes[i];
        list.codes[i] = list.codes[other];
        list.codes[other] = code;
        selected[i] = false;
        selected[other] = true;
        moved = true;
    }
    return moved;
}

void SortOrder(const Row* rows, uint32_t count, Column column, bool descending, uint32_t* order)
{
    // Insertion sort: stable, in place, and the lists are short.
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t at = i;
        // order[0..i-1] already holds the earlier rows, sorted. Those that go after row i are
        // shifted up one place, and at ends where row i belongs. order is written only, so its
        // contents before the call do not matter.
        while (at > 0 && GoesAfter(rows[order[at - 1]], rows[i], column, descending)) {
            order[at] = order[at - 1];
            --at;
        }
        order[at] = i;
    }
}

void ApplyOrder(BoardCurrencyList& list, bool* selected, const uint32_t* order)
{
    CurrencyCode codes[BOARD_CURRENCY_CAPACITY];
    bool flags[BOARD_CURRENCY_CAPACITY];
    // order[i] is the old index of the row that goes to place i. The results are copied through
    // temporaries because reading from and writing to the same arrays would overwrite entries that
    // are still to be read.
    for (uint32_t i = 0; i < list.count; ++i) {
        codes[i] = list.codes[order[i]];
        flags[i] = selected[order[i]];
    }
    for (uint32_t i = 0; i < list.count; ++i) {
        list.codes[i] = codes[i];
        selected[i] = flags[i];
    }
}

}  // namespace board
