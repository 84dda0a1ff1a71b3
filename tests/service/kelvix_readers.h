// Independent re-implementations, for the tests, of how Kelvix reads what the
// service sends: the option extraction from the currency page and the quote
// line scan of rate.dat, written from their byte-level rules.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kelvix::service::test {

struct ExtractedOption {
  std::string code;
  std::string name;
};

// Finds the options of the page the way Kelvix does. Returns false where
// Kelvix's extraction fails; regionStart is the first byte after the marker.
bool ExtractOptionsLikeKelvix(std::string_view page, std::vector<ExtractedOption> &options,
                              std::size_t &regionStart);

struct ScannedQuote {
  std::string rate, date, time;
};

// Scans quote lines the way Kelvix's loader does and returns the complete
// records found (a record needs its CR LF).
std::vector<ScannedQuote> ScanQuoteLinesLikeKelvix(std::string_view text);

// True for a rate text Kelvix's number reader accepts without exponent:
// digits with at most one point, at most 18 digits.
bool IsReadableRateText(std::string_view text);

}  // namespace kelvix::service::test
