// The provider, quote time and held flag of a served quote, in one place.
#include "service/api/quote_truth.h"

#include "service/rates/quote_dates.h"

namespace kelvix::service {

QuoteTruth TruthOfQuote(const RateSnapshot&, const CurrencyQuote& quote)
{
    QuoteTruth truth;
    truth.provider = quote.provider;
    truth.quotedAt = QuoteUnixTime(quote.date, quote.time);
    // The served set records no held values: none is reported held.
    truth.held = false;
    return truth;
}

}  // namespace kelvix::service
