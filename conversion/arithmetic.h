// Arithmetic shared by the rate and the amounts: the decimal text of a held
// value (the extended products and quotients are numtext's x87 helpers).
#ifndef KELVIX_CONVERSION_ARITHMETIC_H
#define KELVIX_CONVERSION_ARITHMETIC_H

#include <cstdint>

#include "conversion/conversion.h"

// RealToText of value with `decimals` (values above 15 act as 15). A value
// that has no text (not finite) gives the empty text; returns 0 then.
uint32_t FormatReal(double value, uint32_t decimals, char (&text)[AMOUNT_FORMAT_CAPACITY]);

#endif
