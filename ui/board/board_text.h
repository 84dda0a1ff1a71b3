// The board's texts beyond its rows (portable): the selected rows as the
// clipboard takes them, and the picker's test of a currency against what the
// user typed.
#ifndef KELVIX_UI_BOARD_BOARD_TEXT_H
#define KELVIX_UI_BOARD_BOARD_TEXT_H

#include <cstddef>
#include <cstdint>

#include "ui/board/board_rows.h"

namespace board {

constexpr char COPY_HEADER[] = "Code\tName\tAmount\tRate\tDate\tTime\r\n";

// The selected rows as tab-separated text for a spreadsheet: the header line,
// then one line per row (code, name, amount, rate, date, time as the board
// shows them, each line ended by CR LF). A tab, CR or LF inside a field is
// written as a space. Writes at most capacity - 1 characters and a NUL
// (nothing when capacity is 0) and returns the whole text's length.
size_t ComposeCopyText(const Row* rows, const bool* selected, uint32_t count, char* text, size_t capacity);

// How well a currency answers what the user typed into the picker (blanks
// around it ignored, letters in either case): 1 for its very code, 2 for the
// start of its code or any part of its name (and for nothing typed), 0 for no
// match.
int PickerRank(const char* typed, const char* code, const char* name);

}  // namespace board

#endif
