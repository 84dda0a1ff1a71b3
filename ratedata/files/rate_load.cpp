// The load of currency.dat and rate.dat from the WorkArea into a RateTable:
// header check, name walk for the lists, and the one-pass parse of the quote
// lines in place into the table's single block.
#include <cmath>
#include <cstring>
#include <optional>

#include "numtext/numtext.h"
#include "ratedata/files/rate_files.h"

namespace {

uint64_t AlignUp(uint64_t value, uint64_t alignment)
{
    return (value + alignment - 1) / alignment * alignment;
}

// One forward scan over rate.dat's bytes; all searches share the byte count.
struct RateScan {
    char* cursor;
    uint32_t remaining;
};

// Finds byte c and moves past it; null when nothing remains or c is absent.
char* SearchByte(RateScan& scan, char c)
{
    if (scan.remaining == 0)
        return nullptr;
    auto* hit = static_cast<char*>(std::memchr(scan.cursor, c, scan.remaining));
    if (!hit)
        return nullptr;
    scan.remaining -= static_cast<uint32_t>(hit - scan.cursor) + 1;
    scan.cursor = hit + 1;
    return hit;
}

// The symbol field and the three texts of one quote line; the texts are
// NUL-terminated in place, the symbol is left as it stands.
struct QuoteLine {
    const char* symbol;
    uint32_t symbolLength;
    const char* rate;
    const char* date;
    uint32_t dateLength;
    const char* time;
    uint32_t timeLength;
};

// Searches past the opening double quote, then ends the text at the closing
// one; the length counts the NUL written over it.
uint32_t ScanQuotedText(RateScan& scan, const char** text, uint32_t* length)
{
    if (!SearchByte(scan, '"'))
        return 0;
    *text = scan.cursor;
    char* end = SearchByte(scan, '"');
    if (!end)
        return 0;
    *end = '\0';
    *length = static_cast<uint32_t>(end - *text) + 1;
    return 1;
}

// Symbol up to the first comma, rate up to the next, the quoted date, a comma,
// the quoted time, then anything up to CR and LF. 0 when a search fails.
uint32_t ScanQuoteLine(RateScan& scan, QuoteLine& line)
{
    line.symbol = scan.cursor;
    const char* symbolEnd = SearchByte(scan, ',');
    if (!symbolEnd)
        return 0;
    line.symbolLength = static_cast<uint32_t>(symbolEnd - line.symbol);
    line.rate = scan.cursor;
    char* rateEnd = SearchByte(scan, ',');
    if (!rateEnd)
        return 0;
    *rateEnd = '\0';
    return ScanQuotedText(scan, &line.date, &line.dateLength) && SearchByte(scan, ',') &&
        ScanQuotedText(scan, &line.time, &line.timeLength) && SearchByte(scan, '\r') && SearchByte(scan, '\n');
}

// A rate text that does not convert, or gives a negative or non-finite
// double, stores exactly 0: no quote.
double RateFromText(const char* text)
{
    std::optional<long double> value = TextToRealValue(text);
    const double rate = value ? static_cast<double>(*value) : 0.0;
    return std::isfinite(rate) && rate > 0 ? rate : 0.0;
}

char AsciiUpper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// True when a line's symbol field is the one requested for the code at
// `code` (its first three bytes): USDxxx=X, quoted or bare, in either case.
bool SymbolNamesCode(const char* symbol, uint32_t length, const char* code)
{
    if (length >= 2 && symbol[0] == '"' && symbol[length - 1] == '"') {
        ++symbol;
        length -= 2;
    }
    const char expected[] = {'U', 'S', 'D', AsciiUpper(code[0]), AsciiUpper(code[1]), AsciiUpper(code[2]), '=', 'X'};
    if (length != sizeof expected)
        return false;
    for (uint32_t i = 0; i < length; ++i)
        if (AsciiUpper(symbol[i]) != expected[i])
            return false;
    return true;
}

// Text storage: the N rates as doubles first (aligned), then the texts.
struct TextStorage {
    double* rates;
    char* texts;
    size_t textRoom;
};

// Copies length bytes to the storage's free room and returns the copy.
const char* StoreText(TextStorage& storage, const char* text, uint32_t length)
{
    char* copy = storage.texts;
    std::memcpy(copy, text, length);
    storage.texts += length;
    storage.textRoom -= length;
    return copy;
}

// Parses every quote line, filling record k and its storage as line k
// completes. Nonzero when exactly count lines complete and their texts fit,
// and, when expectedCodes (currency.dat's N codes) is given, line k names the
// symbol of code k.
uint32_t ParseQuoteLines(char* bytes, uint32_t size, uint32_t count, RateRecord* records, char* storageBytes,
                         size_t storageSize, const char* expectedCodes)
{
    // Each line takes at least 9 delimiter bytes, so a storage smaller than
    // the doubles alone can never hold count lines.
    if (storageSize / sizeof(double) < count)
        return 0;
    TextStorage storage{reinterpret_cast<double*>(storageBytes), storageBytes + sizeof(double) * count,
                        storageSize - sizeof(double) * count};
    RateScan scan{bytes, size};
    QuoteLine line;
    uint32_t complete = 0;
    while (ScanQuoteLine(scan, line)) {
        if (complete == count)
            return 0;  // a complete line beyond the last currency
        if (static_cast<uint64_t>(line.dateLength) + line.timeLength > storage.textRoom)
            return 0;
        if (expectedCodes &&
            !SymbolNamesCode(line.symbol, line.symbolLength, expectedCodes + sizeof(CurrencyCode) * complete))
            return 0;
        RateRecord& record = records[complete];
        storage.rates[complete] = RateFromText(line.rate);
        record.rate = &storage.rates[complete];
        record.date = StoreText(storage, line.date, line.dateLength);
        record.dateLength = line.dateLength;
        record.time = StoreText(storage, line.time, line.timeLength);
        record.timeLength = line.timeLength;
        ++complete;
    }
    return complete == count;
}

// Names in currency.dat's name area, counted up to limit; a last name without
// its own NUL counts, as the load ends it at the end of the area.
uint32_t CountCurrencyNames(const char* currencyBytes, uint32_t currencySize, uint32_t limit)
{
    CurrencyNameWalk walk = BeginCurrencyNames(currencyBytes, currencySize, limit);
    uint32_t names = 0;
    while (NextCurrencyName(walk))
        ++names;
    return names;
}

bool HasPositiveForeignRate(const RateTableRecord& table)
{
    for (int32_t i = 0; i < table.CurrencyCount; ++i)
        if (table.codes[i] != BASE_CURRENCY_CODE && *table.records[i].rate > 0)
            return true;
    return false;
}

// The load itself; with checkSymbols each line must name its currency.
uint32_t LoadWorkArea(RateTableRecord& table, char* workArea, uint32_t currencySize, uint32_t rateSize,
                      const RateLoadHooks& hooks, bool checkSymbols)
{
    RateTablePlan plan;
    if (!PlanRateTable(workArea, currencySize, rateSize, &plan))
        return 0;
    workArea[currencySize] = '\0';  // ends a last name that has no NUL of its own
    char* rateBytes = workArea + currencySize + 1;

    if (hooks.resetLists)
        hooks.resetLists(hooks.context);
    table.CurrencyCount = static_cast<int32_t>(plan.count);
    CurrencyNameWalk walk = BeginCurrencyNames(workArea, currencySize, plan.count);
    while (const char* name = NextCurrencyName(walk)) {
        if (hooks.addName)
            hooks.addName(hooks.context, name);
    }

    ReleaseRateTableBlock(table, hooks);
    auto* block = static_cast<char*>(hooks.allocateBlock(hooks.context, plan.blockSize));
    if (!block)
        return 0;
    table.codes = reinterpret_cast<CurrencyCode*>(block);
    table.records = reinterpret_cast<RateRecord*>(block + plan.recordsOffset);
    if (!ParseQuoteLines(rateBytes, rateSize, plan.count, table.records, block + plan.storageOffset,
                         plan.blockSize - plan.storageOffset, checkSymbols ? workArea + 4 : nullptr))
        return 0;

    std::memcpy(table.codes, workArea + 4, sizeof(CurrencyCode) * plan.count);
    table.usable = true;
    table.BaseIndex = -1;
    for (uint32_t i = 0; i < plan.count; ++i) {
        if (table.codes[i] == BASE_CURRENCY_CODE) {
            table.BaseIndex = static_cast<int32_t>(i);
            return 1;
        }
    }
    return 0;
}

}  // namespace

