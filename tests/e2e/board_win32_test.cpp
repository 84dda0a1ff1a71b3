// The currency board in a user's hands, under Wine through real input,
// against the test server (which relays the data download to the rate
// service): opened from the menu and by Ctrl+B, its rows checked pair by pair
// against the main window's own texts and following what is typed there; the
// list edited by keyboard and mouse, copied, and kept at exit only once
// changed; a kept currency an update no longer lists; stored lists of every
// damaged shape. The data files never change.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "resources/resource.h"
#include "tests/e2e/driver_win32.h"
#include "tests/e2e/end_to_end_fixture_win32.h"
#include "tests/support/test_support_win32.h"

using namespace e2e;

namespace {

const char* const BOARD_CLASS = "KelvixBoardClass";
constexpr int COLUMNS = 7;
enum { NAME, CODE, AMOUNT, RATE, DATE, TIME, AGE };
const std::vector<std::string> FIVE_VALUES = {"CurrencyPair", "DecimalPlace", "DomesticCurrency",
                                              "LastDomesticCurrency", "LastForeignCurrency"};

std::string Proxy()
{
    const char* proxy = std::getenv("http_proxy");
    return proxy ? proxy : "";
}

void TestServer(const std::string& pathAndQuery)
{
    ASSERT_EQ(support::TestServerControl(pathAndQuery), "ok") << pathAndQuery;
}

// Codes as the registry value holds them: four bytes each.
std::string Kept(std::initializer_list<const char*> codes)
{
    std::string bytes;
    for (const char* code : codes)
        bytes += CodeBytes(code);
    return bytes;
}

// The second line of the information text: "1 EUR =  132.032500 JPY".
std::string RateLine(const std::string& information)
{
    const size_t start = information.find("\r\n") + 2;
    return information.substr(start, information.find("\r\n", start) - start);
}

// Letters typed as a user types them (lower case).
void TypeLetters(const char* text)
{
    for (const char* c = text; *c; ++c)
        PressKeys({static_cast<WORD>(*c >= 'a' && *c <= 'z' ? *c - 'a' + 'A' : *c)});
}

class KelvixBoard : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(Proxy().empty()) << "run through tests/support/run-with-servers";
        TestServer("/test/scenario?name=service");
        ASSERT_NO_FATAL_FAILURE(PrepareProfile());
    }

    void TearDown() override
    {
        Release(kelvix);
        TestServer("/test/scenario?name=service");
    }

    // The service's currencies, downloaded once; euro to yen selected.
    void PrepareProfile()
    {
        ASSERT_NO_FATAL_FAILURE(DownloadedProfile(kelvix, Proxy()));
        WriteSetting("LastDomesticCurrency", REG_DWORD, CodeBytes("EUR"));
        WriteSetting("LastForeignCurrency", REG_DWORD, CodeBytes("JPY"));
        currencyBefore = support::ReadFileBytes(DataFolder() + "\\currency.dat");
        ratesBefore = support::ReadFileBytes(DataFolder() + "\\rate.dat");
    }

    void Start() { LaunchQuietly(kelvix, controls, Proxy()); }

    // Closed as the close box closes it: the process ends cleanly and the
    // data files are as they were.
    void Close()
    {
        PostMessageA(kelvix.window, WM_CLOSE, 0, 0);
        EXPECT_EQ(WaitForExit(kelvix), 0);
        Release(kelvix);
        EXPECT_TRUE(support::ReadFileBytes(DataFolder() + "\\currency.dat") == currencyBefore) << "currency.dat changed";
        EXPECT_TRUE(support::ReadFileBytes(DataFolder() + "\\rate.dat") == ratesBefore) << "rate.dat changed";
    }

    bool WaitForBoard()
    {
        if (!WaitUntil([&] { return (board = FindKelvixWindow(kelvix, BOARD_CLASS)) != nullptr; }))
            return false;
        list = FindChild(board, WC_LISTVIEWA, IDC_BOARD_LIST);
        return list != nullptr;
    }

    std::vector<std::vector<std::string>> Rows()
    {
        std::vector<std::vector<std::string>> rows;
        for (int i = 0; i < ListViewCount(list); ++i)
            rows.push_back(ListViewRow(kelvix, list, i, COLUMNS));
        return rows;
    }

    std::vector<std::string> Column(int column)
    {
        std::vector<std::string> texts;
        for (const auto& row : Rows())
            texts.push_back(row[column]);
        return texts;
    }

    // The rows once their codes are these (or the driver's time is up).
    std::vector<std::string> WaitForCodes(const std::vector<std::string>& codes)
    {
        std::vector<std::string> shown;
        WaitUntil([&] { return (shown = Column(CODE)) == codes; });
        return shown;
    }

    void Select(HWND mainList, const char* code)
    {
        const int index = IndexOf(CurrencyFileCodes(), code);
        ASSERT_GE(index, 0) << code << " is not in currency.dat";
        Choose(kelvix.window, mainList, index);
    }

    // Every row shows what the main window shows for its pair: the foreign
    // box once that currency is selected there, and the rate line of the
    // information text (or its NOT AVAILABLE).
    void ExpectRowsAsTheMainWindowShowsThem()
    {
        const auto rows = Rows();
        ASSERT_FALSE(rows.empty());
        for (const auto& row : rows) {
            SCOPED_TRACE(row[CODE]);
            Select(controls.foreignList, row[CODE].c_str());
            const std::string information = Text(controls.infoBox);
            if (row[AMOUNT] == "NOT AVAILABLE") {
                EXPECT_EQ(information, "Exchange Rate:\r\nNOT AVAILABLE");
                continue;
            }
            EXPECT_EQ(row[AMOUNT], Text(controls.foreignBox));
            EXPECT_EQ(row[RATE], RateLine(information));
            EXPECT_EQ(ListViewRow(kelvix, list, IndexOf(Column(CODE), row[CODE].c_str()), COLUMNS), row)
                << "the row changed when the pair was selected";
        }
    }

    // Types into the domestic box as a user does: a click, then the keys.
    void TypeAmount(const char* amount)
    {
        BringToFront(kelvix.window);
        Click(controls.domesticBox);
        ASSERT_TRUE(WaitForFocus(kelvix.window, controls.domesticBox));
        SendMessageA(controls.domesticBox, EM_SETSEL, 0, -1);
        TypeKeys(amount);
        ASSERT_TRUE(WaitUntil([&] { return Text(controls.domesticBox) == amount; })) << Text(controls.domesticBox);
    }

    // The board in front with the keyboard focus on its list.
    void FocusBoard()
    {
        BringToFront(board);
        ASSERT_TRUE(WaitForFocus(board, list));
    }

    // Insert, the name or code typed into the picker, Enter.
    void AddByTyping(const char* typed)
    {
        ASSERT_NO_FATAL_FAILURE(FocusBoard());
        PressKeys({VK_INSERT});
        DialogView picker;
        ASSERT_TRUE(WaitForDialog(kelvix, picker)) << "no picker";
        EXPECT_EQ(picker.caption, "Add Currency");
        TypeLetters(typed);
        HWND query = FindChild(picker.window, "Edit", IDC_PICKER_QUERY);
        ASSERT_TRUE(WaitUntil([&] { return Text(query) == typed; })) << Text(query);
        PressKeys({VK_RETURN});
        ASSERT_TRUE(WaitGone(picker.window));
    }

    Kelvix kelvix;
    Controls controls = {};
    HWND board = nullptr;
    HWND list = nullptr;
    std::string currencyBefore, ratesBefore;
};

