// The main window's side of the currency board (Windows only): opening it
// and handing it what the window shows after every change.
#ifndef KELVIX_UI_MAIN_BOARD_LINK_WIN32_H
#define KELVIX_UI_MAIN_BOARD_LINK_WIN32_H

#include <windows.h>

// Menu command "Currency Board...".
void OpenBoardOfMainWindow(HWND window);
// The domestic currency, the amounts, the pair's rate and the decimals as
// they are now, to an open board.
void HandStateToBoard();

#endif
