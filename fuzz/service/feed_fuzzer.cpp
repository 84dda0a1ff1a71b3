// Fuzzes the readers of outside documents: the reference rates feed, both
// seed forms (with and without a names list) and the saved set. Whatever
// they accept must be a set that may be served.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "service/ecb_feed.h"
#include "service/seed_json.h"

using namespace kelvix::service;

namespace {

void CheckServable(const RateSet &set) {
  if (set.quotes.empty() || set.quotes.size() > MAX_CURRENCIES) std::abort();
  const CurrencyQuote *usd = FindQuote(set, "USD");
  if (!usd || usd->rate != 1.0) std::abort();
  for (std::size_t i = 0; i < set.quotes.size(); ++i) {
    const CurrencyQuote &q = set.quotes[i];
    if (i > 0 && !(set.quotes[i - 1].code < q.code)) std::abort();
    if (q.name.empty() || q.name.find_first_of("<>\"&") != std::string::npos) std::abort();
    if (!IsQuoteDate(q.date) || !IsQuoteTime(q.time) || !(q.rate >= MIN_RATE && q.rate <= MAX_RATE)) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::string text(reinterpret_cast<const char *>(data), size);
  RateSet set;
  if (ParseEcbFeed(text, set)) CheckServable(set);
  std::string error;
  if (ParseSeed(text, SeedOptions{}, set, error)) CheckServable(set);
  SeedOptions named;
  named.namesJson = &text;  // the same document as its own names list
  if (ParseSeed(text, named, set, error)) CheckServable(set);
  if (ParseSavedRateSet(text, set)) CheckServable(set);
  return 0;
}
