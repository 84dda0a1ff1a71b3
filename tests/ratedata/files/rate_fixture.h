// Test data for the data files: option lists as the page extraction leaves
// them, currency.dat bytes made by the real writer, quote lines, and the
// 169-currency set made from the bundled provider snapshot.
#ifndef KELVIX_TESTS_RATE_FIXTURE_H
#define KELVIX_TESTS_RATE_FIXTURE_H

#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "ratedata/files/currency_option.h"

// A list of CurrencyOption entries stored downward from Top(), each code and
// name a NUL-terminated text of its own.
struct OptionList {
    std::deque<std::string> texts;
    std::vector<CurrencyOption> entries;
    const CurrencyOption* Top() const { return entries.data() + entries.size(); }
    uint32_t Count() const { return static_cast<uint32_t>(entries.size()); }
};

// (code, name) pairs in list order.
OptionList MakeOptionList(const std::vector<std::pair<std::string, std::string>>& codeNames);

// currency.dat as WriteCurrencyFields writes it.
std::string CurrencyFileBytes(const OptionList& options);

// currency.dat for the three-letter codes given, each named "<code> name".
std::string CurrencyFileForCodes(const std::vector<std::string>& codes);

// One quote line as the service sends it, CR LF included.
std::string QuoteLine(const std::string& code, const std::string& rate, const std::string& date = "6/25/2025",
                      const std::string& time = "9:00pm");

// One currency of the provider snapshot, in file order.
struct SnapshotCurrency {
    std::string code;
    std::string rate;  // the number's text exactly as in the snapshot
};

// The "rates" of service/seeds/oxr-latest-2025-06-25.json (169 currencies).
std::vector<SnapshotCurrency> ReadSnapshotRates();

// The snapshot's currencies as an option list (names "<code> name") and the
// matching rate.dat text.
OptionList SnapshotOptions(const std::vector<SnapshotCurrency>& currencies);
std::string SnapshotQuoteLines(const std::vector<SnapshotCurrency>& currencies);

#endif
