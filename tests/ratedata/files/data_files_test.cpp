// The data files under Wine: currency.dat written byte for byte, both files
// read back into the rate table and into two real (hidden) combo boxes, the
// state after each failure, and the check of a downloaded pair of files.
#include <windows.h>

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "currency/page_layout.h"
#include "ratedata/files/rate_files_win32.h"
#include "resources/resource.h"
#include "tests/ratedata/files/rate_fixture.h"
#include "tests/support/test_support_win32.h"

namespace {

// Two lists as the main window has them, refilled by every load.
HWND DomesticList = nullptr;
// The hooks below are capture-free lambdas and SendToLists ignores its context, so the lists are
// reached through these globals, which SetUp fills and TearDown clears.
HWND ForeignList = nullptr;

void SendToLists(void*, UINT message, LPARAM lParam)
{
    for (HWND list : {DomesticList, ForeignList})
        SendMessageA(list, message, 0, lParam);
}

// The reset hook empties both boxes and the add hook appends each name to both, so after every
// load each box must hold exactly the loaded names.
const CurrencyListHooks LISTS{
    nullptr, [](void* context) { SendToLists(context, CB_RESETCONTENT, 0); },
    [](void* context, const char* name) { SendToLists(context, CB_ADDSTRING, reinterpret_cast<LPARAM>(name)); }};

// Each test gets its own temporary folder, set as DataDirectory, and a hidden parent window
// holding the two combo boxes.
class DataFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Loads and writes that use DataDirectory then act inside this test's folder.
        lstrcpyA(DataDirectory, folder.c_str());

        HINSTANCE instance = GetModuleHandleA(nullptr);
        // WS_POPUP without WS_VISIBLE keeps the parent hidden. The boxes are its children, so
        // DestroyWindow in TearDown removes them too.
        parent = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, instance, nullptr);
        DomesticList = MakeList(IDC_DOMESTIC);
        ForeignList = MakeList(IDC_FOREIGN);
        ASSERT_TRUE(parent && DomesticList && ForeignList);
    }

    void TearDown() override
    {
        ReleaseRateTable();
        // Resetting the global record after the release lets the next test start with no table.
        RateTable = RateTableRecord{};
        DestroyWindow(parent);
        DomesticList = ForeignList = nullptr;
    }

    HWND MakeList(int id)
    {
        return CreateWindowExA(0, "COMBOBOX", "", WS_CHILD | WS_VSCROLL | CBS_DROPDOWNLIST, 0, 0, 100, 200, parent,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleA(nullptr), nullptr);
    }

    std::string Path(const std::string& name) const { return temp.File(name); }

    void Write(const std::string& name, const std::string& bytes)
    {
        ASSERT_TRUE(support::WriteFileBytes(Path(name), bytes));
    }

    std::string Read(const std::string& name) { return support::ReadFileBytes(Path(name)); }

    void WritePair(const std::vector<std::string>& codes, const std::string& rate,
                   const char* currencyName = "currency.dat", const char* rateName = "rate.dat")
    {
        Write(currencyName, CurrencyFileForCodes(codes));
        Write(rateName, rate);
    }

    static std::vector<std::string> Texts(HWND list)
    {
        std::vector<std::string> texts;
        LRESULT count = SendMessageA(list, CB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i) {
            // CB_GETLBTEXTLEN gives the length without the nul. The string's own terminator slot
            // takes the nul that CB_GETLBTEXT writes.
            std::string text(SendMessageA(list, CB_GETLBTEXTLEN, i, 0), '\0');
            SendMessageA(list, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text.data()));
            texts.push_back(text);
        }
        return texts;
    }

    support::TempFolder temp{"kelvix-ratedata"};
    // This binds to temp's path, so it must stay declared after temp; members are built in
    // declaration order.
    const std::string& folder = temp.Path();
    HWND parent = nullptr;
};

std::string Lines(const std::vector<std::string>& codes)
{
    std::string lines;
    for (const std::string& code : codes)
        lines += QuoteLine(code, "1.25");
    return lines;
}

// The list texts the tests expect for a set of codes: the code followed by " name".
std::vector<std::string> Names(const std::vector<std::string>& codes)
{
    std::vector<std::string> names;
    for (const std::string& code : codes)
        names.push_back(code + " name");
    return names;
}

