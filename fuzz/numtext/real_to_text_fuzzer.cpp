// RealToText over arbitrary doubles, decimal counts and flags. Properties:
// never more than 25 bytes written; no source bit means failure; a finite
// value above 10^-4917 with a source bit always succeeds; and the text reads
// back with TextToReal to within one unit of its last digit shown, or of the
// 16th significant digit where that is coarser. A further mode feeds raw
// 10-byte extended reals (every encoding, the unsupported ones included).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "numtext/numtext.h"

namespace {

constexpr char CANARY = 0x5A;

template <typename T>
T Take(const uint8_t*& data, size_t& size)
{
    T value{};
    const size_t n = size < sizeof value ? size : sizeof value;
    std::memcpy(&value, data, n);
    data += n;
    size -= n;
    return value;
}

// The place of the last digit the text stands for: the last decimal written,
// or the 16th significant digit, whichever is coarser.
long double LastDigitUnit(const char* text)
{
    const char* point = std::strchr(text, '.');
    const char* mark = std::strchr(text, 'E');
    const char* end = mark ? mark : text + std::strlen(text);
    int exponent = mark ? std::atoi(mark + 1) : 0;
    int decimals = point ? static_cast<int>(end - point - 1) : 0;
    int integerDigits = static_cast<int>((point ? point : end) - (text + 1));
    // Significant digits start at the first nonzero digit.
    int leadingZeros = 0;
    for (const char* p = text + 1; p < end && (*p == '0' || *p == '.'); ++p)
        leadingZeros += *p == '0';
    const int significantShown = integerDigits + decimals - leadingZeros;
    const int lastPlace = exponent - decimals;
    const int sixteenthPlace = lastPlace + significantShown - 16;
    return std::pow(10.0L, sixteenthPlace > lastPlace ? sixteenthPlace : lastPlace);
}

// Arbitrary 10-byte extended reals through the general form: the text stays
// in bounds, NaNs, infinities and unsupported encodings fail, and values of
// ordinary magnitude succeed and read back within the wider error that the
// powers of ten have at large exponents.
void CheckExtended(const uint8_t* data, size_t size, int32_t decimals, uint32_t flags)
{
    unsigned char source[10] = {};
    std::memcpy(source, data, size < 10 ? size : 10);
    long double x = 0.0L;
    std::memcpy(&x, source, 10);
    flags |= RTT_SOURCE_EXTENDED;

    char buffer[64];
    std::memset(buffer, CANARY, sizeof buffer);
    const uint32_t ok = RealToText(source, &decimals, decimals, buffer, flags);
    for (size_t i = REAL_TEXT_CAPACITY; i < sizeof buffer; ++i)
        if (buffer[i] != CANARY)
            std::abort();
    const bool number = x == x;  // false for NaNs and unsupported encodings
    const long double magnitude = number ? std::fabs(x) : 0.0L;
    if (!number || magnitude == std::numeric_limits<long double>::infinity()) {
        if (ok)
            std::abort();
        return;
    }
    if (magnitude > 1e-4916L && !ok)
        std::abort();
    if (!ok || magnitude < 1e-4900L || magnitude > 1e4900L)
        return;
    const std::optional<long double> back = TextToRealValue(buffer);
    if (!back)
        std::abort();
    if (std::fabs(*back - x) > LastDigitUnit(buffer) * 1.001L + magnitude * 2e-15L)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const double x = Take<double>(data, size);
    const int32_t decimals = Take<int32_t>(data, size);
    const uint32_t flags = Take<uint32_t>(data, size);
    if (flags & 0x20000) {
        CheckExtended(data, size, decimals, flags);
        return 0;
    }
    const bool byRef = (flags & RTT_DECIMALS_BY_REF) != 0;
    const bool hasSource = (flags & (RTT_SOURCE_VALUE | RTT_SOURCE_EXTENDED)) != 0;

    char buffer[64];
    std::memset(buffer, CANARY, sizeof buffer);
    const long double extended = x;
    uint32_t ok;
    if (flags & 0x10000) {
        ok = RealToText(x, decimals, buffer, flags);
    } else {
        // General form: a bare 10-byte extended source (or the value), the
        // decimals by pointer or by value.
        unsigned char source[10];
        std::memcpy(source, &extended, 10);
        ok = RealToText(source, byRef ? &decimals : nullptr, byRef ? 0 : decimals, buffer, flags);
    }

    for (size_t i = REAL_TEXT_CAPACITY; i < sizeof buffer; ++i)
        if (buffer[i] != CANARY)
            std::abort();
    if (!hasSource && ok)
        std::abort();
    if (!hasSource || std::isnan(x))
        return 0;
    if (std::isinf(x)) {
        if (ok)
            std::abort();
        return 0;
    }
    if (!ok)
        std::abort();  // every finite double is far above 10^-4917
    if (std::memchr(buffer, '\0', REAL_TEXT_CAPACITY) == nullptr)
        std::abort();
    for (size_t i = std::strlen(buffer) + 1; i < REAL_TEXT_CAPACITY; ++i)
        if (buffer[i] != CANARY)
            std::abort();

    const std::optional<long double> back = TextToRealValue(buffer);
    if (!back)
        std::abort();
    if (x == 0) {
        if (std::strcmp(buffer, "0") != 0)
            std::abort();
        return 0;
    }
    // Allow for the tiny errors of the powers of ten on both sides.
    const long double unit = LastDigitUnit(buffer);
    if (std::fabs(*back - extended) > unit * 1.001L)
        std::abort();
    return 0;
}
