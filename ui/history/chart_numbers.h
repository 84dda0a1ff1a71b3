// The numbers of the rate history window as text (portable): rates rounded
// to six significant digits, changes and per cents rounded to places, and
// amounts written as the main window writes them (cut to the decimals
// chosen), with their thousands grouped. All from numtext's 16 digits.
#ifndef KELVIX_UI_CHART_NUMBERS_H
#define KELVIX_UI_CHART_NUMBERS_H

#include <cstddef>
#include <cstdint>

namespace ui {

constexpr size_t NUMBER_TEXT_CAPACITY = 48;
using NumberText = char[NUMBER_TEXT_CAPACITY];

// Rates are shown with this many significant digits.
constexpr uint32_t RATE_DIGITS = 6;

// value rounded (half away from zero) to `digits` significant digits and
// written plainly, with "-" before a negative value; without the trailing
// zeros of its decimals when trim is set. Magnitudes outside 10^-24 to
// 10^24 are written in numtext's scientific form.
void ComposeSignificant(long double value, uint32_t digits, bool trim, NumberText& text);

// value rounded to `decimals` places (at most 15), as above.
void ComposeRounded(long double value, uint32_t decimals, NumberText& text);

// The places ComposeSignificant shows for value (never below 0).
uint32_t SignificantDecimals(long double value, uint32_t digits);

// An amount as the main window writes it: cut to `decimals` places (16
// counts as 15), or without trailing zeros when trim is set; its thousands
// grouped with ",".
void ComposeAmount(long double amount, uint32_t decimals, bool trim, NumberText& text);

}  // namespace ui

#endif
