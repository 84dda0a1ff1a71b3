// The property every service fuzzer checks: whatever a reader accepts can be
// served as it is. The readers' own rules (dates, times, rate bounds) are
// theirs; this checks what serving relies on, through the page and quote
// renderers and Kelvix's own readers of what they write.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include "currency/page_layout.h"
#include "service/rates/currency_page.h"
#include "service/rates/quote_csv.h"
#include "service/rates/rate_set.h"
#include "tests/service/kelvix_readers.h"

namespace kelvix::service {

inline void CheckServable(const RateSet& set)
{
    const CurrencyQuote* usd = FindQuote(set, "USD");
    if (!usd || usd->rate != 1.0)
        std::abort();
    // The page: Kelvix finds each currency once, in the page's order, with its
    // name, past the room its quote symbols take at the page's start.
    std::vector<test::ExtractedOption> options;
    std::size_t regionStart = 0;
    if (!test::ExtractOptionsWithKelvix(BuildCurrencyPage(set), options, regionStart) ||
        options.size() != set.quotes.size() || regionStart < QuoteSymbolAreaSize(uint32_t(set.quotes.size())))
        std::abort();
    std::vector<std::size_t> order = PageOrder(set);
    for (std::size_t i = 0; i < options.size(); ++i) {
        const CurrencyQuote& q = set.quotes[order[i]];
        if (options[i].code != q.code || options[i].name != q.name || q.name.empty() ||
            q.name.find_first_of("<>\"&") != std::string::npos)
            std::abort();
    }
    // The quotes: each code finds its own quote, by lookup and in the lines
    // built once per set, and its line carries a price Kelvix reads.
    QuoteLines lines = BuildQuoteLines(set);
    for (std::size_t i = 0; i < set.quotes.size(); ++i) {
        const CurrencyQuote& q = set.quotes[i];
        std::string body;
        if (FindQuote(set, q.code) != &q || !BuildQuoteCsv(set, "s=USD" + q.code + "=X", body, &lines) ||
            body != "\"USD" + q.code + "=X\"," + lines.tails[i] ||
            !test::IsReadableRateText(lines.tails[i].substr(0, lines.tails[i].find(','))))
            std::abort();
    }
}

}  // namespace kelvix::service
