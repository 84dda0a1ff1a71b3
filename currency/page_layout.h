// The WorkArea: one block of WORK_AREA_SIZE bytes that lives for one load of
// the data files or one update, and is released on every way out.
#ifndef KELVIX_WORK_AREA_H
#define KELVIX_WORK_AREA_H

#include <cstdint>

constexpr uint32_t WORK_AREA_SIZE = 262144;

// Sizes on the 32-bit Windows target, for whatever lays out bytes for it
// elsewhere (the rate service pads its page by them): one pointer of the
// quote URL table, and one CurrencyOption of the update's currency list.
constexpr uint32_t TARGET_POINTER_SIZE = 4;
constexpr uint32_t TARGET_CURRENCY_OPTION_SIZE = 12;

#endif
