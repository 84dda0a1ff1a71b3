// The user's edits of the board's list (remove, move, sort), its copy text
// and the picker's matching.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/conversion/rate_table_fixture.h"
#include "tests/settings/kept_codes.h"
#include "ui/board/board_list.h"
#include "ui/board/board_text.h"

namespace {

// Appends the codes in the order given. Every test passes distinct codes, well under capacity.
BoardCurrencyList ListOf(const std::vector<const char*>& codes)
{
    BoardCurrencyList list;
    for (const char* code : codes)
        AddBoardCurrency(list, CurrencyCodeFromText(code));
    return list;
}

// "*" marks a selected code: "EUR *JPY GBP".
std::string Marked(const BoardCurrencyList& list, const bool* selected)
{
    std::string text;
    for (uint32_t i = 0; i < list.count; ++i) {
        char code[5];
        CurrencyCodeToText(list.codes[i], code);
        // There is a space before every code but the first. For example, EUR and JPY with only JPY
        // selected give "EUR *JPY".
        text += std::string(text.empty() ? "" : " ") + (selected[i] ? "*" : "") + code;
    }
    return text;
}

TEST(BoardList, RemoveAndMoveTheSelectedRows)
{
    const struct {
        const char* what;
        std::vector<bool> selected;
        bool up;
        // With nullptr, MoveSelected must return false and leave both the codes and their marks as
        // they were.
        const char* moved;  // nullptr: nothing moves
    } moves[] = {
        {"one row up", {0, 0, 1, 0, 0}, true, "EUR *GBP JPY AUD CAD"},
        {"one row down", {0, 0, 1, 0, 0}, false, "EUR JPY AUD *GBP CAD"},
        {"the top row up", {1, 0, 0, 0, 0}, true, nullptr},
        {"the bottom row down", {0, 0, 0, 0, 1}, false, nullptr},
        {"a block up", {0, 1, 1, 0, 0}, true, "*JPY *GBP EUR AUD CAD"},
        {"a block at the top, and another row", {1, 1, 0, 1, 0}, true, "*EUR *JPY *AUD GBP CAD"},
        {"two apart, down", {1, 0, 1, 0, 0}, false, "JPY *EUR AUD *GBP CAD"},
        {"nothing selected", {0, 0, 0, 0, 0}, true, nullptr},
    };
    for (const auto& m : moves) {
        SCOPED_TRACE(m.what);
        BoardCurrencyList list = ListOf({"EUR", "JPY", "GBP", "AUD", "CAD"});
        // Zeroed to full capacity, so entries past the case's five stay unselected.
        bool selected[BOARD_CURRENCY_CAPACITY] = {};
        for (size_t i = 0; i < m.selected.size(); ++i)
            selected[i] = m.selected[i];
        const std::string before = Marked(list, selected);
        // A block already at the edge stays put, yet other selected rows still move. In "a block
        // at the top, and another row", EUR and JPY stay while AUD passes GBP, so the call returns
        // true.
        EXPECT_EQ(board::MoveSelected(list, selected, m.up), m.moved != nullptr);
        // Comparing marked text checks that each mark travels with its code, not with its row
        // index.
        EXPECT_EQ(Marked(list, selected), m.moved ? m.moved : before);
    }

    BoardCurrencyList list = ListOf({"EUR", "JPY", "GBP", "AUD"});
    bool selected[BOARD_CURRENCY_CAPACITY] = {true, false, true, false};
    // RemoveSelected returns how many it removed and keeps the rest in order. EUR and GBP go,
    // which leaves "JPY AUD".
    EXPECT_EQ(board::RemoveSelected(list, selected), 2u);
    EXPECT_EQ(KeptCodes(list), "JPY AUD");
    bool none[BOARD_CURRENCY_CAPACITY] = {};
    EXPECT_EQ(board::RemoveSelected(list, none), 0u);
    // Only the first two entries are marked, but after the removal above those two are the whole
    // list, so it ends empty.
    bool all[BOARD_CURRENCY_CAPACITY] = {true, true};
    EXPECT_EQ(board::RemoveSelected(list, all), 2u);
    EXPECT_EQ(list.count, 0u);
}

// Rows from a table against the euro: names given here, a row the table lacks
// (no rate), one with a quote of 0, dates and times out of order and one of
// each that reads as none.
TEST(BoardList, SortByEachColumn)
{
    // GBP's quote of 0 gives that row no rate. CHF's "n/a" and "later" are the date and time that
    // read as none.
    const RateTableFixture fixture({
        {"USD", 1.0, "6/25/2025", "9:00pm"},
        {"EUR", 0.8123, "6/25/2025", "9:00pm"},
        {"JPY", 107.25, "6/21/2025", "4:00pm"},
        {"GBP", 0.0, "6/24/2025", "9:00am"},
        {"CHF", 0.9, "n/a", "later"},
        {"AUD", 1.52, "6/23/2025", "12:00am"},
    });
    const struct {
        const char* code;
        const char* name;
    } kept[] = {{"JPY", "Japanese Yen"}, {"XYZ", ""},      {"chf", "swiss Franc"}, {"GBP", "British Pound"},
                {"AUD", "Australian Dollar"}, {"USD", "US Dollar"}};
    BoardCurrencyList list;
    board::Row rows[6] = {};
    for (uint32_t i = 0; i < 6; ++i) {
        // "chf" is turned into a valid code here. Only the name's case varies ("swiss Franc"),
        // which tests that the name sort ignores case.
        const char* code = std::strcmp(kept[i].code, "chf") == 0 ? "CHF" : kept[i].code;
        AddBoardCurrency(list, CurrencyCodeFromText(code));
        // Each row is composed against the euro for 6/25/2025. The name is then overwritten with
        // the test's own, so the empty name of XYZ sorts first ascending.
        board::ComposeRow(fixture.table, CurrencyCodeOf("EUR"), list.codes[i], board::DayNumber(2025, 6, 25), rows[i]);
        std::strcpy(rows[i].name, kept[i].name);
    }
    const struct {
        board::Column column;
        bool descending;
        const char* order;
    } sorts[] = {
        {board::NAME_COLUMN, false, "XYZ AUD GBP JPY CHF USD"},  // without regard to case
        {board::NAME_COLUMN, true, "USD CHF JPY GBP AUD XYZ"},
        {board::CODE_COLUMN, false, "AUD CHF GBP JPY USD XYZ"},
        {board::AMOUNT_COLUMN, false, "CHF USD AUD JPY XYZ GBP"},  // no rate: last, in their order
        {board::RATE_COLUMN, true, "JPY AUD USD CHF XYZ GBP"},
        {board::DATE_COLUMN, false, "JPY AUD GBP USD XYZ CHF"},  // USD: the euro's quote
        {board::AGE_COLUMN, false, "USD GBP AUD JPY XYZ CHF"},   // youngest first
        {board::TIME_COLUMN, false, "AUD GBP JPY USD XYZ CHF"},
        {board::TIME_COLUMN, true, "USD JPY GBP AUD XYZ CHF"},
    };
    for (const auto& s : sorts) {
        SCOPED_TRACE(std::to_string(s.column) + (s.descending ? " descending" : ""));
        // Each sort works on a copy, so every case starts from the same order. AUD, selected at
        // index 4, must keep its mark wherever it lands.
        BoardCurrencyList sorted = list;
        bool selected[BOARD_CURRENCY_CAPACITY] = {false, false, false, false, true, false};  // AUD
        uint32_t order[6];
        // SortOrder only reads the rows and writes a permutation of indices. ApplyOrder then
        // reorders the codes and the selection together.
        board::SortOrder(rows, list.count, s.column, s.descending, order);
        board::ApplyOrder(sorted, selected, order);
        EXPECT_EQ(KeptCodes(sorted), s.order);
        for (uint32_t i = 0; i < sorted.count; ++i)
            EXPECT_EQ(selected[i], sorted.codes[i] == CurrencyCodeOf("AUD"));
    }
}

TEST(BoardText, CopiesTheSelectedRowsAsColumns)
{
    // Zeroed, so every field starts as an empty string.
    board::Row rows[3] = {};
    const struct {
        const char* code;
        const char* name;
        const char* amount;
        const char* rate;
        const char* date;
        const char* time;
    } texts[] = {
        {"JPY", "Japanese Yen", " 13203.25", "1 EUR =  132.032500 JPY", "6/21/2025", "4:00pm"},
        {"GBP", "Pound\tof\r\nBritain", "NOT AVAILABLE", "", "6/24/2025", "9:00pm"},
        {"XYZ", "", "NOT AVAILABLE", "", "", ""},
    };
    for (int i = 0; i < 3; ++i) {
        std::strcpy(rows[i].codeText, texts[i].code);
        std::strcpy(rows[i].name, texts[i].name);
        std::strcpy(rows[i].amount, texts[i].amount);
        std::strcpy(rows[i].rateText, texts[i].rate);
        std::strcpy(rows[i].date, texts[i].date);
        std::strcpy(rows[i].time, texts[i].time);
    }
    const bool selected[3] = {true, true, true};
    // A header line comes first, then one line per selected row, with fields split by tabs and
    // each line ended by CRLF. The tab, CR and LF inside GBP's name each become a space ("Pound of
    // Britain"), which keeps the columns aligned.
    const std::string whole = "Code\tName\tAmount\tRate\tDate\tTime\r\n"
                              "JPY\tJapanese Yen\t 13203.25\t1 EUR =  132.032500 JPY\t6/21/2025\t4:00pm\r\n"
                              "GBP\tPound of  Britain\tNOT AVAILABLE\t\t6/24/2025\t9:00pm\r\n"
                              "XYZ\t\tNOT AVAILABLE\t\t\t\r\n";
    char text[512];
    // The return value is the full length of the text, not the number of bytes stored.
    ASSERT_EQ(board::ComposeCopyText(rows, selected, 3, text, sizeof text), whole.size());
    EXPECT_EQ(std::string(text), whole);

    const bool second[3] = {false, true, false};
    board::ComposeCopyText(rows, second, 3, text, sizeof text);
    EXPECT_EQ(std::string(text),
              "Code\tName\tAmount\tRate\tDate\tTime\r\nGBP\tPound of  Britain\tNOT AVAILABLE\t\t6/24/2025\t9:00pm\r\n");

    // Cut to the room given, never beyond it.
    for (size_t capacity : {size_t{0}, size_t{1}, size_t{20}, whole.size(), whole.size() + 1}) {
        SCOPED_TRACE(capacity);
        // Four '#' guard bytes sit past the stated capacity, to catch any write beyond it.
        std::vector<char> buffer(capacity + 4, '#');
        // Like snprintf, the result is always the whole length. A capacity of n stores n-1
        // characters plus the terminator, and a capacity of 0 stores nothing.
        EXPECT_EQ(board::ComposeCopyText(rows, selected, 3, buffer.data(), capacity), whole.size());
        if (capacity)
            EXPECT_EQ(std::string(buffer.data()), whole.substr(0, capacity - 1));
        EXPECT_EQ(std::string(buffer.data() + capacity, 4), "####");
    }
}

TEST(BoardText, PickerFindsByNameOrCode)
{
    const struct {
        const char* typed;
        const char* code;
        const char* name;
        int rank;
    } cases[] = {
        {"JPY", "JPY", "Japanese Yen", 1},      {"jpy", "JPY", "Japanese Yen", 1},
        {" jpy ", "JPY", "Japanese Yen", 1},    {"JP", "JPY", "Japanese Yen", 2},
        {"yen", "JPY", "Japanese Yen", 2},      {"japanese y", "JPY", "Japanese Yen", 2},
        {"dollar", "USD", "US Dollar", 2},      {"usd", "AUD", "Australian Dollar", 0},
        {"PY", "JPY", "Japanese Yen", 0},       {"Yens", "JPY", "Japanese Yen", 0},
        {"", "JPY", "Japanese Yen", 2},         {"   ", "JPY", "Japanese Yen", 2},
        {"eur", "EUR", "", 1},                  {"euro", "EUR", "Euro", 2},
        {"japanese yen and more", "JPY", "Japanese Yen", 0},
    };
    // From these cases, rank 1 is the trimmed text equal to the code in any case. Rank 2 is text
    // that begins the code, the name or one of its words, and empty or blank text also ranks 2.
    // Rank 0 covers anything else, such as "PY" inside the code, "Yens" past a word's end, or text
    // longer than the name.
    for (const auto& c : cases)
        EXPECT_EQ(board::PickerRank(c.typed, c.code, c.name), c.rank) << '"' << c.typed << "\" for " << c.name;
}

}  // namespace
