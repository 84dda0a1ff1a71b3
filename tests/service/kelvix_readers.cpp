// Kelvix's extraction, loader and number reader on copies of the service's
// output (each works in place on bytes it may write over).
#include "tests/service/kelvix_readers.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>

#include "numtext/numtext.h"
#include "ratedata/download/currency_options.h"
#include "ratedata/files/rate_files.h"
#include "ratedata/history/history_series.h"

namespace kelvix::service::test {

bool ExtractOptionsWithKelvix(std::string_view page, std::vector<ExtractedOption>& options, std::size_t& regionStart)
{
    options.clear();
    std::vector<char> bytes(page.begin(), page.end());
    // Every option takes at least the 8 bytes of "<option ".
    std::vector<CurrencyOption> list(page.size() / 8 + 1);
    CurrencyOption* const listTop = list.data() + list.size();
    CurrencyRegion region;
    uint32_t count = 0;
    if (!FindCurrencyRegion(bytes.data(), uint32_t(bytes.size()), FORM_MARKER, &region) ||
        !ExtractRegionOptions(region, listTop, uint32_t(list.size()), &count))
        return false;
    regionStart = std::size_t(region.start - bytes.data());
    for (uint32_t i = 0; i < count; ++i) {
        const CurrencyOption& option = CurrencyOptionAt(listTop, i);
        options.push_back({option.CodeText, option.NameText});
    }
    return true;
}

namespace {

// Loads text as rate.dat beside a currency.dat of count dollar entries; the
// load succeeds only when exactly count lines complete.
bool LoadAs(std::string_view text, uint32_t count, RateTableRecord& table, std::vector<char>& block)
{
    std::vector<char> area(4 + 5 * std::size_t(count) + 1 + text.size());
    std::memcpy(area.data(), &count, 4);  // little-endian, as in the file
    for (uint32_t i = 0; i < count; ++i)
        std::memcpy(&area[4 + 4 * i], "USD", 4);
    const uint32_t currencySize = 4 + 5 * count;  // the codes, then empty names
    std::memcpy(&area[currencySize + 1], text.data(), text.size());
    RateLoadHooks hooks{&block, nullptr, nullptr,
                        [](void* context, size_t size) -> void* {
                            auto& b = *static_cast<std::vector<char>*>(context);
                            b.assign(size, 0);
                            return b.data();
                        },
                        [](void*, void*) {}};
    return LoadRateTableFromWorkArea(table, area.data(), currencySize, uint32_t(text.size()), hooks);
}

}  // namespace

std::vector<LoadedQuote> LoadQuoteLinesWithKelvix(std::string_view text)
{
    // A complete line ends in LF: at most that many, and the one count that
    // loads is the number of complete lines.
    const auto most = uint32_t(std::count(text.begin(), text.end(), '\n'));
    std::vector<LoadedQuote> quotes;
    for (uint32_t count = most; count > 0; --count) {
        RateTableRecord table;
        std::vector<char> block;
        if (!LoadAs(text, count, table, block))
            continue;
        for (int32_t i = 0; i < table.CurrencyCount; ++i) {
            const RateRecord& r = table.records[i];
            quotes.push_back({*r.rate, r.date, r.time});
        }
        break;
    }
    return quotes;
}

bool IsReadableRateText(std::string_view text)
{
    std::optional<long double> value = TextToRealValue(std::string(text).c_str());
    return value && std::isfinite(double(*value)) && double(*value) > 0;
}

std::vector<double> ReadHistoryWithKelvix(std::string_view body)
{
    // A line takes at least "YYYY-MM-DD,1\n": room for every one.
    std::vector<HistoryPoint> points(body.size() / 13 + 1);
    uint32_t count = 0;
    if (ReadHistoryAnswer(1, 200, body.data(), uint32_t(body.size()), points.data(), uint32_t(points.size()), &count) !=
        HistoryOutcome::SERIES)
        return {};
    std::vector<double> rates;
    for (uint32_t i = 0; i < count; ++i)
        rates.push_back(points[i].rate);
    return rates;
}

}  // namespace kelvix::service::test
