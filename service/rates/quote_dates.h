// Quote dates and times: the "M/D/YYYY" and "h:mmam" texts the quotes carry,
// their ordering keys, seconds since 1970, and the UTC day numbers and
// "YYYY-MM-DD" texts of the rate history. Every date text is read here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kelvix::service {

// Quote date and time texts from calendar fields; empty on out-of-range input.
std::string FormatQuoteDate(int year, int month, int day);
std::string FormatQuoteTime(int hour, int minute);
// "YYYY-MM-DD" to "M/D/YYYY"; empty when the text is not such a date.
std::string QuoteDateFromIso(std::string_view iso);
// Seconds since 1970 (UTC) to date and time texts; nonzero on success.
int QuoteDateTimeFromUnix(long long seconds, std::string& date, std::string& time);
// "M/D/YYYY" as the number YYYYMMDD, which orders dates; 0 when not such a date.
long QuoteDateKey(std::string_view date);
// Date and time texts as YYYYMMDDHHMM, which orders quotes; 0 when either is bad.
long long QuoteMomentKey(std::string_view date, std::string_view time);
// Date and time texts (read as UTC) as seconds since 1970; -1 when either is bad.
long long QuoteUnixTime(std::string_view date, std::string_view time);
// The UTC date of seconds since 1970 as YYYYMMDD; 0 outside years 1970..9999.
long DateKeyFromUnix(long long seconds);
// The forms the command line accepts for --quote-date and --quote-time.
bool IsQuoteDate(std::string_view text);
bool IsQuoteTime(std::string_view text);

// Days are counted from 1970-01-01 (UTC).
// "M/D/YYYY" as a day number; -1 when it is not such a date.
std::int32_t DayOfQuoteDate(std::string_view date);
// "YYYY-MM-DD" as a day number; -1 when it is not such a date.
std::int32_t DayOfIso(std::string_view iso);
// Appends "YYYY-MM-DD".
void AppendIsoDay(std::int32_t day, std::string& out);
// Seconds since 1970 as "YYYY-MM-DDTHH:MM:SSZ"; empty for 0 or less and after
// year 9999.
std::string IsoMomentText(long long seconds);

}  // namespace kelvix::service
