// The date window, unknown codes and held-back jumps of incoming rate sets.
#include "service/rates/rate_checks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "service/rates/iso_names.h"
#include "service/rates/quote_dates.h"

namespace kelvix::service {
namespace {

// A rate as text for the log, with enough digits to tell two levels apart.
std::string RateText(double rate)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", rate);
    return text;
}

constexpr std::size_t MAX_CODES_LOGGED = 20;

bool SameLevel(double a, double b)
{
    return std::fabs(a / b - 1) <= CONFIRM_TOLERANCE;
}

bool IsJump(double from, double to)
{
    return to > from * MAX_JUMP_FACTOR || to * MAX_JUMP_FACTOR < from;
}

}  // namespace

int CheckIncomingSet(RateSet& set, const SetRules& rules, std::vector<std::string>& notes, std::string& error)
{
    // The day after today, UTC: a source a little ahead of this clock is fine.
    long latest = DateKeyFromUnix(rules.now + 86400LL * MAX_DAYS_AHEAD);
    for (const CurrencyQuote& q : set.quotes) {
        if (latest == 0 || QuoteDateKey(q.date) > latest) {
            error = "quote of " + q.code + " is dated " + q.date + ", later than tomorrow";
            return 0;
        }
    }
    std::size_t skipped = 0;
    std::string listed;
    auto unknown = [&](const CurrencyQuote& q) {
        if (IsKnownCurrencyCode(q.code))
            return false;
        if (rules.operatorCodes && rules.operatorCodes->count(q.code))
            return false;
        if (rules.served && FindQuote(*rules.served, q.code))
            return false;
        if (++skipped <= MAX_CODES_LOGGED)
            listed += " " + q.code;
        return true;
    };
    set.quotes.erase(std::remove_if(set.quotes.begin(), set.quotes.end(), unknown), set.quotes.end());
    // One line, however many: a hostile source cannot flood the log.
    if (skipped > 0)
        notes.push_back("skipped " + std::to_string(skipped) + " unknown code" + (skipped > 1 ? "s:" : ":") + listed +
                        (skipped > MAX_CODES_LOGGED ? " ..." : ""));
    return 1;
}

std::set<std::string> CodesWithNames(const RateSet& set)
{
    std::set<std::string> codes;
    for (const CurrencyQuote& q : set.quotes) {
        if (q.name != q.code)
            codes.insert(q.code);
    }
    return codes;
}

void HoldBackJumps(RateSet& incoming, const RateSet& served, const std::string& answerProvider, HeldQuotes& held,
                   std::vector<std::string>& notes, const std::set<std::string>* corroborated)
{
    auto holdBack = [&](const CurrencyQuote& q) {
        const std::string& provider = q.provider.empty() ? answerProvider : q.provider;
        const CurrencyQuote* old = FindQuote(served, q.code);
        // An older quote is left to the merge, which keeps the served one.
        if (old && QuoteDateKey(q.date) < QuoteDateKey(old->date))
            return false;
        if (!old || !IsJump(old->rate, q.rate)) {
            held.erase(q.code);  // seen at its usual level: any earlier jump was a stray value
            return false;
        }
        auto it = held.find(q.code);
        bool confirmed = it != held.end() && SameLevel(it->second.rate, q.rate) &&
            (it->second.provider != provider || QuoteDateKey(q.date) > QuoteDateKey(it->second.date));
        std::string values = q.code + " from " + RateText(old->rate) + " to " + RateText(q.rate);
        if (!confirmed && corroborated && corroborated->count(q.code)) {
            notes.push_back("confirmed new level of " + values + " (" + provider + ", another provider agrees)");
            if (it != held.end())
                held.erase(it);
            return false;
        }
        if (confirmed) {
            notes.push_back("confirmed new level of " + values + " (" + provider + ", also seen from " +
                            it->second.provider + " on " + it->second.date + ")");
            held.erase(it);
            return false;
        }
        if (it == held.end() || !SameLevel(it->second.rate, q.rate))
            held[q.code] = {q.rate, q.date, provider};
        notes.push_back("held back " + values + " (" + provider + " " + q.date + ") until a later quote confirms it");
        return true;
    };
    incoming.quotes.erase(std::remove_if(incoming.quotes.begin(), incoming.quotes.end(), holdBack),
                          incoming.quotes.end());
}

}  // namespace kelvix::service
