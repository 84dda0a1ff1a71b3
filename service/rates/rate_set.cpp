// Checks, name clean-up, date texts and the merge of rate sets.
#include "service/rates/rate_set.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace kelvix::service {
namespace {

// ASCII letters for U+0100..U+017F; '?' marks the two-letter ligatures.
constexpr std::string_view LATIN_EXTENDED_A = "AaAaAaCcCcCcCcDd"
                                              "DdEeEeEeEeEeGgGg"
                                              "GgGgHhHhIiIiIiIi"
                                              "Ii??JjKkkLlLlLlL"
                                              "lLlNnNnNnnNnOoOo"
                                              "Oo??RrRrRrSsSsSs"
                                              "SsTtTtTtUuUuUuUu"
                                              "UuUuWwYyYZzZzZzs";

// ASCII text for U+00A0..U+00FF.
std::string_view Latin1Letters(unsigned cp)
{
    static constexpr std::string_view table[96] = {
        " ", "",  "",  "",  "",  "",  "",   "",  "",  "",  "",  "",  "",  "-", "",   "",    // A0
        "",  "",  "",  "",  "'", "",  "",   "",  "",  "",  "",  "",  "",  "",  "",   "",    // B0
        "A", "A", "A", "A", "A", "A", "AE", "C", "E", "E", "E", "E", "I", "I", "I",  "I",   // C0
        "D", "N", "O", "O", "O", "O", "O",  "x", "O", "U", "U", "U", "U", "Y", "Th", "ss",  // D0
        "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i",  "i",   // E0
        "d", "n", "o", "o", "o", "o", "o",  "",  "o", "u", "u", "u", "u", "y", "th", "y"};  // F0
    return table[cp - 0xA0];
}

void AppendCodePoint(std::string& out, unsigned cp)
{
    if (cp < 0x80) {
        if (cp == '&')
            out += " and ";
        else if (cp == '<' || cp == '>' || cp == '"')
            return;
        else if (cp < 0x20 || cp == 0x7F)
            out += ' ';
        else
            out += static_cast<char>(cp);
    } else if (cp >= 0xA0 && cp <= 0xFF) {
        out += Latin1Letters(cp);
    } else if (cp >= 0x100 && cp <= 0x17F) {
        char c = LATIN_EXTENDED_A[cp - 0x100];
        if (c != '?')
            out += c;
        else
            out += (cp == 0x132) ? "IJ" : (cp == 0x133) ? "ij" : (cp == 0x152) ? "OE" : "oe";
    } else if (cp == 0x2BB || cp == 0x2BC || cp == 0x2018 || cp == 0x2019) {
        out += '\'';
    } else if (cp == 0x2013 || cp == 0x2014) {
        out += '-';
    }
    // Anything else has no plain-ASCII form and is dropped.
}

// Decodes one UTF-8 sequence at text[i]; returns its length (1 for a stray byte,
// reported as cp 0xFFFFFFFF so that it is dropped).
std::size_t DecodeUtf8(std::string_view text, std::size_t i, unsigned& cp)
{
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned b0 = byte(i);
    std::size_t len = b0 < 0x80 ? 1 : (b0 >> 5) == 6 ? 2 : (b0 >> 4) == 14 ? 3 : (b0 >> 3) == 30 ? 4 : 0;
    cp = 0xFFFFFFFF;
    if (len == 0 || i + len > text.size())
        return 1;
    unsigned value = len == 1 ? b0 : (b0 & (0x7F >> len));
    for (std::size_t k = 1; k < len; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return 1;
        value = (value << 6) | (byte(i + k) & 0x3F);
    }
    cp = value;
    return len;
}

bool IsAllDigits(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

bool IsCurrencyCode(std::string_view text)
{
    return text.size() == 3 && std::all_of(text.begin(), text.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

std::string SanitiseName(std::string_view text)
{
    std::string ascii;
    for (std::size_t i = 0; i < text.size();) {
        unsigned cp;
        i += DecodeUtf8(text, i, cp);
        AppendCodePoint(ascii, cp);
    }
    std::string out;
    for (char c : ascii) {
        if (c == ' ' && (out.empty() || out.back() == ' '))
            continue;
        if (out.size() == MAX_NAME_LENGTH)
            break;
        out += c;
    }
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

std::string FormatQuoteDate(int year, int month, int day)
{
    if (year < 1000 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31)
        return {};
    char text[16];
    std::snprintf(text, sizeof text, "%d/%d/%d", month, day, year);
    return text;
}

std::string FormatQuoteTime(int hour, int minute)
{
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59)
        return {};
    int shown = hour % 12 == 0 ? 12 : hour % 12;
    char text[16];
    std::snprintf(text, sizeof text, "%d:%02d%s", shown, minute, hour < 12 ? "am" : "pm");
    return text;
}

std::string QuoteDateFromIso(std::string_view iso)
{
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
    sys_days day = floor<days>(moment);
    year_month_day ymd{day};
    hh_mm_ss clock{moment - day};
    date = FormatQuoteDate(int(ymd.year()), int(unsigned(ymd.month())), int(unsigned(ymd.day())));
    time = FormatQuoteTime(int(clock.hours().count()), int(clock.minutes().count()));
    return !date.empty() && !time.empty();
}

// Reads a number of minDigits to maxDigits digits from the front of text (a
// leading zero only when allowed) and the separator after it, if any. These
// readers take no allocation: every merge reads each quote's date and time.
static bool ReadNumber(std::string_view& text, std::size_t minDigits, std::size_t maxDigits, bool leadingZero,
                       char separator, int& value)
{
    std::size_t n = 0;
    value = 0;
    while (n < text.size() && n < maxDigits && text[n] >= '0' && text[n] <= '9')
        value = value * 10 + (text[n++] - '0');
    if (n < minDigits || (!leadingZero && text[0] == '0'))
        return false;
    text.remove_prefix(n);
    if (separator == 0)
        return true;
    if (text.empty() || text[0] != separator)
        return false;
    text.remove_prefix(1);
    return true;
}

bool IsQuoteDate(std::string_view text)
{
    return QuoteDateKey(text) != 0;
}

// Minutes since midnight of an "h:mmam" text; -1 when it is not one.
static int MinuteOfDay(std::string_view time)
{
    int hour, minute;
    if (!ReadNumber(time, 1, 2, false, ':', hour) || !ReadNumber(time, 2, 2, true, 0, minute))
        return -1;
    if (hour < 1 || hour > 12 || minute > 59 || (time != "am" && time != "pm"))
        return -1;
    return (hour % 12 + (time == "pm" ? 12 : 0)) * 60 + minute;
}

bool IsQuoteTime(std::string_view text)
{
    return MinuteOfDay(text) >= 0;
}

// A name that SanitiseName would return unchanged: printable ASCII without
// markup characters, single inner spaces, at most MAX_NAME_LENGTH bytes.
static bool IsPlainName(std::string_view name)
{
    if (name.size() > MAX_NAME_LENGTH || (!name.empty() && (name.front() == ' ' || name.back() == ' ')))
        return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        char c = name[i];
        if (c < 0x20 || c > 0x7E || c == '<' || c == '>' || c == '"' || c == '&' || (c == ' ' && name[i + 1] == ' '))
            return false;
    }
    return true;
}

int NormaliseRateSet(RateSet& set)
{
    if (set.quotes.empty() || set.quotes.size() > MAX_CURRENCIES)
        return 0;
    std::sort(set.quotes.begin(), set.quotes.end(),
              [](const CurrencyQuote& a, const CurrencyQuote& b) { return a.code < b.code; });
    for (std::size_t i = 0; i < set.quotes.size(); ++i) {
        CurrencyQuote& q = set.quotes[i];
        if (!IsCurrencyCode(q.code) || (i > 0 && set.quotes[i - 1].code == q.code))
            return 0;
        if (!(q.rate >= MIN_RATE && q.rate <= MAX_RATE) || !IsQuoteDate(q.date) || !IsQuoteTime(q.time))
            return 0;
        if (!IsPlainName(q.name))
            q.name = SanitiseName(q.name);
        if (q.name.empty())
            q.name = q.code;
    }
    const CurrencyQuote* usd = FindQuote(set, "USD");
    return usd != nullptr && usd->rate == 1.0;
}

const CurrencyQuote* FindQuote(const RateSet& set, std::string_view code)
{
    auto it = std::lower_bound(set.quotes.begin(), set.quotes.end(), code,
                               [](const CurrencyQuote& q, std::string_view c) { return q.code < c; });
    return (it != set.quotes.end() && it->code == code) ? &*it : nullptr;
}

long QuoteDateKey(std::string_view date)
{
    int month, day, year;
    if (!ReadNumber(date, 1, 2, false, '/', month) || !ReadNumber(date, 1, 2, false, '/', day) ||
        !ReadNumber(date, 4, 4, false, 0, year) || !date.empty())
        return 0;
    if (!std::chrono::year_month_day{std::chrono::year(year), std::chrono::month(month), std::chrono::day(day)}.ok())
        return 0;
    return long(year) * 10000 + month * 100 + day;
}

long long QuoteMomentKey(std::string_view date, std::string_view time)
{
    long day = QuoteDateKey(date);
    int minute = MinuteOfDay(time);
    return day == 0 || minute < 0 ? 0 : day * 10000LL + minute / 60 * 100 + minute % 60;
}

long long QuoteUnixTime(std::string_view date, std::string_view time)
{
    long day = QuoteDateKey(date);
    int minute = MinuteOfDay(time);
    if (day == 0 || minute < 0)
        return -1;
    using namespace std::chrono;
    sys_days d{year_month_day{year(int(day / 10000)), month(unsigned(day / 100 % 100)),
                              std::chrono::day(unsigned(day % 100))}};
    return d.time_since_epoch().count() * 86400LL + minute * 60LL;
}

long DateKeyFromUnix(long long seconds)
{
    std::string date, time;
    return QuoteDateTimeFromUnix(seconds, date, time) ? QuoteDateKey(date) : 0;
}

RateSet MergeRateSets(const RateSet& previous, const RateSet& update)
{
    // Both sets are sorted by code: one pass over the two.
    RateSet merged;
    merged.quotes.reserve(previous.quotes.size() + update.quotes.size());
    auto old = previous.quotes.begin(), oldEnd = previous.quotes.end();
    auto now = update.quotes.begin(), nowEnd = update.quotes.end();
    while (old != oldEnd || now != nowEnd) {
        if (now == nowEnd || (old != oldEnd && old->code < now->code)) {
            merged.quotes.push_back(*old++);
        } else if (old == oldEnd || now->code < old->code) {
            merged.quotes.push_back(*now++);
        } else if (QuoteMomentKey(old->date, old->time) > QuoteMomentKey(now->date, now->time)) {
            merged.quotes.push_back(*old++);  // never replace a quote with an older one
            ++now;
        } else {
            merged.quotes.push_back(*now++);
            merged.quotes.back().name = old++->name;  // names already served stay as they were
        }
    }
    return merged;
}

bool SameRateSets(const RateSet& a, const RateSet& b)
{
    auto same = [](const CurrencyQuote& x, const CurrencyQuote& y) {
        return x.code == y.code && x.name == y.name && x.rate == y.rate && x.date == y.date && x.time == y.time &&
            x.provider == y.provider;
    };
    return std::equal(a.quotes.begin(), a.quotes.end(), b.quotes.begin(), b.quotes.end(), same);
}

}  // namespace kelvix::service
