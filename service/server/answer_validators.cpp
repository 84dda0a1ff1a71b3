// Entity tags, HTTP dates and conditional request checks for the answers.
#include "service/server/answer_validators.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace kelvix::service {
namespace {

// Three letters per entry, found at offset 3 times the index.
constexpr char MONTHS[] = "JanFebMarAprMayJunJulAugSepOctNovDec";
constexpr char DAYS[] = "SunMonTueWedThuFriSat";

// Reads exactly count digits at text[at]; -1 if any is not a digit.
int Digits(std::string_view text, std::size_t at, std::size_t count)
{
    // The bound is checked before any read, so text that is too short gives -1 and is never read
    // past its end.
    if (at + count > text.size())
        return -1;
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

int MonthIndex(std::string_view name)
{
    for (int m = 0; m < 12; ++m) {
        if (name == std::string_view(MONTHS + 3 * m, 3))
            return m;
    }
    return -1;
}

// "HH:MM:SS" at text[at] into the fields; false when malformed.
bool ReadClock(std::string_view text, std::size_t at, std::tm& fields)
{
    if (at + 8 > text.size() || text[at + 2] != ':' || text[at + 5] != ':')
        return false;
    fields.tm_hour = Digits(text, at, 2);
    fields.tm_min = Digits(text, at + 3, 2);
    fields.tm_sec = Digits(text, at + 6, 2);
    // A -1 from Digits fails these range tests; seconds may reach 60 for a leap second.
    return fields.tm_hour >= 0 && fields.tm_hour < 24 && fields.tm_min >= 0 && fields.tm_min < 60 &&
        fields.tm_sec >= 0 && fields.tm_sec < 61;
}

// The day of week is not checked against the date: only the date counts.
int FinishDate(std::tm& fields, int year, int month, int day, std::time_t& when)
{
    // A month or day that failed to parse arrives as -1 and fails here, as does a year of -1.
    if (year < 1970 || month < 0 || day < 1 || day > 31)
        return 0;
    fields.tm_year = year - 1900;
    fields.tm_mon = month;
    fields.tm_mday = day;
    // timegm reads the fields as UTC, whatever the local time zone; -1 means it failed.
    when = timegm(&fields);
    return when != std::time_t(-1);
}

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

}  // namespace

std::uint64_t HashBytes(std::string_view bytes, std::uint64_t seed)
{
    std::uint64_t hash = seed;
    // An FNV-1a step: XOR in the byte, then multiply by the 64-bit FNV prime, starting from seed.
    for (unsigned char c : bytes)
        hash = (hash ^ c) * 1099511628211ull;
    return hash;
}

std::uint64_t RateSetTag(const RateSet& set)
{
    std::uint64_t tag = HashBytes("kelvix-rate-set");
    for (const CurrencyQuote& q : set.quotes) {
        char rate[32];
        // %.17g prints enough digits that two different doubles print differently, so any change
        // to a rate changes the tag.
        int n = std::snprintf(rate, sizeof rate, "%.17g", q.rate);
        // A NUL after each field keeps ("AB","C") and ("A","BC") apart.
        for (std::string_view field : {std::string_view(q.code), std::string_view(q.name), std::string_view(rate, n),
                                       std::string_view(q.date), std::string_view(q.time)}) {
            tag = HashBytes(field, tag);
            tag = HashBytes(std::string_view("\0", 1), tag);
        }
    }
    return tag;
}

std::uint64_t HashWords(std::string_view bytes, std::uint64_t seed)
{
    constexpr std::uint64_t K1 = 0x9E3779B97F4A7C15ull, K2 = 0xBF58476D1CE4E5B9ull, K3 = 0x94D049BB133111EBull;
    auto mix = [](std::uint64_t h) {  // a finaliser whose every output bit depends on every input bit
        h = (h ^ (h >> 30)) * K2;
        h = (h ^ (h >> 27)) * K3;
        return h ^ (h >> 31);
    };
    // Folding the length in first makes texts that differ only by trailing zero bytes hash
    // differently.
    std::uint64_t hash = seed ^ (bytes.size() * K1);
    std::size_t at = 0;
    for (; at + 8 <= bytes.size(); at += 8) {
        std::uint64_t word = 0;
        for (int i = 7; i >= 0; --i)
            word = word << 8 | static_cast<unsigned char>(bytes[at + std::size_t(i)]);
        hash = (hash ^ word) * K2;
        hash ^= hash >> 29;
    }
    std::uint64_t rest = 0;
    // Packs the last 0 to 7 bytes with the final byte highest; it is 0 when the length is a
    // multiple of 8.
    for (std::size_t i = bytes.size(); i > at; --i)
        rest = rest << 8 | static_cast<unsigned char>(bytes[i - 1]);
    return mix(hash ^ (rest * K1) ^ K3);
}

std::string AnswerTag(std::uint64_t setTag, std::string_view body)
{
    // Sixteen hex digits, two quotes and the terminating NUL fill exactly 19 chars.
    char tag[19];
    // Seeding with setTag makes equal bodies from different rate sets carry different tags.
    std::snprintf(tag, sizeof tag, "\"%016llx\"", static_cast<unsigned long long>(HashWords(body, setTag)));
    return tag;
}

std::string FormatHttpDate(std::time_t when)
{
    std::tm fields{};
    gmtime_r(&when, &fields);
    char text[40];
    // The % 7 and % 12 keep both table offsets inside their strings.
    std::snprintf(text, sizeof text, "%.3s, %02d %.3s %04d %02d:%02d:%02d GMT", DAYS + 3 * (fields.tm_wday % 7),
                  fields.tm_mday, MONTHS + 3 * (fields.tm_mon % 12), fields.tm_year + 1900, fields.tm_hour,
                  fields.tm_min, fields.tm_sec);
    return text;
}

int ParseHttpDate(std::string_view text, std::time_t& when)
{
    std::tm fields{};
    // IMF-fixdate: "Sun, 06 Nov 1994 08:49:37 GMT"
    if (text.size() == 29 && text[3] == ',' && text[4] == ' ' && text[7] == ' ' && text[11] == ' ' && text[16] == ' ' &&
        text.substr(25) == " GMT" && ReadClock(text, 17, fields))
        return FinishDate(fields, Digits(text, 12, 4), MonthIndex(text.substr(8, 3)), Digits(text, 5, 2), when);
    // asctime: "Sun Nov  6 08:49:37 1994"
    if (text.size() == 24 && text[3] == ' ' && text[7] == ' ' && text[10] == ' ' && text[19] == ' ' &&
        ReadClock(text, 11, fields)) {
        // asctime pads a one-digit day with a space, so "Nov  6" reads day 6 from the single digit
        // at offset 9.
        int day = text[8] == ' ' ? Digits(text, 9, 1) : Digits(text, 8, 2);
        return FinishDate(fields, Digits(text, 20, 4), MonthIndex(text.substr(4, 3)), day, when);
    }
    // RFC 850: "Sunday, 06-Nov-94 08:49:37 GMT"; a two-digit year below 70 is 20xx.
    std::size_t comma = text.find(", ");
    // Weekday names run from six to nine letters, "Monday" to "Wednesday", and what follows ", "
    // is always 22 chars, as in "06-Nov-94 08:49:37 GMT".
    if (comma != std::string_view::npos && comma >= 6 && comma <= 9 && text.size() == comma + 24) {
        std::string_view rest = text.substr(comma + 2);
        if (rest[2] == '-' && rest[6] == '-' && rest[9] == ' ' && rest.substr(18) == " GMT" &&
            ReadClock(rest, 10, fields)) {
            int year = Digits(rest, 7, 2);
            if (year < 0)
                return 0;
            // A year of "94" gives 1994 and "05" gives 2005.
            return FinishDate(fields, year + (year < 70 ? 2000 : 1900), MonthIndex(rest.substr(3, 3)),
                              Digits(rest, 0, 2), when);
        }
    }
    return 0;
}

bool NoneMatchHits(std::string_view list, std::string_view etag)
{
    list = Trim(list);
    if (list == "*")
        return true;
    // The comparison is weak: W/ is stripped from both sides, so W/"x" in the list matches the tag
    // "x".
    std::string_view current = etag;
    if (current.substr(0, 2) == "W/")
        current.remove_prefix(2);
    while (!list.empty()) {
        list = Trim(list);
        if (!list.empty() && list.front() == ',') {  // empty list elements are allowed
            list.remove_prefix(1);
            continue;
        }
        if (list.substr(0, 2) == "W/")
            list.remove_prefix(2);
        if (list.empty() || list.front() != '"')
            return false;
        // The first closing quote ends the tag; the comparison includes both quotes.
        std::size_t close = list.find('"', 1);
        if (close == std::string_view::npos)
            return false;
        if (list.substr(0, close + 1) == current)
            return true;
        list.remove_prefix(close + 1);
        list = Trim(list);
        // Only a comma or the end may follow a tag; anything else makes the whole header miss.
        if (!list.empty() && list.front() != ',')
            return false;
    }
    return false;
}

bool AnswerNotModified(std::string_view ifNoneMatch, std::string_view ifModifiedSince, std::string_view etag,
                       std::time_t lastModified, std::time_t earlierModified)
{
    // When If-None-Match is present, If-Modified-Since is not consulted at all.
    if (!ifNoneMatch.empty())
        return NoneMatchHits(ifNoneMatch, etag);
    std::time_t since = 0;
    // Not modified only when lastModified is at or before the client's date and earlierModified is
    // strictly before it; an empty or unreadable date never counts as not modified.
    return !ifModifiedSince.empty() && ParseHttpDate(Trim(ifModifiedSince), since) && lastModified <= since &&
        earlierModified < since;
}

long AnswerMaxAge(std::time_t now, std::time_t nextChange)
{
    // A nextChange of zero or below means no change is expected, and the answer gets
    // OFFLINE_MAX_AGE.
    if (nextChange <= 0)
        return OFFLINE_MAX_AGE;
    // The seconds until the next change, kept within the bounds, so a change already past still
    // gets MIN_MAX_AGE.
    return long(std::clamp<std::time_t>(nextChange - now, MIN_MAX_AGE, MAX_MAX_AGE));
}

}  // namespace kelvix::service
