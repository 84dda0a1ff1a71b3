// Quote dates and times: reading and writing the quotes' date and time texts,
// their keys and seconds, and the history's day numbers and ISO days.
#include "service/rates/quote_dates.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace kelvix::service {
namespace {

bool IsAllDigits(std::string_view text)
{
    // An empty text counts as not all digits.
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Days since 1970 of a calendar date; -1 when it is not one (or not in years 1970..9999).
std::int32_t DayOfDate(int year, int month, int day)
{
    using namespace std::chrono;
    // ok() refuses dates that do not exist, such as February 29 of 2023; years outside 1970..9999
    // are refused as well.
    year_month_day date{std::chrono::year(year), std::chrono::month(unsigned(month)), std::chrono::day(unsigned(day))};
    if (!date.ok() || year < 1970 || year > 9999)
        return -1;
    // The sys_days count is the number of days since 1970-01-01, so 1970-01-02 gives 1.
    return std::int32_t(sys_days(date).time_since_epoch().count());
}

// Returns -1 on any non-digit. An empty text would give 0, but DayOfIso passes only fixed-width
// pieces.
int Digits(std::string_view text)
{
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

// Reads a number of minDigits to maxDigits digits from the front of text (a
// leading zero only when allowed) and the separator after it, if any. These
// readers take no allocation: every merge reads each quote's date and time.
bool ReadNumber(std::string_view& text, std::size_t minDigits, std::size_t maxDigits, bool leadingZero, char separator,
                int& value)
{
    std::size_t n = 0;
    value = 0;
    // At most maxDigits digits are consumed; a longer run leaves its extra digits in text.
    while (n < text.size() && n < maxDigits && text[n] >= '0' && text[n] <= '9')
        value = value * 10 + (text[n++] - '0');
    // n is checked before text[0] is read, so the front byte is read only after at least one digit
    // was seen. Without leadingZero, "07" is refused, and so is "0".
    if (n < minDigits || (!leadingZero && text[0] == '0'))
        return false;
    text.remove_prefix(n);
    if (separator == 0)
        return true;
    // A nonzero separator must come right after the digits.
    if (text.empty() || text[0] != separator)
        return false;
    text.remove_prefix(1);
    return true;
}

// Minutes since midnight of an "h:mmam" text; -1 when it is not one.
int MinuteOfDay(std::string_view time)
{
    int hour, minute;
    // The hour has one or two digits with no leading zero and is followed by ':'. The minute has
    // exactly two digits. What remains must be exactly "am" or "pm".
    if (!ReadNumber(time, 1, 2, false, ':', hour) || !ReadNumber(time, 2, 2, true, 0, minute))
        return -1;
    if (hour < 1 || hour > 12 || minute > 59 || (time != "am" && time != "pm"))
        return -1;
    // hour % 12 turns 12am into 0. For example, "12:05am" gives 5 and "1:30pm" gives (1+12)*60+30
    // = 810.
    return (hour % 12 + (time == "pm" ? 12 : 0)) * 60 + minute;
}

}  // namespace

std::string FormatQuoteDate(int year, int month, int day)
{
    // Only field ranges are checked here; QuoteDateFromIso checks the calendar before calling.
    if (year < 1000 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31)
        return {};
    char text[16];
    // Month/day/year without leading zeros: 2024, 7, 4 gives "7/4/2024".
    std::snprintf(text, sizeof text, "%d/%d/%d", month, day, year);
    return text;
}

std::string FormatQuoteTime(int hour, int minute)
{
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59)
        return {};
    // Hours 0 and 12 show as 12, so 0:05 gives "12:05am" and 13:30 gives "1:30pm".
    int shown = hour % 12 == 0 ? 12 : hour % 12;
    char text[16];
    std::snprintf(text, sizeof text, "%d:%02d%s", shown, minute, hour < 12 ? "am" : "pm");
    return text;
}

std::string QuoteDateFromIso(std::string_view iso)
{
    // The shape is checked first, so the std::stoi calls below only ever see digits.
    if (iso.size() != 10 || iso[4] != '-' || iso[7] != '-' || !IsAllDigits(iso.substr(0, 4)) ||
        !IsAllDigits(iso.substr(5, 2)) || !IsAllDigits(iso.substr(8, 2)))
        return {};
    auto number = [&](std::size_t at, std::size_t n) { return std::stoi(std::string(iso.substr(at, n))); };
    std::chrono::year_month_day ymd{std::chrono::year(number(0, 4)), std::chrono::month(number(5, 2)),
                                    std::chrono::day(number(8, 2))};
    if (!ymd.ok())
        return {};
    return FormatQuoteDate(number(0, 4), number(5, 2), number(8, 2));
}

int QuoteDateTimeFromUnix(long long seconds, std::string& date, std::string& time)
{
    // Years 1970..9999 only: the date text has four year digits.
    if (seconds < 0 || seconds > 253402300799LL)
        return 0;
    using namespace std::chrono;
    sys_seconds moment{std::chrono::seconds(seconds)};
    // floor<days> splits the moment into a day and a time of day. For example, 90061 seconds is
    // 1970-01-02 at 1:01:01, which gives "1/2/1970" and "1:01am".
    sys_days day = floor<days>(moment);
    year_month_day ymd{day};
    hh_mm_ss clock{moment - day};
    date = FormatQuoteDate(int(ymd.year()), int(unsigned(ymd.month())), int(unsigned(ymd.day())));
    time = FormatQuoteTime(int(clock.hours().count()), int(clock.minutes().count()));
    return !date.empty() && !time.empty();
}

bool IsQuoteDate(std::string_view text)
{
    // A key of 0 means the text is not a valid date.
    return QuoteDateKey(text) != 0;
}

bool IsQuoteTime(std::string_view text)
{
    return MinuteOfDay(text) >= 0;
}

long QuoteDateKey(std::string_view date)
{
    int month, day, year;
    if (!ReadNumber(date, 1, 2, false, '/', month) || !ReadNumber(date, 1, 2, false, '/', day) ||
        !ReadNumber(date, 4, 4, false, 0, year) || !date.empty())
        return 0;
    if (!std::chrono::year_month_day{std::chrono::year(year), std::chrono::month(month), std::chrono::day(day)}.ok())
        return 0;
    // The key is YYYYMMDD, for example "7/4/2024" gives 20240704, so numeric order is date order.
    return long(year) * 10000 + month * 100 + day;
}

long long QuoteMomentKey(std::string_view date, std::string_view time)
{
    long day = QuoteDateKey(date);
    int minute = MinuteOfDay(time);
    // The key is YYYYMMDDHHMM in 24-hour time, for example "7/4/2024" at "1:30pm" gives
    // 202407041330; 0 when either part is invalid.
    return day == 0 || minute < 0 ? 0 : day * 10000LL + minute / 60 * 100 + minute % 60;
}

long long QuoteUnixTime(std::string_view date, std::string_view time)
{
    long day = QuoteDateKey(date);
    int minute = MinuteOfDay(time);
    if (day == 0 || minute < 0)
        return -1;
    using namespace std::chrono;
    // The date is rebuilt from the key's digits, and the date and time are counted as UTC.
    sys_days d{year_month_day{year(int(day / 10000)), month(unsigned(day / 100 % 100)),
                              std::chrono::day(unsigned(day % 100))}};
    return d.time_since_epoch().count() * 86400LL + minute * 60LL;
}

long DateKeyFromUnix(long long seconds)
{
    std::string date, time;
    // The seconds go through the date text to its key; outside the accepted range the result is 0.
    return QuoteDateTimeFromUnix(seconds, date, time) ? QuoteDateKey(date) : 0;
}

std::int32_t DayOfQuoteDate(std::string_view date)
{
    long key = QuoteDateKey(date);
    // The key's digits are split back into year, month and day; DayOfDate then applies its
    // 1970..9999 year range.
    return key == 0 ? -1 : DayOfDate(int(key / 10000), int(key / 100 % 100), int(key % 100));
}

std::int32_t DayOfIso(std::string_view iso)
{
    if (iso.size() != 10 || iso[4] != '-' || iso[7] != '-')
        return -1;
    // Each field must be all digits; DayOfDate checks the calendar and the year range.
    int year = Digits(iso.substr(0, 4)), month = Digits(iso.substr(5, 2)), day = Digits(iso.substr(8, 2));
    return year < 0 || month < 0 || day < 0 ? -1 : DayOfDate(year, month, day);
}

void AppendIsoDay(std::int32_t day, std::string& out)
{
    using namespace std::chrono;
    // The year is written as exactly four digits and the month and day as two each, which needs a
    // year from 0 to 9999. Day 0 gives "1970-01-01".
    year_month_day date{sys_days(days(day))};
    int y = int(date.year());
    unsigned m = unsigned(date.month()), d = unsigned(date.day());
    char text[10] = {char('0' + y / 1000 % 10),
                     char('0' + y / 100 % 10),
                     char('0' + y / 10 % 10),
                     char('0' + y % 10),
                     '-',
                     char('0' + m / 10),
                     char('0' + m % 10),
                     '-',
                     char('0' + d / 10),
                     char('0' + d % 10)};
    out.append(text, sizeof text);
}

std::string IsoMomentText(long long seconds)
{
    // Zero, negative, and values past the four-digit years all give an empty text.
    if (seconds <= 0 || seconds > 253402300799LL)
        return {};
    using namespace std::chrono;
    sys_seconds moment{std::chrono::seconds(seconds)};
    sys_days day = floor<days>(moment);
    hh_mm_ss clock{moment - day};
    std::string text;
    AppendIsoDay(std::int32_t(day.time_since_epoch().count()), text);
    char rest[32];
    // For example, 90061 seconds gives "1970-01-02T01:01:01Z".
    std::snprintf(rest, sizeof rest, "T%02d:%02d:%02dZ", int(clock.hours().count()), int(clock.minutes().count()),
                  int(clock.seconds().count()));
    return text + rest;
}

}  // namespace kelvix::service
