// The selected pair of the main window's lists and the guard around the
// program's own list and box updates (Windows only).
#ifndef KELVIX_UI_MAIN_SELECTION_WIN32_H
#define KELVIX_UI_MAIN_SELECTION_WIN32_H

#include <windows.h>

#include <cstdint>

#include "currency/currency_code.h"

// Selects code in list and notifies MainWindow as a user's choice would.
void SelectCurrencyByCode(HWND list, CurrencyCode code);
// The current selections become LastDomesticCurrency and LastForeignCurrency.
void RememberCurrentPair();
// The codes of the selected entries; 0 when a list has no selection (or no
// complete table is loaded) and nothing is written.
uint32_t SelectedPair(CurrencyCode* domestic, CurrencyCode* foreign);
uint32_t SelectedDomestic(CurrencyCode* domestic);

// The FocusedAmountId guard: while it is held, the program's own amount box
// updates are not taken for typing.
WORD EnterFocusGuard();
void LeaveFocusGuard(WORD saved);

#endif
