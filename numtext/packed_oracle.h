// The number conversions as done with the x87 packed-decimal instructions
// (FBLD, FBSTP) and a power of ten computed on every call: the reference the
// conversions Kelvix uses must match bit for bit. It shares their parse and
// text steps, so it checks only the Path pieces. Linked only by the tests.
#ifndef KELVIX_NUMTEXT_PACKED_ORACLE_H
#define KELVIX_NUMTEXT_PACKED_ORACLE_H

#include <cstdint>
#include <optional>

#include "numtext/numtext.h"

namespace numtext_oracle {

std::optional<long double> TextToRealValue(const char* text);
uint32_t RealToText(long double value, int32_t decimals, char* destination, uint32_t flags);
long double PowerOfTen(int32_t n);

// FBLD and FBSTP themselves; Store returns false when FBSTP signals invalid
// (packed is then the packed indefinite). Store rounds in the caller's mode.
long double LoadPacked(const PackedDecimal& packed);
bool StorePacked(long double x, PackedDecimal& packed);

}  // namespace numtext_oracle

#endif
