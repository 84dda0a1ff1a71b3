// The main window's controls, font, placement, About box, menu and commands
// (Windows only).
#ifndef KELVIX_UI_WIN32_H
#define KELVIX_UI_WIN32_H

#include <windows.h>

#include <cstdint>

#include "conversion/conversion_win32.h"
#include "currency/currency_code.h"
#include "ratedata/files/rate_files_win32.h"
#include "ui/history/history_view.h"

// The ten child controls of the main window, in their places at dpi (at 96
// DPI, the pixels of the control table).
void CreateControls(HWND window, UINT dpi);
// Moves the ten controls to their places at dpi.
void LayOutControls(UINT dpi);
// The main window's size at dpi (470 x 330 at 96 DPI).
SIZE MainWindowSize(UINT dpi);
// Gives window that size, keeping its place.
void FitMainWindowToDpi(HWND window, UINT dpi);
// WM_DPICHANGED: a new font, the controls placed and the window moved to the
// rectangle Windows suggests, all for dpi.
void RescaleMainWindow(HWND window, UINT dpi, const RECT& suggested);
// CBN_DROPDOWN: the list's drop-down part as wide as its longest name, at
// most as wide as the screen.
void FitDroppedWidth(HWND list);
// Centres window over reference, kept on the screen.
void CenterWindow(HWND window, HWND reference);
INT_PTR CALLBACK AboutDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// At window creation: the start-up load of the data files into lists and,
// when there are none, the offer of a download and its result box.
void StartupDataCheck(HWND window, const CurrencyListHooks& lists);
// Menu command "Update Exchange Rate": confirmation, download, result box.
// Nonzero when the user confirmed and the download succeeded.
uint32_t ConfirmAndUpdateRates(HWND window);

// Relabels the domestic and pair items and sets the decimal check marks.
void RefreshMenu(HWND window);
// Selects code in list and notifies MainWindow as a user's choice would.
void SelectCurrencyByCode(HWND list, CurrencyCode code);
// The current selections become LastDomesticCurrency and LastForeignCurrency.
void RememberCurrentPair();
// The codes of the selected entries; 0 when a list has no selection (or no
// complete table is loaded) and nothing is written.
uint32_t SelectedPair(CurrencyCode* domestic, CurrencyCode* foreign);
uint32_t SelectedDomestic(CurrencyCode* domestic);
// The loop's handling of a message for the main window or its controls:
// the dialog keys (Tab, Shift+Tab, arrows...) and the amount boxes' select
// on click. True when the message was dispatched (or used up).
bool DispatchDialogMessage(HWND window, MSG* message);
// EN_SETFOCUS from an amount box: its whole text is selected, unless a
// click brought the focus (then the click decides, see input_win32.cpp).
void OnAmountBoxFocus(HWND box);
// Menu command id (WM_COMMAND with lParam 0); always 0.
LRESULT OnMenuCommand(HWND window, WORD id);
// A control's notification (WM_COMMAND with the control in lParam); always 0.
LRESULT OnControlNotification(WPARAM wParam, LPARAM lParam);

// The main window's amount and information boxes, as the conversion writes them.
ConversionControls MainConversionControls();
// What the rate history window is handed: the pair when it has a rate, the
// domestic amount and the decimals; handed after every change of them.
ui::HistorySubject MainHistorySubject();
void HandSubjectToHistory();
// Where the two amount boxes are on the screen (both in one rectangle).
RECT MainAmountBoxes();
// The main window's two currency lists, as a load of the rate table refills them.
extern const CurrencyListHooks CURRENCY_LISTS;

// The FocusedAmountId guard: while it is held, the program's own amount box
// updates are not taken for typing.
WORD EnterFocusGuard();
void LeaveFocusGuard(WORD saved);

#endif