// n currencies with three-letter codes AAA, AAB, ... and numbered names.
OptionList NumberedOptions(int n)
{
    std::vector<std::pair<std::string, std::string>> codeNames;
    for (int i = 0; i < n; ++i) {
        // Codes run AAA to AAZ, then ABA onward; for example i = 27 gives A, 'A' + 1, 'A' + 1 =
        // ABB.
        std::string code = {'A', static_cast<char>('A' + i / 26), static_cast<char>('A' + i % 26)};
        codeNames.emplace_back(code, "Currency number " + std::to_string(i));
    }
    return MakeOptionList(codeNames);
}

TEST_F(DataFiles, CurrencyFileIsWrittenByteForByte)
{
    OptionList two = MakeOptionList({{"AED", "UAE Dirham"}, {"USD", "U.S. Dollar"}});
    ASSERT_NE(WriteCurrencyFile(DataDirectory, "currency.dat", two.Top(), two.Count()), 0u);
    EXPECT_EQ(Read("currency.dat"), std::string("\2\0\0\0AED\0USD\0UAE Dirham\0U.S. Dollar\0", 35));

    // A shorter list replaces a longer file whole.
    OptionList longer = NumberedOptions(160);
    OptionList shorter = NumberedOptions(150);
    ASSERT_NE(WriteCurrencyFile(DataDirectory, "currency.dat", longer.Top(), longer.Count()), 0u);
    ASSERT_NE(WriteCurrencyFile(DataDirectory, "currency.dat", shorter.Top(), shorter.Count()), 0u);
    std::string bytes = Read("currency.dat");
    EXPECT_EQ(bytes, CurrencyFileBytes(shorter));
    EXPECT_EQ(bytes.substr(bytes.size() - 20), std::string("Currency number 149\0", 20));
}

TEST_F(DataFiles, CurrencyFileRefusedLeavesNoNewFile)
{
    OptionList two = MakeOptionList({{"AED", "UAE Dirham"}, {"USD", "U.S. Dollar"}});
    // A folder that does not exist fails. A count of 0 is then refused, and the existing file
    // keeps its bytes.
    EXPECT_EQ(WriteCurrencyFile((folder + "\\missing").c_str(), "currency.dat", two.Top(), two.Count()), 0u);
    Write("currency.dat", "former");
    EXPECT_EQ(WriteCurrencyFile(DataDirectory, "currency.dat", two.Top(), 0), 0u);
    EXPECT_EQ(Read("currency.dat"), "former");
}

TEST_F(DataFiles, SnapshotLoadsIntoTableAndLists)
{
    const std::vector<SnapshotCurrency> currencies = ReadSnapshotRates();
    ASSERT_EQ(currencies.size(), 169u);
    OptionList options = SnapshotOptions(currencies);
    ASSERT_NE(WriteCurrencyFile(DataDirectory, "currency.dat", options.Top(), options.Count()), 0u);
    Write("rate.dat", SnapshotQuoteLines(currencies));

    // Two loads must give the same 169 texts, not 338, because the reset hook runs before the
    // names are added.
    for (int load = 1; load <= 2; ++load) {  // a second load replaces, never appends
        SCOPED_TRACE(load);
        ASSERT_NE(LoadRateTable(LISTS), 0u);
        std::vector<std::string> names;
        for (const SnapshotCurrency& currency : currencies)
            names.push_back(currency.code + " name");
        EXPECT_EQ(Texts(DomesticList), names);
        EXPECT_EQ(Texts(ForeignList), names);
        ASSERT_EQ(RateTable.CurrencyCount, 169);
        // The base index must be in range and name the base currency, whose rate is exactly 1.0.
        ASSERT_TRUE(RateTableHasIndex(RateTable, RateTable.BaseIndex));
        EXPECT_EQ(RateTable.codes[RateTable.BaseIndex], BASE_CURRENCY_CODE);
        EXPECT_EQ(*RateTable.records[RateTable.BaseIndex].rate, 1.0);
        for (int i = 0; i < 169; ++i) {
            char code[5];
            CurrencyCodeToText(RateTable.codes[i], code);
            EXPECT_EQ(code, currencies[i].code);
            EXPECT_STREQ(RateTable.records[i].date, "6/25/2025");
            EXPECT_STREQ(RateTable.records[i].time, "9:00pm");
        }
    }
    // After the release the records pointer is null, and releasing again with no table must be
    // harmless.
    ReleaseRateTable();
    EXPECT_EQ(RateTable.records, nullptr);
    ReleaseRateTable();  // no table: nothing to do
}

