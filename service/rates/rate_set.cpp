// Checks, name clean-up and the merge of rate sets.
#include "service/rates/rate_set.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "service/rates/quote_dates.h"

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
    // Indexed by cp - 0xA0, so a caller must keep cp within 0xA0..0xFF; an empty entry drops that
    // character, and some entries give two letters.
    static constexpr std::string_view table[96] = {
        " ", "",  "",  "",  "",  "",  "",   "",  "",  "",  "",  "",  "",  "-", "",   "",    // A0
        "",  "",  "",  "",  "'", "",  "",   "",  "",  "",  "",  "",  "",  "",  "",   "",    // B0
        "A", "A", "A", "A", "A", "A", "AE", "C", "E", "E", "E", "E", "I", "I", "I",  "I",   // C0
        "D", "N", "O", "O", "O", "O", "O",  "x", "O", "U", "U", "U", "U", "Y", "Th", "ss",  // D0
        "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i",  "i",   // E0
        "d", "n", "o", "o", "o", "o", "o",  "",  "o", "u", "u", "u", "u", "y", "th", "y"};  // F0
    return table[cp - 0xA0];
}

// The ranges are tested in turn and never overlap, so a code point takes at most one branch; the
// 0xFFFFFFFF that DecodeUtf8 reports for a stray byte takes none and is dropped.
void AppendCodePoint(std::string& out, unsigned cp)
{
    if (cp < 0x80) {
        // '&' is padded with spaces, "A&B" giving "A and B"; any doubled spaces this makes are
        // collapsed later by SanitiseName.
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
        // A '?' entry expands to two letters; any '?' position other than the first three named
        // falls to "oe".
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
    // The lead byte gives the length: 0xxxxxxx is 1, 110xxxxx 2, 1110xxxx 3, 11110xxx 4; a
    // continuation byte or one from 0xF8 gives 0 and is reported as a stray byte.
    std::size_t len = b0 < 0x80 ? 1 : (b0 >> 5) == 6 ? 2 : (b0 >> 4) == 14 ? 3 : (b0 >> 3) == 30 ? 4 : 0;
    cp = 0xFFFFFFFF;
    if (len == 0 || i + len > text.size())
        return 1;
    // 0x7F >> len keeps the lead byte's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for
    // four. E.g. C3 A9: 0xC3 & 0x1F is 0x03, then (0x03 << 6) | 0x29 gives 0xE9.
    unsigned value = len == 1 ? b0 : (b0 & (0x7F >> len));
    for (std::size_t k = 1; k < len; ++k) {
        // A byte that is not 10xxxxxx ends the sequence; only the lead byte is consumed, so that
        // byte is decoded as a fresh start next.
        if ((byte(i + k) & 0xC0) != 0x80)
            return 1;
        value = (value << 6) | (byte(i + k) & 0x3F);
    }
    cp = value;
    return len;
}

}  // namespace

