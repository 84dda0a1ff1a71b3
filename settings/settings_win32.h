// The registry store of the settings (Windows only): read once at start,
// written once at exit.
#ifndef KELVIX_SETTINGS_WIN32_H
#define KELVIX_SETTINGS_WIN32_H

#include "settings/board_currencies.h"
#include "settings/settings.h"

// The five values; SaveSettings also writes the board's kept currencies
// (BoardCurrencies) once the user has changed them.
void LoadSettings();
void SaveSettings();

// Reads the board's kept currencies into list as far as the stored value is
// sound. False when there is none to use (missing, of another type, too big
// to be a list, or with no code at all): the list is then empty.
bool LoadBoardCurrencies(BoardCurrencyList& list);

#endif
