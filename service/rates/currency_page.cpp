// Currency page text; the option list, sorted by name, follows a fixed, strict byte layout.
#include "service/rates/currency_page.h"

#include "currency/page_layout.h"

namespace kelvix::service {

std::vector<std::size_t> PageOrder(const RateSet& set)
{
    // Each quote's key: its name in lower case, a NUL (a name is ordered
    // before a longer one it begins), its code; sorted as plain strings.
    std::vector<std::pair<std::string, std::size_t>> keys(set.quotes.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const CurrencyQuote& q = set.quotes[i];
        std::string& key = keys[i].first;
        key.reserve(q.name.size() + 1 + q.code.size());
        for (char c : q.name)
            key += c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
        key += '\0';
        key += q.code;
        keys[i].second = i;
    }
    std::sort(keys.begin(), keys.end());
    std::vector<std::size_t> order;
    order.reserve(keys.size());
    for (const auto& key : keys)
        order.push_back(key.second);
    return order;
}

std::string BuildCurrencyPage(const RateSet& set)
{
    const std::size_t count = set.quotes.size();
    std::string page =
        "<!DOCTYPE html>\n"
        "<html>\n<head>\n<meta charset=\"us-ascii\">\n<title>Currency Converter</title>\n</head>\n<body>\n"
        "<h1>Currency Converter</h1>\n"
        "<p>Exchange rates against the US dollar for " +
        std::to_string(count) +
        " currencies. Quotes: /d/quotes.csv?s=USDEUR=X,USDJPY=X&amp;f=sl1d1t1ba&amp;e=.csv</p>\n";
    // Room a client may overwrite at the start of the page (see the header),
    // and a margin.
    const std::size_t reserved = QuoteSymbolAreaSize(uint32_t(count)) + 64;
    if (page.size() < reserved) {
        page += "<!--";
        page.append(reserved - page.size(), ' ');
        page += "-->\n";
    }
    page += FORM_MARKER;
    page += "\n<p><input type=\"text\" name=\"amount\" value=\"1\">\n<select name=\"from\">\n";
    for (std::size_t i : PageOrder(set)) {
        const CurrencyQuote& q = set.quotes[i];
        page += "<option value=\"" + q.code + "\">" + q.name + "</option>\n";
    }
    page += "</select>\n<input type=\"submit\" value=\"Convert\"></p>\n</form>\n</body>\n</html>\n";
    return page;
}

}  // namespace kelvix::service
