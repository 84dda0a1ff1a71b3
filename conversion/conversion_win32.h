// Win32 edge of the conversion: list selections and typed amounts.
#ifndef KELVIX_CONVERSION_WIN32_H
#define KELVIX_CONVERSION_WIN32_H

#include <windows.h>

// The controls a conversion writes, as the window that owns them hands them over.
struct ConversionControls {
    HWND domesticAmountBox;
    HWND foreignAmountBox;
    HWND infoBox;
};

// CBN_SELCHANGE from the list with id listId.
void OnCurrencySelected(const ConversionControls& controls, HWND list, int listId);
// EN_CHANGE from the amount box with id boxId; acts only when it is the box
// with the focus (focusedId, 0 for none).
void OnAmountEdited(const ConversionControls& controls, HWND box, int boxId, int focusedId);
// Rewrite both amount boxes from their own held amounts (decimal changes).
void ReformatAmounts(const ConversionControls& controls);
// The currency lists were emptied for a new table: no pair, no rate, an empty
// information box and both amount boxes disabled until a pair is selected.
void OnCurrencyListsRefilled(const ConversionControls& controls);

#endif
