// The currency board as the main window sees it (Windows only): the command
// that opens it, what the main window hands it after every change, and the
// board's keys in the message loop.
#ifndef KELVIX_UI_BOARD_BOARD_WIN32_H
#define KELVIX_UI_BOARD_BOARD_WIN32_H

#include <windows.h>

#include <cstdint>

#include "ui/board/board_rows.h"

// How the board reaches back to the window that opened it.
struct BoardLinks {
    HWND owner;
    // The name of the currency at a table index, into name (capacity bytes,
    // always ended by a NUL); false when there is none.
    bool (*readName)(int32_t index, char* name, uint32_t capacity);
    // Enter or a double click on a row: code becomes the owner's foreign
    // currency.
    void (*chooseForeign)(CurrencyCode code);
};

// Menu command "Currency Board...": opens the board beside its owner with
// what the owner shows now, or brings the open one to the front.
void OpenCurrencyBoard(const BoardLinks& links, const board::Followed& now);

// After every change in the owner (a currency selected, an amount typed, the
// decimals, the lists refilled): an open board shows it. Nothing while the
// board is closed.
void FollowOwner(const board::Followed& now);

// The loop's handling of a message for the board or its list: the board's
// keys and the dialog keys (Escape closes, Enter chooses). True when the
// message was the board's (and has been dispatched).
bool DispatchBoardMessage(MSG* message);

#endif