bool IsCurrencyCode(std::string_view text)
{
    return text.size() == 3 && std::all_of(text.begin(), text.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

// Linear search: "ecb" is 0, "erapi" 2, and an empty or unlisted provider gets
// std::size(PROVIDER_ORDER), 3, so all such sources tie behind the listed ones.
std::size_t ProviderRank(std::string_view provider)
{
    std::size_t rank = 0;
    while (rank < std::size(PROVIDER_ORDER) && PROVIDER_ORDER[rank] != provider)
        ++rank;
    return rank;
}

std::string SanitiseName(std::string_view text)
{
    std::string ascii;
    // First pass: each code point becomes zero or more ASCII bytes; DecodeUtf8 advances by at
    // least 1, so the loop always ends.
    for (std::size_t i = 0; i < text.size();) {
        unsigned cp;
        i += DecodeUtf8(text, i, cp);
        AppendCodePoint(ascii, cp);
    }
    std::string out;
    // Second pass: leading and repeated spaces are skipped, "  A  and  B" becoming "A and B";
    // bytes past MAX_NAME_LENGTH are cut, even inside a two-letter expansion.
    for (char c : ascii) {
        if (c == ' ' && (out.empty() || out.back() == ' '))
            continue;
        if (out.size() == MAX_NAME_LENGTH)
            break;
        out += c;
    }
    // The cut can leave a space at the end, removed here, so the result may be shorter than
    // MAX_NAME_LENGTH.
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

// A name that SanitiseName would return unchanged: printable ASCII without
// markup characters, single inner spaces, at most MAX_NAME_LENGTH bytes.
static bool IsPlainName(std::string_view name)
{
    // Refusing a trailing space here is what keeps name[i + 1] below in range whenever c is a
    // space.
    if (name.size() > MAX_NAME_LENGTH || (!name.empty() && (name.front() == ' ' || name.back() == ' ')))
        return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        char c = name[i];
        // Bytes from 0x80 fail one of the two range tests whether char is signed or not, so any
        // non-ASCII name goes to SanitiseName.
        if (c < 0x20 || c > 0x7E || c == '<' || c == '>' || c == '"' || c == '&' || (c == ' ' && name[i + 1] == ' '))
            return false;
    }
    return true;
}

int NormaliseRateSet(RateSet& set)
{
    if (set.quotes.empty() || set.quotes.size() > MAX_CURRENCIES)
        return 0;
    // Sorting first puts duplicate codes side by side, caught by comparing with the previous code,
    // and lets FindQuote's binary search work below.
    std::sort(set.quotes.begin(), set.quotes.end(),
              [](const CurrencyQuote& a, const CurrencyQuote& b) { return a.code < b.code; });
    for (std::size_t i = 0; i < set.quotes.size(); ++i) {
        CurrencyQuote& q = set.quotes[i];
        if (!IsCurrencyCode(q.code) || (i > 0 && set.quotes[i - 1].code == q.code))
            return 0;
        // Written as !(in range) so a NaN rate, which fails every comparison, is refused too. On
        // any failure the set stays sorted with earlier names already rewritten.
        if (!(q.rate >= MIN_RATE && q.rate <= MAX_RATE) || !IsQuoteDate(q.date) || !IsQuoteTime(q.time))
            return 0;
        if (!IsPlainName(q.name))
            q.name = SanitiseName(q.name);
        if (q.name.empty())
            q.name = q.code;
    }
    // The dollar is the base: its quote must be exactly 1.0, not merely close.
    const CurrencyQuote* usd = FindQuote(set, "USD");
    return usd != nullptr && usd->rate == 1.0;
}

const CurrencyQuote* FindQuote(const RateSet& set, std::string_view code)
{
    auto it = std::lower_bound(set.quotes.begin(), set.quotes.end(), code,
                               [](const CurrencyQuote& q, std::string_view c) { return q.code < c; });
    return (it != set.quotes.end() && it->code == code) ? &*it : nullptr;
}

bool KeepsServedQuote(const CurrencyQuote& served, const CurrencyQuote& update)
{
    // Keys are YYYYMMDDHHMM, e.g. 3/1/2024 9:05am gives 202403010905; a bad date or time gives 0,
    // so an update with such a text never displaces a served quote with valid ones.
    long long was = QuoteMomentKey(served.date, served.time), now = QuoteMomentKey(update.date, update.time);
    if (was != now)
        return was > now;
    // At the same moment the same provider's answer replaces; different providers go by rank, and
    // two unlisted ones share rank 3, so the update wins.
    return served.provider != update.provider && ProviderRank(served.provider) < ProviderRank(update.provider);
}

RateSet MergeRateSets(const RateSet& previous, const RateSet& update)
{
    // Both sets are sorted by code: one pass over the two.
    RateSet merged;
    merged.quotes.reserve(previous.quotes.size() + update.quotes.size());
    auto old = previous.quotes.begin(), oldEnd = previous.quotes.end();
    auto now = update.quotes.begin(), nowEnd = update.quotes.end();
    // A sorted-list merge: the smaller code is taken from whichever side has it, and equal codes
    // consume one from each side, so the result stays sorted with unique codes.
    while (old != oldEnd || now != nowEnd) {
        if (now == nowEnd || (old != oldEnd && old->code < now->code)) {
            merged.quotes.push_back(*old++);
        } else if (old == oldEnd || now->code < old->code) {
            merged.quotes.push_back(*now++);
        } else if (KeepsServedQuote(*old, *now)) {
            merged.quotes.push_back(*old++);  // never replace a quote with an older one
            ++now;
        } else {
            merged.quotes.push_back(*now++);
            // The update's rate, date, time and provider are taken, but the served name stays even
            // where the update carries only the bare code.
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
    // The four-iterator std::equal also requires equal lengths; rates compare exactly, so a change
    // in the last digit counts.
    return std::equal(a.quotes.begin(), a.quotes.end(), b.quotes.begin(), b.quotes.end(), same);
}

}  // namespace kelvix::service
