// The board's rows: the rate of each kept currency against the main window's
// domestic currency, computed as the main window computes a pair's, and the
// texts of the row, written with Kelvix's own number conversions.
#include "ui/board/board_rows.h"

#include <cstring>
#include <initializer_list>

#include "conversion/arithmetic.h"
#include "numtext/x87.h"

namespace board {
namespace {

// Copies up to capacity - 1 bytes of text (at most length) and a NUL.
void CopyText(char* out, size_t capacity, const char* text, size_t length)
{
    const size_t kept = length < capacity - 1 ? length : capacity - 1;
    std::memcpy(out, text, kept);
    out[kept] = '\0';
}

// A record's text, read no further than the length it gives (with its NUL).
size_t RecordTextLength(const char* text, uint32_t length)
{
    return text && length ? strnlen(text, length - 1) : 0;
}

// Digits from *at up to end, at least one and at most `most`; -1 when none.
int32_t ReadNumber(const char*& at, const char* end, int most)
{
    int32_t value = 0;
    int digits = 0;
    while (at < end && *at >= '0' && *at <= '9' && digits < most) {
        value = value * 10 + (*at++ - '0');
        ++digits;
    }
    return digits ? value : -1;
}

bool IsLeapYear(int32_t year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

uint32_t DaysInMonth(int32_t year, uint32_t month)
{
    static const uint8_t DAYS[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : DAYS[month - 1];
}

// The quote's date, time and age of one record.
void TakeStamp(const RateRecord& record, int32_t today, Row& row)
{
    const size_t dateLength = RecordTextLength(record.date, record.dateLength);
    const size_t timeLength = RecordTextLength(record.time, record.timeLength);
    CopyText(row.date, sizeof row.date, record.date, dateLength);
    CopyText(row.time, sizeof row.time, record.time, timeLength);
    row.quoteDay = QuoteDay(record.date, dateLength);
    row.quoteMinute = QuoteMinute(record.time, timeLength);
    if (row.quoteDay == NO_DAY || today == NO_DAY || today - row.quoteDay <= OLD_AFTER_DAYS)
        return;
    char number[AMOUNT_FORMAT_CAPACITY];
    FormatReal(today - row.quoteDay, 0, number);  // " 4"
    const size_t length = std::strlen(number + 1);
    std::memcpy(row.age, number + 1, length);
    std::memcpy(row.age + length, " days old", sizeof " days old");
}

// "1 EUR = " rate " JPY", or "1 EUR = 1 EUR" for the base itself.
void ComposeRateText(const char* base, const char* code, const char* rate, Row& row)
{
    char* out = row.rateText;
    for (const char* piece : {"1 ", base, " = ", rate, " ", code}) {
        const size_t length = std::strlen(piece);
        std::memcpy(out, piece, length);
        out += length;
    }
    *out = '\0';
}

}  // namespace

int32_t DayNumber(int32_t year, uint32_t month, uint32_t day)
{
    // Days from civil: the year taken from March, so that the leap day ends it.
    year -= month <= 2;
    const int32_t era = (year >= 0 ? year : year - 399) / 400;
    const uint32_t yearOfEra = static_cast<uint32_t>(year - era * 400);
    const uint32_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const uint32_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + static_cast<int32_t>(dayOfEra) - 719468;
}

int32_t QuoteDay(const char* text, size_t length)
{
    const char* at = text;
    const char* end = text + length;
    const int32_t month = ReadNumber(at, end, 2);
    if (month < 1 || month > 12 || at == end || *at++ != '/')
        return NO_DAY;
    const int32_t day = ReadNumber(at, end, 2);
    if (at == end || *at++ != '/')
        return NO_DAY;
    const char* yearStart = at;
    const int32_t year = ReadNumber(at, end, 4);
    if (at != end || at - yearStart != 4 || year < 1 || day < 1 ||
        static_cast<uint32_t>(day) > DaysInMonth(year, static_cast<uint32_t>(month)))
        return NO_DAY;
    return DayNumber(year, static_cast<uint32_t>(month), static_cast<uint32_t>(day));
}

int32_t QuoteMinute(const char* text, size_t length)
{
    const char* at = text;
    const char* end = text + length;
    const int32_t hour = ReadNumber(at, end, 2);
    if (hour < 1 || hour > 12 || at == end || *at++ != ':')
        return -1;
    const char* minuteStart = at;
    const int32_t minute = ReadNumber(at, end, 2);
    if (at - minuteStart != 2 || minute > 59 || end - at != 2 || (at[0] != 'a' && at[0] != 'p') || at[1] != 'm')
        return -1;
    return (hour % 12 + (at[0] == 'p' ? 12 : 0)) * 60 + minute;
}

void ComposeRow(const RateTableRecord& table, CurrencyCode base, CurrencyCode code, int32_t today, Row& row)
{
    row.code = code;
    row.rate = 0;
    row.quoteDay = NO_DAY;
    row.quoteMinute = -1;
    CurrencyCodeToText(code, row.codeText);
    row.amount[0] = row.rateText[0] = row.date[0] = row.time[0] = row.age[0] = '\0';
    const int32_t index = FindCurrencyIndex(table, code);
    if (index < 0)
        return;
    const int32_t baseIndex = base ? FindCurrencyIndex(table, base) : -1;
    if (baseIndex < 0) {
        TakeStamp(table.records[index], today, row);
        return;
    }
    const ExchangeRate rate = ComputeExchangeRate(table, baseIndex, index);
    row.rate = rate.rate;
    char baseText[5];
    CurrencyCodeToText(base, baseText);
    if (rate.quotes == RateQuotes::SAME_CURRENCY) {
        ComposeRateText(baseText, row.codeText, "1", row);
        return;
    }
    // The quote the rate rests on: the row's own, or the base's when the row
    // is the dollar and the base's quote alone gives the rate.
    TakeStamp(table.records[rate.quotes == RateQuotes::ONE ? rate.quoteIndex : index], today, row);
    char rateDigits[AMOUNT_FORMAT_CAPACITY];
    if (rate.rate != 0 && FormatReal(rate.rate, 6, rateDigits))
        ComposeRateText(baseText, row.codeText, rateDigits, row);
    else
        row.rate = 0;
}

void ComposeAmount(const Followed& followed, Row& row)
{
    if (row.rate == 0) {
        std::memcpy(row.amount, NOT_AVAILABLE, sizeof NOT_AVAILABLE);
        return;
    }
    row.amount[0] = '\0';
    if (!followed.amountsHeld)
        return;
    // The main window's own foreign amount for its foreign currency, so the
    // two show the same whichever box was typed into.
    const double amount = row.code == followed.foreign && followed.pairRate == row.rate
        ? followed.foreignAmount
        : x87::StoredDouble(x87::ExtendedProduct(followed.baseAmount, row.rate));
    FormatReal(amount, followed.decimals, row.amount);
}

}  // namespace board
