// Kelvix's own readers, driven on what the service sends: the currency-option
// extraction of the update, the rate-table load of rate.dat, the number
// reader and the rate history's reader, wrapped to take and give plain strings.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kelvix::service::test {

struct ExtractedOption {
    std::string code;
    std::string name;
};

// The options Kelvix's extraction finds in the page, in page order. False
// where it fails; regionStart is the offset of the list region it reads the
// codes from.
bool ExtractOptionsWithKelvix(std::string_view page, std::vector<ExtractedOption>& options, std::size_t& regionStart);

struct LoadedQuote {
    double rate = 0;  // as the loader stores it: 0 for a text it cannot read
    std::string date, time;
};

// The quote lines Kelvix's rate-table load takes from text as rate.dat: the
// complete lines (a line needs its CR LF), none when there are none.
std::vector<LoadedQuote> LoadQuoteLinesWithKelvix(std::string_view text);

// True for a rate text Kelvix's number reader takes as a positive rate.
bool IsReadableRateText(std::string_view text);

// The rates Kelvix's rate history window draws from body as a 200 answer,
// oldest first; none when Kelvix takes it for no series.
std::vector<double> ReadHistoryWithKelvix(std::string_view body);

}  // namespace kelvix::service::test
