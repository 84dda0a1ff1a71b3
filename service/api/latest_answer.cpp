// /v1/latest: the served rates for a base and symbols, each with its
// provider, its quote's own time and whether a value was held back.
#include <vector>

#include "service/api/api_endpoints.h"
#include "service/api/api_query.h"
#include "service/api/api_text.h"
#include "service/api/quote_truth.h"
#include "service/rates/quote_dates.h"

namespace kelvix::service {
namespace {

// Writes the provider, quoted_at and held members without braces. An empty provider, or a time
// that IsoMomentText renders as empty text, becomes null.
void AppendTruthJson(const QuoteTruth& truth, std::string& out)
{
    out += "\"provider\":";
    if (truth.provider.empty())
        out += "null";
    else
        AppendJsonString(truth.provider, out);
    out += ",\"quoted_at\":";
    std::string moment = IsoMomentText(truth.quotedAt);
    if (moment.empty())
        out += "null";
    else
        AppendJsonString(moment, out);
    out += truth.held ? ",\"held\":true" : ",\"held\":false";
}

}  // namespace

ApiAnswer LatestAnswer(const ApiSources& sources, std::string_view query)
{
    // sources.rates is dereferenced without a check, so it must not be null.
    const RateSnapshot& rates = *sources.rates;
    ApiQuery q;
    RateRequest request;
    ApiAnswer error;
    if (!ReadApiQuery(query, {"base", "symbols", "amount", "format"}, API_LATEST_PATH, q, error) ||
        !ReadRateRequest(q, sources.defaultBase, request, error))
        return error;
    const CurrencyQuote* base = FindQuote(rates.set, request.base);
    if (!base)
        return UnknownCurrency(request.base, "served");
    std::vector<const CurrencyQuote*> symbols;
    // With no symbols asked for, this takes every served quote except the base, in the set's
    // order; the base is recognised by its address.
    if (request.symbols.empty()) {
        for (const CurrencyQuote& quote : rates.set.quotes)
            if (&quote != base)
                symbols.push_back(&quote);
    }
    // Asked symbols keep the caller's order, and the first one not served ends the request. A
    // symbol equal to the base is not refused here.
    for (const std::string& code : request.symbols) {
        const CurrencyQuote* quote = FindQuote(rates.set, code);
        if (!quote)
            return UnknownCurrency(code, "served");
        symbols.push_back(quote);
    }

    ApiAnswer answer;
    answer.from = API_FROM_RATES;
    std::string& out = answer.body;
    out.reserve(96 * symbols.size() + 160);
    if (request.format == API_CSV) {
        answer.contentType = API_CSV_TYPE;
        // The CSV has no row for the base's own provider or time; only the JSON carries them, in
        // base_quote.
        out += "currency,rate,provider,quoted_at,held\r\n";
        for (const CurrencyQuote* quote : symbols) {
            QuoteTruth truth = TruthOfQuote(*quote, sources.heldCodes);
            out += quote->code;
            out += ',';
            AppendNumber(ConvertAmount(request.amount, base->rate, quote->rate), out);
            out += ',';
            AppendCsvField(truth.provider, out);
            out += ',';
            // An unknown time leaves this field empty, where the JSON writes null.
            out += IsoMomentText(truth.quotedAt);
            out += truth.held ? ",true\r\n" : ",false\r\n";
        }
        return answer;
    }
    out += "{\"base\":";
    AppendJsonString(base->code, out);
    out += ",\"amount\":";
    AppendNumber(request.amount, out);
    out += ",\"base_quote\":{";
    AppendTruthJson(TruthOfQuote(*base, sources.heldCodes), out);
    out += "},\"rates\":{";
    for (const CurrencyQuote* quote : symbols) {
        // The rates object is freshly opened only before the first entry, since each entry ends
        // with a closing brace; every later entry is preceded by a comma.
        if (out.back() != '{')
            out += ',';
        AppendJsonString(quote->code, out);
        out += ":{\"rate\":";
        AppendNumber(ConvertAmount(request.amount, base->rate, quote->rate), out);
        out += ',';
        AppendTruthJson(TruthOfQuote(*quote, sources.heldCodes), out);
        out += '}';
    }
    out += "}}\n";
    return answer;
}

}  // namespace kelvix::service
