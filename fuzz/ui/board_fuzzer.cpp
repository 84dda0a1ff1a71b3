// Fuzzes the board's readers of outside bytes. Input: one byte with the
// length of a quote's date text, that many bytes, then the rest as both the
// time text and a stored BoardCurrencies value. The texts are given in blocks
// of exactly their length (as the table's records give them), so a read past
// them is caught; every text a row or the copy holds must end within its
// field, and the stored list may hold only sound codes, each once.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "settings/board_currencies.h"
#include "ui/board/board_list.h"
#include "ui/board/board_text.h"

namespace {

template <size_t N>
void ExpectEnded(const char (&field)[N])
{
    if (!std::memchr(field, '\0', N))
        std::abort();
}

void ExpectSoundList(const BoardCurrencyList& list)
{
    if (list.count > BOARD_CURRENCY_CAPACITY)
        std::abort();
    for (uint32_t i = 0; i < list.count; ++i)
        if (!IsBoardCurrencyCode(list.codes[i]) || FindBoardCurrency(list, list.codes[i]) != static_cast<int32_t>(i))
            std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t first = data[0];
    size_t dateSize = first;
    ++data;
    --size;
    if (dateSize > size)
        dateSize = size;
    const size_t timeSize = size - dateSize;

    BoardCurrencyList list;
    ReadBoardCurrencies(data + dateSize, timeSize, list);
    ExpectSoundList(list);

    // Texts with their NUL, each in a block of exactly that many bytes.
    std::vector<char> date(data, data + dateSize);
    std::vector<char> time(data + dateSize, data + size);
    date.push_back('\0');
    time.push_back('\0');
    const double rates[3] = {1.0, 0.8123, 107.25};
    const CurrencyCode codes[3] = {CurrencyCodeOf("USD"), CurrencyCodeOf("EUR"), CurrencyCodeOf("JPY")};
    RateRecord records[3];
    for (int i = 0; i < 3; ++i)
        records[i] = RateRecord{&rates[i], date.data(), static_cast<uint32_t>(date.size()), time.data(),
                                static_cast<uint32_t>(time.size())};
    RateTableRecord table{const_cast<CurrencyCode*>(codes), records, 3, 0, true};

    board::Row rows[3] = {};
    board::Followed followed;
    followed.base = CurrencyCodeOf("EUR");
    followed.baseAmount = 123.45;
    for (int i = 0; i < 3; ++i) {
        board::ComposeRow(table, followed.base, codes[i], board::DayNumber(2025, 6, 25), rows[i]);
        board::ComposeAmount(followed, rows[i]);
        std::memcpy(rows[i].name, time.data(), time.size() < sizeof rows[i].name ? time.size() : 0);
        for (const auto* field : {&rows[i].date, &rows[i].time})
            ExpectEnded(*field);
        ExpectEnded(rows[i].rateText);
        ExpectEnded(rows[i].amount);
        ExpectEnded(rows[i].age);
        ExpectEnded(rows[i].name);
    }
    const bool selected[3] = {true, true, true};
    const size_t length = board::ComposeCopyText(rows, selected, 3, nullptr, 0);
    std::vector<char> copy(length + 1);
    if (board::ComposeCopyText(rows, selected, 3, copy.data(), copy.size()) != length || copy[length] != '\0' ||
        std::memchr(copy.data(), '\0', length))
        std::abort();
    uint32_t order[3];
    board::SortOrder(rows, 3, board::DATE_COLUMN, first & 1, order);
    if (order[0] + order[1] + order[2] != 3)
        std::abort();
    board::PickerRank(time.data(), "JPY", date.data());
    return 0;
}
