// Day numbers from civil dates and back, by whole eras of 400 years (146,097
// days), so no table and no loop is needed; years are 1000 to 9999 here.
#include "ratedata/history/history_date.h"

namespace {

// Every conversion is bounded by these years, and within them each intermediate value below stays
// positive, so integer division truncates as flooring would.
constexpr int32_t FIRST_YEAR = 1000;
constexpr int32_t LAST_YEAR = 9999;
constexpr int32_t DAYS_PER_ERA = 146097;
constexpr int32_t EPOCH_SHIFT = 719468;  // 0000-03-01 to 1970-01-01

// Years counted from March, so the leap day ends the year.
int32_t DayOfCivil(int32_t year, int32_t month, int32_t day)
{
    // January and February count as months 11 and 12 of the previous year, so the year drops by
    // one for them; 2024-02-29 becomes day 365, the last, of March-based year 2023.
    year -= month <= 2;
    const int32_t era = year / 400;  // years are positive here
    const int32_t yearOfEra = year - era * 400;
    const int32_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int32_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // For 1970-01-01: year 1969, era 4, yearOfEra 369, dayOfYear 306, dayOfEra 135080, and 4 ×
    // 146097 + 135080 − 719468 = 0.
    return era * DAYS_PER_ERA + dayOfEra - EPOCH_SHIFT;
}

bool IsLeapYear(int32_t year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int32_t DaysInMonth(int32_t year, int32_t month)
{
    constexpr int8_t DAYS[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // DayOfCivilDate tests the month range before calling this, so month - 1 stays within the
    // table.
    return month == 2 && IsLeapYear(year) ? 29 : DAYS[month - 1];
}

// The value of count digits at text; -1 when one of them is no digit.
int32_t Digits(const char* text, int count)
{
    int32_t value = 0;
    for (int i = 0; i < count; ++i) {
        // A byte below '0' wraps to a large unsigned value, so one comparison refuses bytes on
        // both sides of the digits.
        const unsigned digit = static_cast<unsigned char>(text[i]) - '0';
        if (digit > 9)
            return -1;
        value = value * 10 + static_cast<int32_t>(digit);
    }
    return value;
}

void PutDigits(char* text, int32_t value, int count)
{
    for (int i = count - 1; i >= 0; --i, value /= 10)
        text[i] = static_cast<char>('0' + value % 10);
}

}  // namespace

uint32_t DayOfCivilDate(const CivilDate& civil, int32_t* day)
{
    if (civil.year < FIRST_YEAR || civil.year > LAST_YEAR || civil.month < 1 || civil.month > 12 || civil.date < 1 ||
        civil.date > DaysInMonth(civil.year, civil.month))
        return 0;
    *day = DayOfCivil(civil.year, civil.month, civil.date);
    return 1;
}

uint32_t CivilDateOfDay(int32_t day, CivilDate* civil)
{
    if (day < DayOfCivil(FIRST_YEAR, 1, 1) || day > DayOfCivil(LAST_YEAR, 12, 31))
        return 0;
    const int32_t shifted = day + EPOCH_SHIFT;
    const int32_t era = shifted / DAYS_PER_ERA;
    const int32_t dayOfEra = shifted - era * DAYS_PER_ERA;
    // The three divisions take out the leap days of the 4, 100 and 400 year cycles, so dividing by
    // 365 gives the year; the era's last day, 146096, gives (146096 − 100 + 4 − 1) / 365 = 399.
    const int32_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int32_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Inverts the month formula of DayOfCivil: dayOfYear 306 gives (1530 + 2) / 153 = 10, which is
    // January, and date 306 − 306 + 1 = 1.
    const int32_t monthFromMarch = (5 * dayOfYear + 2) / 153;
    const int32_t date = dayOfYear - (153 * monthFromMarch + 2) / 5 + 1;
    const int32_t month = monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9;
    *civil = CivilDate{yearOfEra + era * 400 + (month <= 2), month, date};
    return 1;
}

uint32_t ReadDateText(const char* text, int32_t* day)
{
    // All ten bytes are read before the separators are tested; a non-digit gives -1, which then
    // fails the range checks.
    const CivilDate civil = {Digits(text, 4), Digits(text + 5, 2), Digits(text + 8, 2)};
    return text[4] == '-' && text[7] == '-' && DayOfCivilDate(civil, day);
}

void ComposeDateText(int32_t day, char (&text)[DATE_TEXT_CAPACITY])
{
    constexpr char UNKNOWN[DATE_TEXT_CAPACITY] = "0000-00-00";
    CivilDate civil;
    if (!CivilDateOfDay(day, &civil)) {
        for (uint32_t i = 0; i < DATE_TEXT_CAPACITY; ++i)
            text[i] = UNKNOWN[i];
        return;
    }
    PutDigits(text, civil.year, 4);
    text[4] = '-';
    PutDigits(text + 5, civil.month, 2);
    text[7] = '-';
    PutDigits(text + 8, civil.date, 2);
    text[10] = '\0';
}
