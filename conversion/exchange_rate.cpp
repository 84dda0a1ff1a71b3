// The exchange rate of the selected pair from the dollar quotes of the rate
// table, and the information text that shows it with the quotes' dates.
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <string_view>

#include "conversion/arithmetic.h"
#include "conversion/conversion.h"
#include "numtext/x87.h"

namespace {

constexpr std::string_view HEADING = "Exchange Rate:\r\n";

// A record's quote; a missing reference or a value that is not a finite
// number counts as no quote (0). The doubles in the table are not aligned.
double QuoteOf(const RateTableRecord& table, int32_t index)
{
    const double* source = table.records[index].rate;
    if (!source)
        return 0;
    double quote;
    std::memcpy(&quote, source, sizeof quote);
    return std::isfinite(quote) ? quote : 0;
}

// The held rate of a quotient; a result that cannot be held as a usable rate
// (0 after rounding, or an overflow) counts as not available.
double UsableRate(long double quotient)
{
    const double rate = x87::StoredDouble(quotient);
    return std::isfinite(rate) ? rate : 0;
}

// The dollar's index, trusted only while it names "USD" in this table.
int32_t DollarIndex(const RateTableRecord& table)
{
    const int32_t base = table.BaseIndex;
    if (RateTableHasIndex(table, base) && table.codes && table.codes[base] == BASE_CURRENCY_CODE)
        return base;
    return -1;
}

// A record's text, read no further than the length the record gives (which
// counts the NUL).
std::string_view RecordText(const char* text, uint32_t length)
{
    if (!text || length == 0)
        return std::string_view();
    return std::string_view(text, strnlen(text, length - 1));
}

struct CodeText {
    char text[5];
    explicit CodeText(CurrencyCode code) { CurrencyCodeToText(code, text); }
    operator std::string_view() const { return text; }
};

// Text composed piece by piece into a caller's buffer of `capacity` bytes:
// what fits is written (always with its NUL when there is room for one), and
// the whole length is counted, so a caller can tell whether the text was cut.
struct TextComposer {
    char* text;
    size_t capacity;
    size_t length = 0;

    void Append(std::initializer_list<std::string_view> pieces)
    {
        for (std::string_view piece : pieces) {
            if (length + 1 < capacity) {
                const size_t room = capacity - 1 - length;
                std::memcpy(text + length, piece.data(), piece.size() < room ? piece.size() : room);
            }
            length += piece.size();
        }
    }

    size_t Finish()
    {
        if (capacity != 0)
            text[length < capacity ? length : capacity - 1] = '\0';
        return length;
    }
};

// "<code> on <date> at <time>" of one record.
void AppendQuoteLine(TextComposer& out, const RateTableRecord& table, int32_t index, std::string_view code)
{
    const RateRecord& record = table.records[index];
    out.Append(
        {code, " on ", RecordText(record.date, record.dateLength), " at ", RecordText(record.time, record.timeLength)});
}

// The index of code in the current table: its held index while that still
// names the code, else the code's first entry; -1 when absent or unselected.
int32_t CurrentIndexOf(const RateTableRecord& table, int32_t index, CurrencyCode code)
{
    if (index < 0)
        return -1;
    if (RateTableHasIndex(table, index) && table.codes[index] == code)
        return index;
    return FindCurrencyIndex(table, code);
}

// The amount a selection with a rate writes: an amount typed while there was
// no rate goes into the other box; otherwise the side whose currency changed
// is recomputed from the amount held for the other.
AmountText AmountAfterSelection(ConversionStateRecord& state, int side, uint32_t decimalPlace)
{
    const int typed = state.PendingSide;
    if (typed == 0)
        return side == DOMESTIC_SIDE ? RecomputeDomestic(state, decimalPlace) : RecomputeForeign(state, decimalPlace);
    state.PendingSide = 0;
    if (!state.AmountsHeld) {
        AmountText empty;  // what was typed is no number: nothing beside it
        empty.box = typed == DOMESTIC_SIDE ? FOREIGN_SIDE : DOMESTIC_SIDE;
        return empty;
    }
    return typed == DOMESTIC_SIDE ? RecomputeForeign(state, decimalPlace) : RecomputeDomestic(state, decimalPlace);
}

}  // namespace

ConversionStateRecord ConversionState;

