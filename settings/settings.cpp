// The in-memory settings: defaults, the process-wide record and the
// push-front of the recent pairs.
#include "settings/settings.h"

namespace {

constexpr CurrencyCode USD = CurrencyCodeOf("USD");

// The values follow SettingsRecord's field order: DecimalPlace, DomesticCurrency,
// LastDomesticCurrency, LastForeignCurrency, then the five pairs.
constexpr SettingsRecord DEFAULT_SETTINGS{
    2,
    USD,
    USD,
    CurrencyCodeOf("EUR"),
    {{USD, CurrencyCodeOf("EUR")},
     {USD, CurrencyCodeOf("GBP")},
     {USD, CurrencyCodeOf("JPY")},
     {USD, CurrencyCodeOf("AUD")},
     {USD, CurrencyCodeOf("CAD")}},
};

}  // namespace

SettingsRecord Settings = DEFAULT_SETTINGS;

SettingsRecord DefaultSettings()
{
    return DEFAULT_SETTINGS;
}

void PushFrontRecentPair(SettingsRecord& settings, CurrencyCode domestic, CurrencyCode foreign)
{
    // The shift runs from the back, so each slot takes its predecessor before that one is
    // overwritten. There is no duplicate check, so pushing a pair already listed keeps both
    // copies.
    for (int i = RECENT_PAIR_COUNT - 1; i > 0; --i)
        settings.RecentPairs[i] = settings.RecentPairs[i - 1];
    settings.RecentPairs[0] = CurrencyPair{domestic, foreign};
}
