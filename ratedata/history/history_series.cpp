// The strict reader of a history answer: bounded by the body's size and the
// caller's room, every byte accounted for, every rate read with numtext.
#include "ratedata/history/history_series.h"

#include <cmath>
#include <cstring>

#include "numtext/numtext.h"
#include "ratedata/history/history_date.h"

namespace {

constexpr uint32_t HTTP_OK = 200;
constexpr uint32_t HTTP_NOT_FOUND = 404;

// Plain decimal text: digits with at most one point, which has digits on
// both sides. No sign, no exponent, no blank.
bool IsPlainDecimal(const char* text, uint32_t length)
{
    uint32_t points = 0;
    for (uint32_t i = 0; i < length; ++i) {
        if (text[i] == '.') {
            // A point first, last or twice is refused: ".5", "5." and "1.2.3" all fail.
            if (++points > 1 || i == 0 || i + 1 == length)
                return false;
        } else if (static_cast<unsigned char>(text[i] - '0') > 9) {
            return false;
        }
    }
    // An empty text has no digit and is refused.
    return length > 0;
}

// A rate text of length bytes (not NUL-terminated) as a finite rate above 0.
bool ReadRate(const char* text, uint32_t length, double* rate)
{
    // The length is bounded before the copy, so copy cannot overflow.
    if (length > HISTORY_RATE_TEXT_MAX || !IsPlainDecimal(text, length))
        return false;
    char copy[HISTORY_RATE_TEXT_MAX + 1];
    std::memcpy(copy, text, length);
    copy[length] = '\0';
    const auto value = TextToRealValue(copy);
    if (!value)
        return false;
    *rate = static_cast<double>(*value);
    return std::isfinite(*rate) && *rate > 0;
}

// One line without its end: "YYYY-MM-DD,rate".
bool ReadLine(const char* line, uint32_t length, HistoryPoint* point)
{
    // More than eleven bytes means ten for the date, the comma and at least one for the rate; this
    // length also keeps ReadDateText's ten-byte read within the line.
    return length > HISTORY_DATE_LENGTH + 1 && line[HISTORY_DATE_LENGTH] == HISTORY_SEPARATOR &&
        ReadDateText(line, &point->day) &&
        ReadRate(line + HISTORY_DATE_LENGTH + 1, length - HISTORY_DATE_LENGTH - 1, &point->rate);
}

}  // namespace

uint32_t ParseHistorySeries(const char* body, uint32_t size, HistoryPoint* points, uint32_t capacity, uint32_t* count)
{
    const char* at = body;
    const char* const end = body + size;
    uint32_t read = 0;
    while (at < end) {
        // memchr is bounded by end, so the body need not end with a NUL.
        const char* newline = static_cast<const char*>(std::memchr(at, '\n', static_cast<size_t>(end - at)));
        const char* lineEnd = newline ? newline : end;
        // A CR just before the line's end is dropped, so CR LF and LF lines read alike.
        if (lineEnd > at && lineEnd[-1] == '\r')
            --lineEnd;
        // A full points array fails rather than cuts the series short; an empty line, as in
        // "\n\n", fails ReadLine; equal or falling dates fail the rise test.
        if (read == capacity || !ReadLine(at, static_cast<uint32_t>(lineEnd - at), &points[read]) ||
            (read > 0 && points[read].day <= points[read - 1].day))
            return 0;
        ++read;
        // After a final LF, at equals end, so a body's closing line end adds no empty line.
        at = newline ? newline + 1 : end;
    }
    *count = read;
    return 1;
}

HistoryOutcome ReadHistoryAnswer(uint32_t reached, uint32_t status, const char* body, uint32_t size,
                                 HistoryPoint* points, uint32_t capacity, uint32_t* count)
{
    *count = 0;
    if (!reached)
        return HistoryOutcome::UNREACHABLE;
    if (status == HTTP_NOT_FOUND)
        return HistoryOutcome::NOT_FOUND;
    if (status != HTTP_OK)
        return HistoryOutcome::ERROR_STATUS;
    uint32_t read = 0;
    if (size > HISTORY_BODY_LIMIT || !ParseHistorySeries(body, size, points, capacity, &read))
        return HistoryOutcome::UNUSABLE;
    *count = read;
    return read ? HistoryOutcome::SERIES : HistoryOutcome::EMPTY;
}

CurrencyCode MissingHistoryCode(const char* body, uint32_t size, const HistoryPair& pair)
{
    constexpr uint32_t TEXT = sizeof HISTORY_UNKNOWN_CODE_TEXT - 1;
    // At most one LF, then one CR, is stripped.
    if (size > 0 && body[size - 1] == '\n')
        --size;
    if (size > 0 && body[size - 1] == '\r')
        --size;
    // After the text there must be exactly three code bytes and a point.
    if (size != TEXT + 4 || std::memcmp(body, HISTORY_UNKNOWN_CODE_TEXT, TEXT) != 0 || body[TEXT + 3] != '.')
        return 0;
    char code[4] = {body[TEXT], body[TEXT + 1], body[TEXT + 2], '\0'};
    const CurrencyCode named = CurrencyCodeFromText(code);
    // A code outside the pair, or not three letters A to Z, gives 0.
    return (named == pair.domestic || named == pair.foreign) && IsHistoryCode(named) ? named : 0;
}