TEST_F(DataFiles, FailedLoadLeavesTheStateOfItsKind)
{
    const std::vector<std::string> first = {"AED", "USD", "EUR"};
    const std::vector<std::string> next = {"GBP", "USD", "JPY"};
    struct Case {
        const char* what;
        std::string currency;
        std::string rate;
        bool listsRefilled;
    };
    // A missing file or files past the WorkArea keep the first table, its lists and its usable
    // flag. One rate line more than the currencies refills the lists with the next codes but marks
    // the table unusable. USD sits at index 1 in both sets, so BaseIndex is 1 every time.
    const Case cases[] = {
        {"currency.dat missing", "", Lines(next), false},
        {"rate.dat missing", CurrencyFileForCodes(next), "", false},
        {"files together beyond the WorkArea", CurrencyFileForCodes(next),
         Lines(next) + std::string(WORK_AREA_SIZE, ' '), false},
        {"N + 1 lines", CurrencyFileForCodes(next), Lines(next) + QuoteLine("EUR", "0.9"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WritePair(first, Lines(first));
        ASSERT_NE(LoadRateTable(LISTS), 0u);
        // Keeping the address shows that a failed load leaves the first table's code array in
        // place.
        const CurrencyCode* firstCodes = RateTable.codes;

        DeleteFileA(Path("currency.dat").c_str());
        DeleteFileA(Path("rate.dat").c_str());
        if (!c.currency.empty())
            Write("currency.dat", c.currency);
        if (!c.rate.empty())
            Write("rate.dat", c.rate);
        EXPECT_EQ(LoadRateTable(LISTS), 0u);
        EXPECT_EQ(Texts(DomesticList), Names(c.listsRefilled ? next : first));
        EXPECT_EQ(Texts(ForeignList), Names(c.listsRefilled ? next : first));
        EXPECT_EQ(RateTable.usable, !c.listsRefilled);
        if (!c.listsRefilled) {
            EXPECT_EQ(RateTable.codes, firstCodes);
        }
        EXPECT_EQ(RateTable.BaseIndex, 1);
    }
}

TEST_F(DataFiles, CheckRateFilesTouchesNoListAndNoTable)
{
    WritePair({"AED", "USD"}, Lines({"AED", "USD"}));
    ASSERT_NE(LoadRateTable(LISTS), 0u);
    const RateTableRecord loaded = RateTable;

    struct Case {
        const char* what;
        std::vector<std::string> codes;
        std::string rate;
        uint32_t result;
    };
    // Only the complete pair gives 1. One line too many or too few, no USD, or files past the
    // WorkArea each give 0.
    const Case cases[] = {
        {"complete pair", {"EUR", "USD", "JPY"}, Lines({"EUR", "USD", "JPY"}), 1},
        {"a line too many", {"EUR", "USD"}, Lines({"EUR", "USD", "JPY"}), 0},
        {"a line too few", {"EUR", "USD"}, Lines({"EUR"}), 0},
        {"no dollar", {"EUR", "JPY"}, Lines({"EUR", "JPY"}), 0},
        {"beyond the WorkArea", {"EUR", "USD"}, Lines({"EUR", "USD"}) + std::string(WORK_AREA_SIZE, ' '), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The checked files use other names, so the loaded currency.dat and rate.dat are not
        // touched.
        WritePair(c.codes, c.rate, "check-currency.dat", "check-rate.dat");
        EXPECT_EQ(CheckRateFiles(DataDirectory, "check-currency.dat", "check-rate.dat"), c.result);
        // After each check, the lists, the code array, the count and the usable flag must be those
        // of the earlier load.
        EXPECT_EQ(Texts(DomesticList), Names({"AED", "USD"}));
        EXPECT_EQ(RateTable.codes, loaded.codes);
        EXPECT_EQ(RateTable.CurrencyCount, 2);
        EXPECT_TRUE(RateTable.usable);
    }
    // A rate file that does not exist also gives 0.
    EXPECT_EQ(CheckRateFiles(DataDirectory, "check-currency.dat", "no-such-file.dat"), 0u);
}

}  // namespace