// Ctrl+B opens the board beside the converter with the default list, each
// row as the main window shows its pair; the rows follow what is typed; the
// menu command opens it again after Escape closed it. Nothing was changed,
// so the registry keeps its five values.
TEST_F(KelvixBoard, OpensShowsThePairsAndFollowsTheTyping)
{
    Start();
    BringToFront(kelvix.window);
    PressKeys({'B'}, VK_CONTROL);
    ASSERT_TRUE(WaitForBoard()) << "Ctrl+B did not open the board";
    EXPECT_EQ(Text(board), "Currency Board");
    EXPECT_EQ(GetWindow(board, GW_OWNER), kelvix.window);
    EXPECT_EQ(WaitForCodes({"EUR", "GBP", "JPY", "AUD", "CAD"}),
              (std::vector<std::string>{"EUR", "GBP", "JPY", "AUD", "CAD"}));
    const auto rows = Rows();
    EXPECT_EQ(rows[0][NAME], "Euro");
    EXPECT_EQ(rows[0][RATE], "1 EUR = 1 EUR");
    EXPECT_EQ(rows[0][AMOUNT], "0");
    EXPECT_EQ(rows[2][NAME], "Japanese Yen");
    EXPECT_EQ(rows[2][DATE], "6/25/2025");
    EXPECT_EQ(rows[2][TIME], "9:00pm");
    EXPECT_NE(rows[2][AGE], "") << "a quote from 2025-06-25 is older than three days";
    // Beside the converter, not on it, where the screen has room (at 96 DPI
    // below it; at 144 DPI a 1024 x 768 screen has none).
    RECT main, beside, overlap;
    GetWindowRect(kelvix.window, &main);
    GetWindowRect(board, &beside);
    if (ScreenDpi() == 96) {
        EXPECT_FALSE(IntersectRect(&overlap, &main, &beside));
    }

    TypeAmount("1.5");
    EXPECT_TRUE(WaitUntil([&] { return Column(AMOUNT)[0] == " 1.50"; })) << Column(AMOUNT)[0];
    ExpectRowsAsTheMainWindowShowsThem();
    TypeAmount("250");
    EXPECT_TRUE(WaitUntil([&] { return Column(AMOUNT)[0] == " 250.00"; })) << Column(AMOUNT)[0];
    ExpectRowsAsTheMainWindowShowsThem();
    ASSERT_NO_FATAL_FAILURE(FocusBoard());
    Sleep(300);  // raised on the display a moment after it is in front
    EXPECT_TRUE(Screenshot(board, E2E_ARTIFACTS "/kelvix-board-" + std::to_string(ScreenDpi()) + "dpi.png"));

    PressKeys({VK_ESCAPE});
    EXPECT_TRUE(WaitUntil([&] { return !IsWindow(board); })) << "Escape did not close it";
    PostMenuCommand(kelvix.window, IDM_CURRENCY_BOARD);
    ASSERT_TRUE(WaitForBoard()) << "the menu command did not open the board";
    EXPECT_EQ(Column(AMOUNT)[0], " 250.00");
    Close();
    EXPECT_EQ(SettingNames(), FIVE_VALUES);
}

