// The update's plan of its WorkArea of areaSize bytes, as offsets from the
// start: the page from the start; the currency list growing down from the
// end, never below the end of the page's list region; the quote URLs from the
// start, ending below the list's lowest entry; the quote responses from the
// end of the last URL to the end of the area (over the list, read no more).
#ifndef KELVIX_UPDATE_AREA_H
#define KELVIX_UPDATE_AREA_H

#include <cstdint>

#include "ratedata/files/currency_option.h"

// Entries of the currency list that fit between regionEnd and the area's end.
constexpr uint32_t UpdateListRoom(uint32_t areaSize, uint32_t regionEnd)
{
    return regionEnd < areaSize ? (areaSize - regionEnd) / sizeof(CurrencyOption) : 0;
}

// Where the URL texts must end: the lowest entry of a list of count entries
// (0 when they do not fit).
constexpr uint32_t UpdateUrlLimit(uint32_t areaSize, uint32_t count)
{
    return count <= areaSize / sizeof(CurrencyOption) ? areaSize - count * sizeof(CurrencyOption) : 0;
}

// Bytes for the quote responses once the URL texts end at urlsEnd.
constexpr uint32_t UpdateResponseRoom(uint32_t areaSize, uint32_t urlsEnd)
{
    return urlsEnd < areaSize ? areaSize - urlsEnd : 0;
}

#endif
