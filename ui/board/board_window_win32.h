// What the board's Win32 files share (Windows only): the board's one record,
// handed to its window through the creation parameter and kept with it, and
// the operations the window, its list and its commands call in each other.
#ifndef KELVIX_UI_BOARD_BOARD_WINDOW_WIN32_H
#define KELVIX_UI_BOARD_BOARD_WINDOW_WIN32_H

#include <windows.h>
#include <commctrl.h>

#include "settings/board_currencies.h"
#include "ui/board/board_list.h"
#include "ui/board/board_rows.h"
#include "ui/board/board_win32.h"

struct BoardRecord {
    BoardLinks links;
    board::Followed followed;  // what the owner showed last
    BoardCurrencyList* kept;   // the user's list, which outlives the window
    HWND window;
    HWND list;
    HFONT font;
    UINT dpi;
    HWND returnFocus;  // the control that had the focus when the board was left
    int sortColumn;    // the column last sorted by while the order stands, else -1
    bool sortDescending;
    bool altMoved;     // rows were moved with Alt held since it went down
    board::Row rows[BOARD_CURRENCY_CAPACITY];  // one per kept code, in its order
    bool selected[BOARD_CURRENCY_CAPACITY];    // the rows' selection, for edits
};

// board_view_win32.cpp: the list view.
// Creates the list in the board window, with its columns for the DPI.
HWND CreateBoardList(BoardRecord& board);
// Widens or narrows the columns from one DPI to another.
void ScaleBoardColumns(const BoardRecord& board, UINT from, UINT to);
// Every row composed again from the table and the owner's base and amounts,
// the list given one item per row (with the selection in board.selected
// when setSelection is true; else the list keeps its own).
void ShowBoardRows(BoardRecord& board, bool setSelection);
// The amounts alone, after a new amount or number of decimals.
void ShowBoardAmounts(BoardRecord& board);
// board.selected from the list; returns the number of selected rows.
uint32_t ReadBoardSelection(BoardRecord& board);
// The focused row, or -1.
int FocusedBoardRow(const BoardRecord& board);
// Focuses row (and shows it) without changing the selection.
void FocusBoardRow(const BoardRecord& board, int row);
// LVN_GETDISPINFO: the text of a row's column.
void GiveBoardText(const BoardRecord& board, NMLVDISPINFOA& info);
// The sort arrow on the column board.sortColumn (none when it is -1).
void ShowBoardSortArrow(const BoardRecord& board);

// board_commands_win32.cpp: what the user does with the rows.
void AddCurrencyToBoard(BoardRecord& board);
void RemoveBoardRows(BoardRecord& board);
void MoveBoardRows(BoardRecord& board, bool up);
void SortBoard(BoardRecord& board, board::Column column);
void CopyBoardRows(BoardRecord& board);
void SelectAllBoardRows(BoardRecord& board);
void ChooseBoardRow(BoardRecord& board, int row);
// The context menu at a screen point (-1, -1: at the focused row).
void ShowBoardMenu(BoardRecord& board, LPARAM at);
// A command of the context menu (or Enter); false when id is none of them.
bool OnBoardCommand(BoardRecord& board, WORD id);
// A key pressed in the list; true when it was one of the board's.
bool OnBoardKey(BoardRecord& board, const MSG& message);

// board_picker_win32.cpp: the picker of a currency to add.
// The code the user picked, or 0 when none was.
CurrencyCode PickBoardCurrency(const BoardRecord& board);

#endif
