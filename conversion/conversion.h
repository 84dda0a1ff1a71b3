// The conversion core: the exchange rate of the selected pair, the information
// text, and the two amounts that convert into each other. Portable: the Win32
// edge (conversion_win32.cpp) only reads the controls and applies the results.
#ifndef KELVIX_CONVERSION_H
#define KELVIX_CONVERSION_H

#include <cstddef>
#include <cstdint>

#include "currency/currency_code.h"
#include "ratedata/download/service_address.h"
#include "ratedata/files/rate_table.h"

// The two sides of a conversion, each a list and an amount box; the edge
// maps the controls' ids to them. Any other value names no side.
constexpr int DOMESTIC_SIDE = 1;
constexpr int FOREIGN_SIDE = 2;

// Capacity of the typed-amount buffer (255 characters and the NUL).
constexpr size_t AMOUNT_TEXT_CAPACITY = 256;
// Capacity of a formatted amount or rate.
constexpr size_t AMOUNT_FORMAT_CAPACITY = 32;
// The usual buffer of the information text (255 characters and the NUL);
// long date and time texts in the table can make a longer one.
constexpr size_t INFORMATION_TEXT_CAPACITY = 256;

constexpr char NOT_AVAILABLE_TEXT[] = "Exchange Rate:\r\nNOT AVAILABLE";
constexpr char SOURCE_TEXT[] = "\r\nSource: Kelvix rate service\r\nURL: " CURRENCY_PAGE_URL;

// The selection and the amounts, for the whole run. The selected codes are
// held by value, so a reload or release of the table never leaves a dangling
// reference here.
struct ConversionStateRecord {
    int32_t DomesticIndex = -1;
    int32_t ForeignIndex = -1;
    CurrencyCode DomesticCodeRef = 0;
    CurrencyCode ForeignCodeRef = 0;
    double CurrentRate = 0;     // foreign units per domestic unit; 0 = not available
    double DomesticAmount = 0;  // held unrounded
    double ForeignAmount = 0;
    // False once the text last typed held no number: the amounts then stand
    // for nothing and no box is written from them until a number is typed.
    bool AmountsHeld = true;
    // The side typed into while there was no rate (0: none); the first pair
    // with a rate converts that amount into the other box.
    int PendingSide = 0;
};

extern ConversionStateRecord ConversionState;

// Which records a rate rests on.
enum class RateQuotes { SAME_CURRENCY, ONE, TWO };

struct ExchangeRate {
    double rate = 0;  // 0 = not available
    RateQuotes quotes = RateQuotes::TWO;
    int32_t quoteIndex = -1;  // the record used when quotes is ONE
};

// The rate between two current table indices (both must be valid).
ExchangeRate ComputeExchangeRate(const RateTableRecord& table, int32_t domesticIndex, int32_t foreignIndex);

// Composes the information text of an available rate of the state's pair
// into text, `capacity` bytes: at most capacity - 1 characters and a NUL
// (nothing at all when capacity is 0; text may then be null). Returns the
// length of the whole text: a result of capacity or more means it was cut,
// and a buffer of result + 1 bytes holds it whole.
size_t ComposeInformationText(const RateTableRecord& table, const ConversionStateRecord& state,
                              const ExchangeRate& rate, char* text, size_t capacity);

// An amount to write into the box of one side; box is 0 when nothing is to
// be written.
struct AmountText {
    int box = 0;
    char text[AMOUNT_FORMAT_CAPACITY] = "";
};

// What a list selection asks of the window, in the order to apply it:
// not available: disable both boxes, then set NOT_AVAILABLE_TEXT;
// available: set the information text of rate (ComposeInformationText),
// enable both boxes, then write amount.
struct SelectionOutcome {
    bool handled = false;  // false: the notification changed nothing
    bool rateAvailable = false;
    ExchangeRate rate;  // the rate and the records its text shows, when available
    AmountText amount;
};

// A selection of index `selection` in the list of `side`.
SelectionOutcome SelectCurrency(ConversionStateRecord& state, const RateTableRecord& table, int side, int32_t selection,
                                uint32_t decimalPlace);

// The lists were emptied and refilled: no index or rate of the former table
// survives. The held amounts stay, for the pair selected next.
void ForgetSelection(ConversionStateRecord& state);

// Rewrite one side from the amount held for the other (nothing when there is
// no rate or no amount held).
AmountText RecomputeDomestic(ConversionStateRecord& state, uint32_t decimalPlace);
AmountText RecomputeForeign(ConversionStateRecord& state, uint32_t decimalPlace);

// The held amount of one side as its box shows it with decimalPlace decimals;
// a change of decimals reformats both sides this way, with no arithmetic, so
// the amounts stay as typed and converted (nothing when there is no rate or
// no amount held).
AmountText ReformatAmount(const ConversionStateRecord& state, int side, uint32_t decimalPlace);

// Keeps only the digits and points of text, in order, in place.
void KeepDigitsAndPoint(char* text);

// True when an edit of the box of `side` is the user's typing: the side whose
// box has the focus (`focusedSide`, 0 for none).
bool AmountEditApplies(int side, int focusedSide);

// Takes the text typed into the box of `side` (an applying edit) as the held
// amount. On return text holds what to write into the other side's box, whose
// side is returned; 0 when nothing is written (no rate yet: the amount waits
// for a pair). A text that is no number leaves the other box empty (a lone
// point shows there as typed).
int ConvertTypedAmount(ConversionStateRecord& state, int side, char (&text)[AMOUNT_TEXT_CAPACITY],
                       uint32_t decimalPlace);

#endif