// Add by name and by code, remove, move, sort by a header click, choose by
// Enter, copy all, sort from the context menu: the list the user made is
// written at exit and shown again at the next start.
TEST_F(KelvixBoard, TheUsersOwnList)
{
    Start();
    PostMenuCommand(kelvix.window, IDM_CURRENCY_BOARD);
    ASSERT_TRUE(WaitForBoard());
    WaitForCodes({"EUR", "GBP", "JPY", "AUD", "CAD"});

    AddByTyping("swiss");
    EXPECT_EQ(WaitForCodes({"EUR", "GBP", "JPY", "AUD", "CAD", "CHF"}).back(), "CHF");
    EXPECT_TRUE(ListViewSelected(list, 5));
    AddByTyping("nok");
    EXPECT_EQ(WaitForCodes({"EUR", "GBP", "JPY", "AUD", "CAD", "CHF", "NOK"}).back(), "NOK");

    // Home, Down: GBP alone selected; Delete removes it.
    FocusBoard();
    PressKeys({VK_HOME, VK_DOWN});
    ASSERT_TRUE(WaitUntil([&] { return ListViewSelected(list, 1) && !ListViewSelected(list, 0); }));
    PressKeys({VK_DELETE});
    WaitForCodes({"EUR", "JPY", "AUD", "CAD", "CHF", "NOK"});
    // The row after it (JPY) is selected; Alt+Down twice moves it down.
    PressKeys({VK_DOWN, VK_DOWN}, VK_MENU);
    WaitForCodes({"EUR", "AUD", "CAD", "JPY", "CHF", "NOK"});
    PressKeys({VK_UP}, VK_MENU);
    EXPECT_EQ(WaitForCodes({"EUR", "AUD", "JPY", "CAD", "CHF", "NOK"}),
              (std::vector<std::string>{"EUR", "AUD", "JPY", "CAD", "CHF", "NOK"}));

    // A click on the Code header sorts by code; another click (not so soon
    // that the two make a double click) the other way.
    ClickAt(ListViewHeaderPoint(list, CODE));
    WaitForCodes({"AUD", "CAD", "CHF", "EUR", "JPY", "NOK"});
    Sleep(GetDoubleClickTime() + 100);
    ClickAt(ListViewHeaderPoint(list, CODE));
    EXPECT_EQ(WaitForCodes({"NOK", "JPY", "EUR", "CHF", "CAD", "AUD"}),
              (std::vector<std::string>{"NOK", "JPY", "EUR", "CHF", "CAD", "AUD"}));

    // Enter on the selected row (JPY, still selected) makes it the foreign currency.
    FocusBoard();
    PressKeys({VK_RETURN});
    EXPECT_TRUE(WaitUntil([&] { return Selection(controls.foreignList) == IndexOf(CurrencyFileCodes(), "JPY"); }));
    Select(controls.foreignList, "CHF");
    FocusBoard();
    PressKeys({VK_END, VK_UP});  // CAD
    PressKeys({VK_RETURN});
    EXPECT_TRUE(WaitUntil([&] { return Selection(controls.foreignList) == IndexOf(CurrencyFileCodes(), "CAD"); }));
    EXPECT_EQ(RateLine(Text(controls.infoBox)), Rows()[4][RATE]);

    // Ctrl+A, Ctrl+C: every row, with the header, as tab-separated text.
    TypeAmount("100");
    FocusBoard();
    PressKeys({'A', 'C'}, VK_CONTROL);
    std::string expected = "Code\tName\tAmount\tRate\tDate\tTime\r\n";
    for (const auto& row : Rows())
        expected += row[CODE] + "\t" + row[NAME] + "\t" + row[AMOUNT] + "\t" + row[RATE] + "\t" + row[DATE] + "\t" +
            row[TIME] + "\r\n";
    EXPECT_TRUE(WaitUntil([&] { return ClipboardText() == expected; })) << ClipboardText();
    EXPECT_NE(expected.find("\tSwiss Franc\t"), std::string::npos) << expected;

    // The keyboard's way to sort: the context menu (Shift+F10), Sort By, Amount.
    PressKeys({VK_F10}, VK_SHIFT);
    Sleep(300);
    PressKeys({'S'});
    Sleep(300);
    PressKeys({'M'});
    std::vector<double> amounts;
    EXPECT_TRUE(WaitUntil([&] {
        amounts.clear();
        for (const std::string& amount : Column(AMOUNT))
            amounts.push_back(std::strtod(amount.c_str(), nullptr));
        return std::is_sorted(amounts.begin(), amounts.end());
    })) << "not sorted by amount";
    const std::vector<std::string> kept = Column(CODE);
    std::string keptBytes;
    for (const std::string& code : kept)
        keptBytes += CodeBytes(code.c_str());

    Close();
    ExpectSetting("BoardCurrencies", REG_BINARY, keptBytes);
    Start();
    PostMenuCommand(kelvix.window, IDM_CURRENCY_BOARD);
    ASSERT_TRUE(WaitForBoard());
    EXPECT_EQ(WaitForCodes(kept), kept);
    Close();
}

