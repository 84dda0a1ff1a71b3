// The provider, quote time and held flag of a served quote, in one place.
#include "service/api/quote_truth.h"

#include <algorithm>

#include "service/rates/quote_dates.h"

namespace kelvix::service {

QuoteTruth TruthOfQuote(const CurrencyQuote& quote, const std::vector<std::string>* heldCodes)
{
    QuoteTruth truth;
    truth.provider = quote.provider;
    truth.quotedAt = QuoteUnixTime(quote.date, quote.time);
    truth.held = heldCodes && std::binary_search(heldCodes->begin(), heldCodes->end(), quote.code);
    return truth;
}

}  // namespace kelvix::service
