// TextToReal over arbitrary bytes: no crash, no read past the terminator, and
// the pointer and value forms agree, writing exactly 10 bytes or nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "numtext/numtext.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<char> text(data, data + size);
    text.push_back('\0');

    unsigned char stored[16];
    std::memset(stored, 0xAA, sizeof stored);
    const uint32_t ok = TextToReal(text.data(), stored, 0);
    const std::optional<long double> value = TextToRealValue(text.data());
    if ((ok != 0) != value.has_value())
        std::abort();
    for (size_t i = ok ? 10 : 0; i < sizeof stored; ++i)
        if (stored[i] != 0xAA)
            std::abort();
    if (ok && std::memcmp(stored, &*value, 10) != 0)
        std::abort();
    return 0;
}
