// The kept currencies of the board: the reading of a stored value, the
// default list and the additions both make.
#include "settings/board_currencies.h"

BoardCurrencyList BoardCurrencies;

// Each of the three low bytes, lowest first, must be a capital letter or digit, and the top byte
// must be zero, so a code with a lower-case letter or a fourth character is refused.
bool IsBoardCurrencyCode(CurrencyCode code)
{
    for (int i = 0; i < 3; ++i) {
        const unsigned char c = static_cast<unsigned char>(code >> (8 * i));
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    }
    return (code >> 24) == 0;
}

int32_t FindBoardCurrency(const BoardCurrencyList& list, CurrencyCode code)
{
    for (uint32_t i = 0; i < list.count; ++i)
        if (list.codes[i] == code)
            return static_cast<int32_t>(i);
    return -1;
}

bool AddBoardCurrency(BoardCurrencyList& list, CurrencyCode code)
{
    // The capacity check comes first, and a duplicate is refused too, so each code is held once
    // and count never passes 256.
    if (list.count >= BOARD_CURRENCY_CAPACITY || FindBoardCurrency(list, code) >= 0)
        return false;
    list.codes[list.count++] = code;
    return true;
}

bool ReadBoardCurrencies(const unsigned char* bytes, size_t size, BoardCurrencyList& list)
{
    list.count = 0;
    // Only whole codes are read: a 10-byte value gives codes at offsets 0 and 4, and the last 2
    // bytes are left.
    for (size_t at = 0; at + sizeof(CurrencyCode) <= size && list.count < BOARD_CURRENCY_CAPACITY;
         at += sizeof(CurrencyCode)) {
        const CurrencyCode code = CurrencyCodeFromBytes(bytes + at);
        if (IsBoardCurrencyCode(code))
            AddBoardCurrency(list, code);
    }
    // An empty value counts as sound, giving an empty list, while a value that has bytes but gives
    // no board code returns false.
    return list.count > 0 || size == 0;
}

void DefaultBoardCurrencies(const SettingsRecord& settings, CurrencyCode currentForeign, BoardCurrencyList& list)
{
    list.count = 0;
    // The recent pairs' foreign codes come first in pair order, then the current one; repeats are
    // dropped by AddBoardCurrency, and known and changed are left as they were.
    for (const CurrencyPair& pair : settings.RecentPairs)
        if (IsBoardCurrencyCode(pair.foreign))
            AddBoardCurrency(list, pair.foreign);
    if (IsBoardCurrencyCode(currentForeign))
        AddBoardCurrency(list, currentForeign);
}