// An update whose list lacks a kept currency: that row says NOT AVAILABLE and
// keeps its name; a kept code only the new list holds gets its rate.
TEST_F(KelvixBoard, AKeptCurrencyTheUpdateNoLongerLists)
{
    WriteSetting("LastDomesticCurrency", REG_DWORD, CodeBytes("USD"));
    WriteSetting("BoardCurrencies", REG_BINARY, Kept({"EUR", "AAB", "USD"}));
    Start();
    PostMenuCommand(kelvix.window, IDM_CURRENCY_BOARD);
    ASSERT_TRUE(WaitForBoard());
    WaitForCodes({"EUR", "AAB", "USD"});
    auto rows = Rows();
    EXPECT_EQ(rows[0][RATE].rfind("1 USD = ", 0), 0u) << rows[0][RATE];
    EXPECT_EQ(rows[1][AMOUNT], "NOT AVAILABLE");
    EXPECT_EQ(rows[2][RATE], "1 USD = 1 USD");

    TestServer("/test/scenario?name=canned&count=130");  // USD, AAA, AAB, ...
    PostMenuCommand(kelvix.window, IDM_UPDATE_RATES);
    AnswerBox(kelvix, CONFIRM_BOX, IDOK);
    AnswerBox(kelvix, SUCCESS_BOX, IDOK);
    EXPECT_TRUE(WaitUntil([&] { return Column(AMOUNT)[0] == "NOT AVAILABLE"; })) << Column(AMOUNT)[0];
    rows = Rows();
    EXPECT_EQ(rows[0][NAME], "Euro");
    EXPECT_EQ(rows[0][RATE], "");
    EXPECT_EQ(rows[1][NAME], "Currency AAB");
    EXPECT_EQ(rows[1][RATE].rfind("1 USD = ", 0), 0u) << rows[1][RATE];
    EXPECT_EQ(rows[1][DATE], "6/25/2025");
    EXPECT_EQ(rows[1][TIME], "4:00pm");
    PostMessageA(kelvix.window, WM_CLOSE, 0, 0);
    EXPECT_EQ(WaitForExit(kelvix), 0);
    ExpectSetting("BoardCurrencies", REG_BINARY, Kept({"EUR", "AAB", "USD"}));  // not rewritten
}