uint32_t PlanRateTable(const char* currencyBytes, uint32_t currencySize, uint32_t rateSize, RateTablePlan* plan)
{
    if (currencySize < 4)
        return 0;
    const auto* header = reinterpret_cast<const unsigned char*>(currencyBytes);
    uint32_t count = header[0] | header[1] << 8 | header[2] << 16 | static_cast<uint32_t>(header[3]) << 24;
    if (count == 0 || 4 + uint64_t{sizeof(CurrencyCode)} * count > currencySize)
        return 0;
    uint64_t recordsOffset = AlignUp(uint64_t{sizeof(CurrencyCode)} * count, alignof(RateRecord));
    uint64_t storageOffset = AlignUp(recordsOffset + uint64_t{sizeof(RateRecord)} * count, alignof(double));
    uint64_t blockSize = storageOffset + rateSize;
    if (blockSize > UINT32_MAX || blockSize > SIZE_MAX)
        return 0;
    // Every currency needs its name: a list shorter than the table would put
    // names and rates out of step.
    if (CountCurrencyNames(currencyBytes, currencySize, count) < count)
        return 0;
    *plan = RateTablePlan{count, static_cast<size_t>(recordsOffset), static_cast<size_t>(storageOffset),
                          static_cast<size_t>(blockSize)};
    return 1;
}

