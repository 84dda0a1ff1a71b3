// The currencies the user keeps on the currency board, in the board's order:
// the in-memory copy of the registry value BoardCurrencies (four bytes per
// code, as the codes of CurrencyPair), which is read when the board first
// opens and written at exit only once the user has changed the list.
#ifndef KELVIX_SETTINGS_BOARD_CURRENCIES_H
#define KELVIX_SETTINGS_BOARD_CURRENCIES_H

#include <cstddef>
#include <cstdint>

#include "settings/settings.h"

constexpr uint32_t BOARD_CURRENCY_CAPACITY = 256;

struct BoardCurrencyList {
    uint32_t count = 0;
    CurrencyCode codes[BOARD_CURRENCY_CAPACITY] = {};
    bool known = false;    // read from the registry, or made, this run
    bool changed = false;  // changed by the user: written at exit
};

// The process-wide list (unknown until the board first opens).
extern BoardCurrencyList BoardCurrencies;

// True for a code the board keeps: three capital letters or digits and a NUL.
bool IsBoardCurrencyCode(CurrencyCode code);

// Where list holds code (each code is kept once); -1 when it does not.
int32_t FindBoardCurrency(const BoardCurrencyList& list, CurrencyCode code);

// Appends code unless the list holds it already or is full (false then).
bool AddBoardCurrency(BoardCurrencyList& list, CurrencyCode code);

// The list a stored value gives, read as far as it is sound: its whole
// four-byte codes in order (a partial code at the end is left), each kept
// when it is a board code not kept already, up to the capacity. False when
// the value gives no code at all though it has bytes (a damaged value):
// the list is then left empty.
bool ReadBoardCurrencies(const unsigned char* bytes, size_t size, BoardCurrencyList& list);

// The list of a user who has kept none: the foreign currencies of the five
// recent pairs, then the current foreign currency, without duplicates.
void DefaultBoardCurrencies(const SettingsRecord& settings, CurrencyCode currentForeign, BoardCurrencyList& list);

#endif
