// The currency board's rows (portable): each kept currency with the main
// window's domestic amount converted into it at the rate the main window
// shows for that pair, the rate, the date and time of the quote it rests on,
// and the quote's age once it is older than three days.
#ifndef KELVIX_UI_BOARD_BOARD_ROWS_H
#define KELVIX_UI_BOARD_BOARD_ROWS_H

#include <cstddef>
#include <cstdint>

#include "conversion/conversion.h"
#include "currency/currency_code.h"
#include "ratedata/files/rate_table.h"

namespace board {

constexpr size_t NAME_CAPACITY = 64;
// "1 ABC = " + a rate of up to 24 characters + " XYZ" and the NUL.
constexpr size_t RATE_TEXT_CAPACITY = 48;
// A quote's date or time as rate.dat holds it; a longer text is cut.
constexpr size_t STAMP_CAPACITY = 24;
constexpr size_t AGE_CAPACITY = 24;
// A quote older than this many days is marked.
constexpr int32_t OLD_AFTER_DAYS = 3;
// The day of a date text that reads as no date.
constexpr int32_t NO_DAY = INT32_MIN;
constexpr char NOT_AVAILABLE[] = "NOT AVAILABLE";

struct Row {
    CurrencyCode code;
    double rate;       // units of this currency per unit of the base; 0 = not available
    int32_t quoteDay;  // the shown quote's date as a day number, NO_DAY when none
    int32_t quoteMinute;  // its time as minutes after midnight, -1 when none
    char codeText[5];
    char name[NAME_CAPACITY];  // kept by the caller: the table holds no names
    char amount[AMOUNT_FORMAT_CAPACITY];
    char rateText[RATE_TEXT_CAPACITY];
    char date[STAMP_CAPACITY];
    char time[STAMP_CAPACITY];
    char age[AGE_CAPACITY];
};

// What the main window shows, as it hands it to the board.
struct Followed {
    CurrencyCode base = 0;     // the domestic currency; 0 while none is selected
    CurrencyCode foreign = 0;  // the foreign currency; 0 while none is selected
    double baseAmount = 0;     // the amounts held, unrounded
    double foreignAmount = 0;
    double pairRate = 0;       // the pair's rate; 0 when it has none
    bool amountsHeld = true;   // false while the text typed is no number
    uint32_t decimals = 2;
    bool operator==(const Followed&) const = default;
};

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar.
int32_t DayNumber(int32_t year, uint32_t month, uint32_t day);
// The day of a quote's date text "M/D/YYYY" (months and days of one or two
// digits); NO_DAY when it is not such a date.
int32_t QuoteDay(const char* text, size_t length);
// The minute of a quote's time text "h:mmam" or "h:mmpm"; -1 when it is not
// such a time.
int32_t QuoteMinute(const char* text, size_t length);

// Everything of the row of code but its name and amount, against the table,
// for the base: the rate (as the main window computes it for the pair base
// to code), its text, the date and time of the quote it rests on (code's own,
// or the base's when code is the dollar; none for the base itself), and the
// age against today (a day number, or NO_DAY for none).
void ComposeRow(const RateTableRecord& table, CurrencyCode base, CurrencyCode code, int32_t today, Row& row);

// The row's amount: NOT AVAILABLE without a rate, nothing while no amount is
// held, else the base amount at the row's rate (for the main window's foreign
// currency, the foreign amount it holds), with the main window's decimals.
void ComposeAmount(const Followed& followed, Row& row);

}  // namespace board

#endif