CurrencyNameWalk BeginCurrencyNames(const char* currencyBytes, uint32_t currencySize, uint32_t count)
{
    uint32_t namesStart = 4 + static_cast<uint32_t>(sizeof(CurrencyCode)) * count;
    return CurrencyNameWalk{currencyBytes + namesStart, currencySize - namesStart, count};
}

const char* NextCurrencyName(CurrencyNameWalk& walk)
{
    if (walk.namesLeft == 0 || walk.remaining == 0)
        return nullptr;
    const char* name = walk.cursor;
    --walk.namesLeft;
    const auto* end = static_cast<const char*>(std::memchr(name, '\0', walk.remaining));
    if (!end) {
        walk.remaining = 0;  // the last name runs to the end of the area
        return name;
    }
    walk.remaining -= static_cast<uint32_t>(end - name) + 1;
    walk.cursor = end + 1;
    return name;
}

void ReleaseRateTableBlock(RateTableRecord& table, const RateLoadHooks& hooks)
{
    if (table.records)
        hooks.releaseBlock(hooks.context, table.codes);
    table.codes = nullptr;
    table.records = nullptr;
    table.usable = false;
}

uint32_t LoadRateTableFromWorkArea(RateTableRecord& table, char* workArea, uint32_t currencySize, uint32_t rateSize,
                                   const RateLoadHooks& hooks)
{
    return LoadWorkArea(table, workArea, currencySize, rateSize, hooks, false);
}

uint32_t CheckDownloadedWorkArea(RateTableRecord& table, char* workArea, uint32_t currencySize, uint32_t rateSize,
                                 const RateLoadHooks& hooks)
{
    return LoadWorkArea(table, workArea, currencySize, rateSize, hooks, true) && HasPositiveForeignRate(table);
}
