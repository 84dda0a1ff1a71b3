// Builders of currency.dat and rate.dat contents for the tests and the
// benchmark; the snapshot is read from the source tree.
#include "tests/ratedata/files/rate_fixture.h"

#include <cstdio>

#include "ratedata/files/rate_files.h"

// Pair i is stored at entries[n - 1 - i], so reading downward from Top() meets the pairs in the
// order given; with three pairs, pair 0 sits at entries[2], just below Top(). Each entry's first
// member is the name's length with its NUL, for example 9 for "AED name".
OptionList MakeOptionList(const std::vector<std::pair<std::string, std::string>>& codeNames)
{
    OptionList list;
    list.entries.resize(codeNames.size());
    for (size_t i = 0; i < codeNames.size(); ++i) {
        // The texts live in a deque because emplace_back there never moves the strings already
        // stored, so the c_str() pointers kept in earlier entries stay valid.
        const std::string& code = list.texts.emplace_back(codeNames[i].first);
        const std::string& name = list.texts.emplace_back(codeNames[i].second);
        // Entry i lies at Top() - (i + 1).
        list.entries[codeNames.size() - 1 - i] =
            CurrencyOption{{static_cast<uint32_t>(name.size() + 1)}, name.c_str(), code.c_str()};
    }
    return list;
}

namespace {

// Appends each field the writer hands over to the string passed as context, and returns 1 for
// every write.
uint32_t AppendField(void* context, const void* data, uint32_t size)
{
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), size);
    return 1;
}

}  // namespace

std::string CurrencyFileBytes(const OptionList& options)
{
    std::string bytes;
    WriteCurrencyFields(options.Top(), options.Count(), AppendField, &bytes);
    return bytes;
}

std::string CurrencyFileForCodes(const std::vector<std::string>& codes)
{
    std::vector<std::pair<std::string, std::string>> codeNames;
    for (const std::string& code : codes)
        codeNames.emplace_back(code, code + " name");
    return CurrencyFileBytes(MakeOptionList(codeNames));
}

std::string QuoteLine(const std::string& code, const std::string& rate, const std::string& date,
                      const std::string& time)
{
    return "\"USD" + code + "=X\"," + rate + ",\"" + date + "\",\"" + time + "\",N/A,N/A\r\n";
}

std::vector<SnapshotCurrency> ReadSnapshotRates()
{
    std::vector<SnapshotCurrency> currencies;
    std::FILE* file = std::fopen(KELVIX_SEED, "rb");
    // If the snapshot cannot be opened, the list comes back empty and the caller's size check
    // fails.
    if (!file)
        return currencies;
    std::string json;
    char chunk[4096];
    while (size_t got = std::fread(chunk, 1, sizeof chunk, file))
        json.append(chunk, got);
    std::fclose(file);

    // Entries of the "rates" object: "XYZ": number
    size_t pos = json.find('{', json.find("\"rates\""));
    // Each step takes the next quote as a key, which must be three characters followed by a quote,
    // a colon and a space. The value then starts 7 bytes after the quote and runs to the next
    // comma, newline or brace: "AED": 3.67246, gives AED and 3.67246. The first quote without this
    // shape ends the loop.
    while (pos != std::string::npos) {
        size_t open = json.find('"', pos);
        if (open == std::string::npos || json.compare(open + 4, 3, "\": ") != 0)
            break;
        size_t start = open + 7;
        size_t end = json.find_first_of(",\n}", start);
        currencies.push_back(SnapshotCurrency{json.substr(open + 1, 3), json.substr(start, end - start)});
        pos = end;
    }
    return currencies;
}

OptionList SnapshotOptions(const std::vector<SnapshotCurrency>& currencies)
{
    std::vector<std::pair<std::string, std::string>> codeNames;
    for (const SnapshotCurrency& currency : currencies)
        codeNames.emplace_back(currency.code, currency.code + " name");
    return MakeOptionList(codeNames);
}

std::string SnapshotQuoteLines(const std::vector<SnapshotCurrency>& currencies)
{
    std::string lines;
    for (const SnapshotCurrency& currency : currencies)
        lines += QuoteLine(currency.code, currency.rate);
    return lines;
}
