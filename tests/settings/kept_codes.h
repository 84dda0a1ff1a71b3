// The board's kept currencies as text for the tests' expectations:
// "EUR JPY GBP".
#ifndef KELVIX_TESTS_SETTINGS_KEPT_CODES_H
#define KELVIX_TESTS_SETTINGS_KEPT_CODES_H

#include <string>

#include "settings/board_currencies.h"

inline std::string KeptCodes(const BoardCurrencyList& list)
{
    std::string text;
    for (uint32_t i = 0; i < list.count; ++i) {
        char code[5];
        CurrencyCodeToText(list.codes[i], code);
        text += std::string(text.empty() ? "" : " ") + code;
    }
    return text;
}

#endif
