// Small rate tables for the conversion tests, laid out like a loaded table:
// the quotes packed unaligned in one text block, the dates and times after
// them, each text exactly as long as its record says.
#ifndef KELVIX_TESTS_CONVERSION_RATE_TABLE_FIXTURE_H
#define KELVIX_TESTS_CONVERSION_RATE_TABLE_FIXTURE_H

#include <cstring>
#include <string>
#include <vector>

#include "ratedata/files/rate_table.h"

struct QuoteRow {
    const char* code;
    double rate;
    std::string date;
    std::string time;
};

class RateTableFixture {
public:
    explicit RateTableFixture(const std::vector<QuoteRow>& rows, int32_t baseIndex = -2)
    {
        size_t size = 1;  // one leading byte so that no double is aligned
        for (const QuoteRow& row : rows)
            size += sizeof(double) + row.date.size() + 1 + row.time.size() + 1;
        storage_.assign(size, '\0');
        codes_.resize(rows.size());
        records_.resize(rows.size());

        char* next = storage_.data() + 1;
        for (size_t i = 0; i < rows.size(); ++i) {
            codes_[i] = CurrencyCodeFromText(rows[i].code);
            std::memcpy(next, &rows[i].rate, sizeof(double));
            records_[i].rate = reinterpret_cast<const double*>(next);
            next += sizeof(double);
            records_[i].date = Place(next, rows[i].date, records_[i].dateLength);
            records_[i].time = Place(next, rows[i].time, records_[i].timeLength);
        }
        table.codes = codes_.data();
        table.records = records_.data();
        table.CurrencyCount = static_cast<int32_t>(rows.size());
        table.BaseIndex = baseIndex != -2 ? baseIndex : FirstDollar();
        table.usable = true;
    }

    int32_t IndexOf(const char* code) const
    {
        for (size_t i = 0; i < codes_.size(); ++i)
            if (codes_[i] == CurrencyCodeFromText(code))
                return static_cast<int32_t>(i);
        return -1;
    }

    RateTableRecord table;

private:
    static const char* Place(char*& next, const std::string& text, uint32_t& length)
    {
        char* placed = next;
        std::memcpy(placed, text.c_str(), text.size() + 1);
        length = static_cast<uint32_t>(text.size() + 1);
        next += length;
        return placed;
    }

    int32_t FirstDollar() const
    {
        for (size_t i = 0; i < codes_.size(); ++i)
            if (codes_[i] == BASE_CURRENCY_CODE)
                return static_cast<int32_t>(i);
        return -1;
    }

    std::vector<char> storage_;
    std::vector<CurrencyCode> codes_;
    std::vector<RateRecord> records_;
};

// The table of the worked examples. The dollar's own quote is 0 on purpose:
// it is never read.
inline std::vector<QuoteRow> ExampleQuotes()
{
    return {
        {"USD", 0.0, "6/9/2008", "4:00pm"},     {"EUR", 0.8123, "6/9/2008", "4:05pm"},
        {"JPY", 107.25, "6/10/2008", "4:10pm"}, {"GBP", 0.0, "6/9/2008", "4:15pm"},
        {"ZWD", 4.0e8, "6/8/2008", "9:00am"},   {"KWD", 0.3, "6/8/2008", "9:30am"},
    };
}

#endif