// Stored lists of every damaged shape are read as far as they are sound (or,
// with nothing sound, as the default list) and left as they are at exit.
TEST_F(KelvixBoard, DamagedStoredListsAreReadSafely)
{
    std::string many;
    for (int i = 0; i < 300; ++i)
        many += i % 2 ? CodeBytes("GBP") : CodeBytes("CHF");
    const std::vector<std::string> defaults = {"EUR", "GBP", "JPY", "AUD", "CAD"};
    const struct {
        const char* what;
        DWORD type;
        std::string bytes;
        std::vector<std::string> codes;
    } cases[] = {
        {"short", REG_BINARY, "EU", defaults},
        {"long", REG_BINARY, many, {"CHF", "GBP"}},
        {"odd length", REG_BINARY, Kept({"NOK", "JPY"}) + "GB", {"NOK", "JPY"}},
        {"unknown codes", REG_BINARY, std::string("eur\0\xff\xfe\0\0", 8) + Kept({"XYZ", "CHF"}), {"XYZ", "CHF"}},
        {"wrong type", REG_DWORD, CodeBytes("CHF"), defaults},
        {"a text", REG_SZ, std::string("CHF\0", 4), defaults},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteSetting("BoardCurrencies", c.type, c.bytes);
        Start();
        PostMenuCommand(kelvix.window, IDM_CURRENCY_BOARD);
        ASSERT_TRUE(WaitForBoard());
        EXPECT_EQ(WaitForCodes(c.codes), c.codes);
        if (c.codes[0] == "XYZ") {
            EXPECT_EQ(Rows()[0][AMOUNT], "NOT AVAILABLE");
        }
        Close();
        ExpectSetting("BoardCurrencies", c.type, c.bytes);
    }
}

}  // namespace
