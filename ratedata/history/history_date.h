// The dates of a rate history: "YYYY-MM-DD" texts and the day numbers the
// chart places them by (days since 1970-01-01 in the proleptic Gregorian
// calendar). Portable.
#ifndef KELVIX_HISTORY_DATE_H
#define KELVIX_HISTORY_DATE_H

#include <cstdint>

// "YYYY-MM-DD" and its NUL.
constexpr uint32_t DATE_TEXT_CAPACITY = 11;

// A day of the calendar: year 1000 to 9999, month 1 to 12, date 1 to 31.
struct CivilDate {
    int32_t year, month, date;
};

// The day of a civil date; 0 (nothing written) when it does not exist or
// its year is not 1000 to 9999.
uint32_t DayOfCivilDate(const CivilDate& civil, int32_t* day);

// The civil date of a day from 1000-01-01 to 9999-12-31; 0 (nothing written)
// outside that.
uint32_t CivilDateOfDay(int32_t day, CivilDate* civil);

// The day of the ten bytes at text, which must be exactly "YYYY-MM-DD" with a
// year from 1000 to 9999 and a day that exists in its month; 0 otherwise
// (nothing written).
uint32_t ReadDateText(const char* text, int32_t* day);

// The "YYYY-MM-DD" text of a day from 1000-01-01 to 9999-12-31; outside
// that, "0000-00-00".
void ComposeDateText(int32_t day, char (&text)[DATE_TEXT_CAPACITY]);

#endif
