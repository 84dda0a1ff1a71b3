// The history request's address, composed from checked parts only.
#include "ratedata/history/history_request.h"

#include <cstring>

namespace {

// Takes the code's three low bytes, lowest first, as its letters; ComposeHistoryUrl has let only A
// to Z through by then.
char* AppendCode(char* out, CurrencyCode code)
{
    for (int i = 0; i < 3; ++i)
        *out++ = static_cast<char>(code >> (8 * i));
    return out;
}

}  // namespace

bool IsHistoryCode(CurrencyCode code)
{
    for (int i = 0; i < 3; ++i) {
        const unsigned letter = (code >> (8 * i)) & 0xFF;
        if (letter < 'A' || letter > 'Z')
            return false;
    }
    // The fourth byte must be zero too.
    return (code >> 24) == 0;
}

bool IsHistoryPair(const HistoryPair& pair)
{
    return IsHistoryCode(pair.domestic) && IsHistoryCode(pair.foreign) && pair.domestic != pair.foreign;
}

uint32_t ComposeHistoryUrl(const HistoryPair& pair, uint32_t days, char (&url)[HISTORY_URL_CAPACITY])
{
    // Everything is checked before any byte is written, so url is untouched on 0.
    if (!IsHistoryPair(pair) || days < 1 || days > HISTORY_MAX_DAYS)
        return 0;
    char* out = url;
    std::memcpy(out, HISTORY_URL_PREFIX, sizeof HISTORY_URL_PREFIX - 1);
    out += sizeof HISTORY_URL_PREFIX - 1;
    out = AppendCode(out, pair.domestic);
    out = AppendCode(out, pair.foreign);
    std::memcpy(out, HISTORY_DAYS_MARK, sizeof HISTORY_DAYS_MARK - 1);
    out += sizeof HISTORY_DAYS_MARK - 1;
    char digits[HISTORY_DAYS_DIGITS];
    int length = 0;
    // Digits are collected lowest first and copied out in reverse; days is at least 1, so there is
    // at least one, e.g. 90 collects '0', '9' and writes "90".
    for (uint32_t rest = days; rest > 0; rest /= 10)
        digits[length++] = static_cast<char>('0' + rest % 10);
    while (length > 0)
        *out++ = digits[--length];
    *out = '\0';
    return 1;
}