ExchangeRate ComputeExchangeRate(const RateTableRecord& table, int32_t domesticIndex, int32_t foreignIndex)
{
    ExchangeRate result;
    if (domesticIndex == foreignIndex) {
        result.rate = 1.0;
        result.quotes = RateQuotes::SAME_CURRENCY;
        return result;
    }
    const int32_t dollar = DollarIndex(table);
    if (dollar == domesticIndex) {
        result.quotes = RateQuotes::ONE;
        result.quoteIndex = foreignIndex;
        result.rate = QuoteOf(table, foreignIndex);
        return result;
    }
    if (dollar == foreignIndex) {
        result.quotes = RateQuotes::ONE;
        result.quoteIndex = domesticIndex;
        const double domestic = QuoteOf(table, domesticIndex);
        result.rate = domestic == 0 ? 0 : UsableRate(x87::ExtendedQuotient(1.0L, domestic));
        return result;
    }
    const double foreign = QuoteOf(table, foreignIndex);
    const double domestic = QuoteOf(table, domesticIndex);
    if (foreign != 0 && domestic != 0)
        result.rate = UsableRate(x87::ExtendedQuotient(foreign, domestic));
    return result;
}

size_t ComposeInformationText(const RateTableRecord& table, const ConversionStateRecord& state,
                              const ExchangeRate& rate, char* text, size_t capacity)
{
    TextComposer out{text, capacity};
    const CodeText domestic(state.DomesticCodeRef);
    const CodeText foreign(state.ForeignCodeRef);
    if (rate.quotes == RateQuotes::SAME_CURRENCY) {
        out.Append({HEADING, "1 ", domestic, " = 1 ", foreign});
        return out.Finish();
    }

    char rateText[AMOUNT_FORMAT_CAPACITY];
    FormatReal(rate.rate, 6, rateText);
    out.Append({HEADING, "1 ", domestic, " = ", rateText, " ", foreign, "\r\nLast updated: \r\n"});
    if (rate.quotes == RateQuotes::ONE) {
        const CodeText quoted(rate.quoteIndex == state.ForeignIndex ? state.ForeignCodeRef : state.DomesticCodeRef);
        AppendQuoteLine(out, table, rate.quoteIndex, quoted);
    } else {
        AppendQuoteLine(out, table, state.DomesticIndex, domestic);
        out.Append({";\r\n"});
        AppendQuoteLine(out, table, state.ForeignIndex, foreign);
    }
    out.Append({".", SOURCE_TEXT});
    return out.Finish();
}

SelectionOutcome SelectCurrency(ConversionStateRecord& state, const RateTableRecord& table, int side, int32_t selection,
                                uint32_t decimalPlace)
{
    SelectionOutcome outcome;
    if ((side != DOMESTIC_SIDE && side != FOREIGN_SIDE) || !table.codes || !RateTableHasIndex(table, selection))
        return outcome;
    outcome.handled = true;

    const CurrencyCode code = table.codes[selection];
    if (side == DOMESTIC_SIDE) {
        state.DomesticIndex = selection;
        state.DomesticCodeRef = code;
    } else {
        state.ForeignIndex = selection;
        state.ForeignCodeRef = code;
    }

    // The other side was selected in this table or an earlier one: find its
    // currency in the current table before any record of it is read.
    const bool otherIsForeign = side == DOMESTIC_SIDE;
    int32_t& otherIndex = otherIsForeign ? state.ForeignIndex : state.DomesticIndex;
    const CurrencyCode otherCode = otherIsForeign ? state.ForeignCodeRef : state.DomesticCodeRef;
    const int32_t other = CurrentIndexOf(table, otherIndex, otherCode);
    if (other < 0) {
        state.CurrentRate = 0;
        return outcome;
    }
    otherIndex = other;

    const ExchangeRate rate = ComputeExchangeRate(table, state.DomesticIndex, state.ForeignIndex);
    state.CurrentRate = rate.rate;
    if (rate.rate == 0)
        return outcome;
    outcome.rateAvailable = true;
    outcome.rate = rate;
    outcome.amount = AmountAfterSelection(state, side, decimalPlace);
    return outcome;
}

void ForgetSelection(ConversionStateRecord& state)
{
    state.DomesticIndex = state.ForeignIndex = -1;
    state.DomesticCodeRef = state.ForeignCodeRef = 0;
    state.CurrentRate = 0;
}
