// The user's preferences: the in-memory copy of the registry values under
// HKEY_CURRENT_USER\Software\Morvane\Kelvix.
#ifndef KELVIX_SETTINGS_H
#define KELVIX_SETTINGS_H

#include <cstdint>

#include "currency/currency_code.h"

constexpr int RECENT_PAIR_COUNT = 5;

struct CurrencyPair {
    CurrencyCode domestic;
    CurrencyCode foreign;
};

struct SettingsRecord {
    uint32_t DecimalPlace;
    CurrencyCode DomesticCurrency;
    CurrencyCode LastDomesticCurrency;
    CurrencyCode LastForeignCurrency;
    CurrencyPair RecentPairs[RECENT_PAIR_COUNT];
};
static_assert(sizeof(CurrencyPair) == 8 && sizeof(SettingsRecord) == 56);

// The defaults: 2 decimals, USD, USD-EUR and the five default pairs.
SettingsRecord DefaultSettings();

// Makes (domestic, foreign) pair #1; the former #5 is dropped.
void PushFrontRecentPair(SettingsRecord& settings, CurrencyCode domestic, CurrencyCode foreign);

// The process-wide settings (start with the defaults).
extern SettingsRecord Settings;

#endif
