// Win32 edge of the conversion: list selections and typed amounts.
#ifndef KELVIX_CONVERSION_WIN32_H
#define KELVIX_CONVERSION_WIN32_H

#include <windows.h>

// CBN_SELCHANGE from DomesticList or ForeignList (lParam, wParam of WM_COMMAND).
void OnCurrencySelected(LPARAM list, WPARAM wParam);
// EN_CHANGE from an amount box; acts only when its id equals FocusedAmountId.
void OnAmountEdited(LPARAM box, WPARAM wParam);
// Rewrite both amount boxes from their own held amounts (decimal changes).
void ReformatAmounts();

#endif
