// The currency page's layout, as Kelvix and the rate service both keep to it:
// Kelvix holds the page and its currency list in one WorkArea and builds its
// quote URLs over the page's first bytes, so the service starts the list past
// them. Sizes are those of the 32-bit Windows target. A leaf: no other header.
#ifndef KELVIX_PAGE_LAYOUT_H
#define KELVIX_PAGE_LAYOUT_H

#include <cstdint>

// The converter form's start tag, written once in the page: the currency list
// is the first <select> after it.
constexpr char FORM_MARKER[] = "<form action=\"/currency/convert\">";

// The WorkArea: one block of WORK_AREA_SIZE bytes that lives for one load of
// the data files or one update, and is released on every way out. The page
// (with a NUL) and its currency list fit in it together.
constexpr uint32_t WORK_AREA_SIZE = 262144;

// On the target: one pointer of the quote URL table, and one CurrencyOption
// of the update's currency list.
constexpr uint32_t TARGET_POINTER_SIZE = 4;
constexpr uint32_t TARGET_CURRENCY_OPTION_SIZE = 12;

// Currencies asked for in one quote request.
constexpr uint32_t QUOTE_GROUP_SIZE = 64;
// "USD", three code bytes, "=X" and the comma (or NUL) after it.
constexpr uint32_t QUOTE_SYMBOL_SIZE = 9;

// Entries reserved at the area's start for count currencies (the URLs and the
// null entry always fit).
constexpr uint32_t QuoteTableEntries(uint32_t count)
{
    return count / QUOTE_GROUP_SIZE + 2;
}

// Bytes from the area's start that the table and the symbol text take for
// count currencies on the target: the padding a page leaves before its list,
// so that the codes are never written over before they are read.
constexpr uint32_t QuoteSymbolAreaSize(uint32_t count)
{
    return TARGET_POINTER_SIZE * QuoteTableEntries(count) + QUOTE_SYMBOL_SIZE * count;
}

#endif
