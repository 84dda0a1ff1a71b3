// Menu texts and command arithmetic of the main window, kept free of Windows
// headers so they can be tested natively.
#ifndef KELVIX_UI_MENU_TEXT_H
#define KELVIX_UI_MENU_TEXT_H

#include <cstdint>

#include "settings/settings.h"

namespace ui {

// Room for the longest label: "Set Domestic Currency (" + 4 bytes + ")" + NUL.
constexpr int MENU_LABEL_SIZE = 32;

// "Set Domestic Currency (USD)".
void ComposeDomesticLabel(CurrencyCode domestic, char label[MENU_LABEL_SIZE]);
// "USD-EUR".
void ComposePairLabel(const CurrencyPair& pair, char label[MENU_LABEL_SIZE]);

// The decimal-place item that shows value: 64 + value for 0 to 4, 69 ("> 4")
// for anything else.
uint32_t DecimalMenuId(uint32_t decimalPlace);
// The DecimalPlace a decimal-place command stores: id - 64 for 64 to 68, 16 for 69.
uint32_t DecimalPlaceForCommand(uint32_t id);

}  // namespace ui

#endif
