// The two amounts: typed text converted at the current rate into the other
// side, and one side recomputed from the amount held for the other.
#include <optional>

#include "conversion/arithmetic.h"
#include "conversion/conversion.h"
#include "numtext/numtext.h"
#include "numtext/x87.h"

namespace {

// An amount converted into `side` at rate: foreign amounts are domestic
// amounts times the rate, domestic amounts foreign amounts over it.
double ConvertedInto(int side, long double amount, double rate)
{
    return x87::StoredDouble(side == FOREIGN_SIDE ? x87::ExtendedProduct(amount, rate)
                                                  : x87::ExtendedQuotient(amount, rate));
}

AmountText Recompute(ConversionStateRecord& state, int side, uint32_t decimalPlace)
{
    if (state.CurrentRate == 0 || !state.AmountsHeld)
        return AmountText();
    const bool domestic = side == DOMESTIC_SIDE;
    double& amount = domestic ? state.DomesticAmount : state.ForeignAmount;
    amount = ConvertedInto(side, domestic ? state.ForeignAmount : state.DomesticAmount, state.CurrentRate);
    AmountText result;
    result.box = side;
    FormatReal(amount, decimalPlace, result.text);
    return result;
}

}  // namespace

AmountText RecomputeDomestic(ConversionStateRecord& state, uint32_t decimalPlace)
{
    return Recompute(state, DOMESTIC_SIDE, decimalPlace);
}

AmountText RecomputeForeign(ConversionStateRecord& state, uint32_t decimalPlace)
{
    return Recompute(state, FOREIGN_SIDE, decimalPlace);
}

AmountText ReformatAmount(const ConversionStateRecord& state, int side, uint32_t decimalPlace)
{
    if (state.CurrentRate == 0 || !state.AmountsHeld)
        return AmountText();
    AmountText result;
    result.box = side;
    FormatReal(side == DOMESTIC_SIDE ? state.DomesticAmount : state.ForeignAmount, decimalPlace, result.text);
    return result;
}

void KeepDigitsAndPoint(char* text)
{
    char* kept = text;
    for (const char* next = text; *next; ++next)
        if ((*next >= '0' && *next <= '9') || *next == '.')
            *kept++ = *next;
    *kept = '\0';
}

bool AmountEditApplies(int side, int focusedSide)
{
    // Only the box being typed in takes the text, and only the two amount boxes do.
    return side == focusedSide && (side == DOMESTIC_SIDE || side == FOREIGN_SIDE);
}

int ConvertTypedAmount(ConversionStateRecord& state, int side, char (&text)[AMOUNT_TEXT_CAPACITY],
                       uint32_t decimalPlace)
{
    text[AMOUNT_TEXT_CAPACITY - 1] = '\0';
    KeepDigitsAndPoint(text);
    const std::optional<long double> typed = TextToRealValue(text);
    // Both sides hold the typed value until it is converted; a text that is
    // no number leaves nothing held, so nothing is later shown from it.
    state.AmountsHeld = typed.has_value();
    if (typed)
        state.DomesticAmount = state.ForeignAmount = x87::StoredDouble(*typed);
    if (state.CurrentRate == 0) {
        state.PendingSide = side;
        return 0;
    }
    state.PendingSide = 0;
    const int target = side == DOMESTIC_SIDE ? FOREIGN_SIDE : DOMESTIC_SIDE;
    if (!typed) {
        // Never shown as if it were an amount: the other box is emptied, a
        // lone point aside (the start of a fraction, shown as typed).
        if (!(text[0] == '.' && text[1] == '\0'))
            text[0] = '\0';
        return target;
    }

    const double converted = ConvertedInto(target, *typed, state.CurrentRate);
    (target == FOREIGN_SIDE ? state.ForeignAmount : state.DomesticAmount) = converted;
    char formatted[AMOUNT_FORMAT_CAPACITY] = "";
    FormatReal(converted, decimalPlace, formatted);
    static_assert(AMOUNT_FORMAT_CAPACITY <= AMOUNT_TEXT_CAPACITY);
    for (size_t i = 0; i < AMOUNT_FORMAT_CAPACITY; ++i)
        text[i] = formatted[i];
    return target;
}
