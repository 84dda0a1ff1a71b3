// The rate history window in a user's hands, under Wine against the test
// server (which relays the data download to the rate service and serves the
// history itself): opened from the menu and from the keyboard, the series
// drawn as the server gave it, the ranges and another pair, loading and every
// kind of failure with Try Again, a service that cannot be reached and comes
// back, Escape and the close box. The main window stays usable throughout,
// and nothing of the data, the settings or the update's requests changes.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "resources/resource.h"
#include "tests/e2e/driver_win32.h"
#include "tests/e2e/scenario_checks_win32.h"
#include "tests/support/test_support_win32.h"

using namespace e2e;

namespace {

const char* const HISTORY_CLASS = "KelvixHistoryClass";
const char* const CHART_CLASS = "KelvixHistoryChart";
const char* const LOADING = "Loading the rate history...";

std::string Proxy()
{
    const char* proxy = std::getenv("http_proxy");
    return proxy ? proxy : "";
}

void TestServer(const std::string& pathAndQuery)
{
    ASSERT_EQ(support::TestServerControl(pathAndQuery), "ok") << pathAndQuery;
}

std::vector<std::string> Lines(const std::string& text, const std::string& end)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t at; (at = text.find(end, start)) != std::string::npos; start = at + end.size())
        lines.push_back(text.substr(start, at - start));
    if (start < text.size())
        lines.push_back(text.substr(start));
    return lines;
}

// What the chart must show of the series the server gives for a pair and a
// range: its first, latest, highest and lowest days (the first of equal
// rates), each as "date" and the rate's text as sent.
struct SeriesDay {
    std::string date, rate;
};
struct ExpectedChart {
    std::string title;
    SeriesDay first, latest, highest, lowest;
};

ExpectedChart FromServer(const char* domestic, const char* foreign, int days)
{
    const std::string pair = std::string(domestic) + foreign;
    const std::string body = support::TestServerControl("/test/series?s=" + pair + "&d=" + std::to_string(days));
    std::vector<SeriesDay> series;
    for (const std::string& line : Lines(body, "\n"))
        series.push_back({line.substr(0, 10), line.substr(11)});
    EXPECT_GE(series.size(), 2u) << body;
    ExpectedChart expected{std::string(domestic) + "/" + foreign + ", last " + std::to_string(days) + " days"};
    if (series.empty())
        return expected;
    expected.first = expected.highest = expected.lowest = series.front();
    expected.latest = series.back();
    for (const SeriesDay& day : series) {
        if (std::strtod(day.rate.c_str(), nullptr) > std::strtod(expected.highest.rate.c_str(), nullptr))
            expected.highest = day;
        if (std::strtod(day.rate.c_str(), nullptr) < std::strtod(expected.lowest.rate.c_str(), nullptr))
            expected.lowest = day;
    }
    return expected;
}

// A label "<what> <rate> on <date>": the date as sent, the rate as sent cut
// to six significant digits (shown no higher, and less than 10^-5 of it lower).
void ExpectMark(const std::string& label, const char* what, const SeriesDay& day)
{
    const std::string prefix = std::string(what) + " ";
    ASSERT_EQ(label.rfind(prefix, 0), 0u) << label;
    const size_t on = label.find(" on ");
    ASSERT_NE(on, std::string::npos) << label;
    EXPECT_EQ(label.substr(on + 4), day.date) << label;
    const double shown = std::strtod(label.substr(prefix.size(), on - prefix.size()).c_str(), nullptr);
    const double sent = std::strtod(day.rate.c_str(), nullptr);
    EXPECT_LE(shown, sent) << label << " for " << day.rate;
    EXPECT_LT(sent - shown, sent * 1e-5) << label << " for " << day.rate;
}

// Clicks control once it is what the user sees at its middle (a window
// brought to the front is raised on the display a moment later).
void ClickOnTop(HWND control)
{
    RECT box;
    GetWindowRect(control, &box);
    const POINT middle = {(box.left + box.right) / 2, (box.top + box.bottom) / 2};
    EXPECT_TRUE(WaitUntil([&] { return WindowFromPoint(middle) == control; })) << "covered";
    Click(control);
}

// The data folder's files and the settings' value names, to compare before
// and after.
struct Footprint {
    std::set<std::string> files;
    std::string currency, rates;
    std::set<std::string> settings;
};

Footprint ReadFootprint()
{
    Footprint now;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((DataFolder() + "\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            if (found.cFileName[0] != '.')
                now.files.insert(found.cFileName);
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
    now.currency = support::ReadFileBytes(DataFolder() + "\\currency.dat");
    now.rates = support::ReadFileBytes(DataFolder() + "\\rate.dat");
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Morvane\\Kelvix", 0, KEY_READ, &key) == ERROR_SUCCESS) {
        char name[256];
        for (DWORD i = 0, length = sizeof name;
             RegEnumValueA(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
             ++i, length = sizeof name)
            now.settings.insert(name);
        RegCloseKey(key);
    }
    return now;
}

// Kelvix on the rate service's currencies with euro to yen selected; the
// history fault cleared.
class KelvixHistory : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(Proxy().empty()) << "run through tests/support/run-with-servers";
        TestServer("/test/history?fault=");
        TestServer("/test/scenario?name=service");
        ASSERT_NO_FATAL_FAILURE(PrepareProfile());
    }

    void TearDown() override
    {
        Release(kelvix);
        TestServer("/test/history?fault=");
    }

    void PrepareProfile()
    {
        static std::string currency, rates;
        DeleteProfile();
        if (currency.empty()) {
            ASSERT_TRUE(Launch(kelvix, Proxy()));
            AnswerBox(kelvix, NO_DATA_BOX, IDYES);
            AnswerBox(kelvix, SUCCESS_BOX, IDOK);
            ASSERT_TRUE(WaitForMainWindow(kelvix));
            CloseAndExpectCleanExit();
            currency = support::ReadFileBytes(DataFolder() + "\\currency.dat");
            rates = support::ReadFileBytes(DataFolder() + "\\rate.dat");
        } else {
            CreateDirectoryA(DataFolder().substr(0, DataFolder().rfind('\\')).c_str(), nullptr);
            CreateDirectoryA(DataFolder().c_str(), nullptr);
            support::WriteFileBytes(DataFolder() + "\\currency.dat", currency);
            support::WriteFileBytes(DataFolder() + "\\rate.dat", rates);
        }
        WriteSetting("LastDomesticCurrency", REG_DWORD, CodeBytes("EUR"));
        WriteSetting("LastForeignCurrency", REG_DWORD, CodeBytes("JPY"));
    }

    void Start(const std::string& proxy)
    {
        LaunchQuietly(kelvix, controls, proxy);
        TestServer("/test/scenario?name=service");  // the request log from here on
        before = ReadFootprint();
    }

    // The history window, once it shows; its chart and Try Again button.
    bool WaitForHistoryWindow()
    {
        if (!WaitUntil([&] { return (history = FindKelvixWindow(kelvix, HISTORY_CLASS)) != nullptr; }))
            return false;
        chart = FindChild(history, CHART_CLASS, IDC_CHART);
        retry = FindChild(history, "Button", IDC_RETRY);
        return chart && retry;
    }

    // The chart's summary once it satisfies done (or the driver's time is up).
    template <typename Done>
    std::vector<std::string> Shown(Done done)
    {
        std::vector<std::string> lines;
        WaitUntil([&] { return done(lines = Lines(Text(chart), "\r\n")); });
        return lines;
    }

    void ExpectChartOf(const char* domestic, const char* foreign, int days)
    {
        const ExpectedChart expected = FromServer(domestic, foreign, days);
        const std::vector<std::string> shown = Shown(
            [&](const std::vector<std::string>& lines) { return lines.size() == 6 && lines[0] == expected.title; });
        ASSERT_EQ(shown.size(), 6u) << Text(chart);
        EXPECT_EQ(shown[0], expected.title);
        ExpectMark(shown[1], "Latest", expected.latest);
        ExpectMark(shown[2], "High", expected.highest);
        ExpectMark(shown[3], "Low", expected.lowest);
        EXPECT_EQ(shown[4], expected.first.date);
        EXPECT_EQ(shown[5], expected.latest.date);
        EXPECT_FALSE(IsWindowVisible(retry)) << "Try Again offered with a chart";
    }

    void ExpectLine(const char* title, const char* line)
    {
        const std::vector<std::string> expected = {title, line};
        EXPECT_EQ(Shown([&](const std::vector<std::string>& lines) { return lines == expected; }), expected);
        EXPECT_TRUE(IsWindowVisible(retry)) << line;
    }

    void ExpectRequests(const std::vector<std::string>& requests) { EXPECT_EQ(support::TestServerLog(), requests); }

    // Closed: the process ends cleanly, the data folder holds the same two
    // files byte for byte, and the settings key the Parts' five values only.
    void CloseAndExpectNothingChanged()
    {
        CloseAndExpectCleanExit();
        const Footprint after = ReadFootprint();
        EXPECT_EQ(after.files, before.files);
        EXPECT_TRUE(after.currency == before.currency) << "currency.dat changed";
        EXPECT_TRUE(after.rates == before.rates) << "rate.dat changed";
        EXPECT_EQ(after.settings,
                  (std::set<std::string>{"CurrencyPair", "DecimalPlace", "DomesticCurrency", "LastDomesticCurrency",
                                         "LastForeignCurrency"}));
    }

    void CloseAndExpectCleanExit()
    {
        PostMessageA(kelvix.window, WM_CLOSE, 0, 0);
        EXPECT_EQ(WaitForExit(kelvix), 0);
        Release(kelvix);
    }

    // Typing an amount into the main window converts it.
    void ExpectMainWindowConverts()
    {
        const std::string shown = Text(controls.foreignBox);
        TypeInto(kelvix.window, controls.domesticBox, "100");
        EXPECT_TRUE(WaitUntil([&] { return Text(controls.foreignBox) != shown; }, 2000))
            << "the main window did not convert";
    }

    void Select(HWND list, const char* code)
    {
        const std::vector<std::string> codes = CurrencyFileCodes();
        for (size_t i = 0; i < codes.size(); ++i)
            if (codes[i] == code)
                return Choose(kelvix.window, list, static_cast<int>(i));
        ADD_FAILURE() << code << " is not in currency.dat";
    }

    Kelvix kelvix;
    Controls controls = {};
    Footprint before;
    HWND history = nullptr;
    HWND chart = nullptr;
    HWND retry = nullptr;
};

// Action, Rate History... (the command as the menu sends it) opens the chart
// of the selected pair over 90 days, drawn from one request; the main window
// goes on converting meanwhile.
TEST_F(KelvixHistory, OpensFromTheMenuWithTheServersSeries)
{
    Start(Proxy());
    PostMenuCommand(kelvix.window, IDM_RATE_HISTORY);
    ASSERT_TRUE(WaitForHistoryWindow());
    EXPECT_EQ(Text(history), "Rate History");
    EXPECT_EQ(GetWindow(history, GW_OWNER), kelvix.window);
    ExpectChartOf("EUR", "JPY", 90);
    EXPECT_TRUE(Screenshot(history, E2E_ARTIFACTS "/kelvix-history-" + std::to_string(ScreenDpi()) + "dpi.png"));

    ExpectMainWindowConverts();
    // Opening it again brings the same window forward, asking nothing.
    PostMenuCommand(kelvix.window, IDM_RATE_HISTORY);
    ExpectNoDialog(kelvix);
    EXPECT_EQ(FindKelvixWindow(kelvix, HISTORY_CLASS), history);
    ExpectRequests({"/history.csv?s=EURJPY&d=90"});
    CloseAndExpectNothingChanged();
}

// Alt+A, H opens it; a click on a range asks for that range, a new pair in
// the main window redraws it for that pair; Escape closes it.
TEST_F(KelvixHistory, KeyboardRangesAndAnotherPair)
{
    Start(Proxy());
    BringToFront(kelvix.window);
    PressKeys({'A'}, VK_MENU);
    Sleep(300);
    PressKeys({'H'});
    ASSERT_TRUE(WaitForHistoryWindow());
    ExpectChartOf("EUR", "JPY", 90);

    ClickOnTop(FindChild(history, "Button", IDC_RANGE_30));
    ExpectChartOf("EUR", "JPY", 30);
    ClickOnTop(FindChild(history, "Button", IDC_RANGE_365));
    ExpectChartOf("EUR", "JPY", 365);
    Select(controls.foreignList, "GBP");
    ExpectChartOf("EUR", "GBP", 365);

    // The same pair again (the lists refilled by an update come back to it)
    // asks nothing, now or a moment later.
    Select(controls.foreignList, "GBP");
    EXPECT_FALSE(WaitUntil([] { return support::TestServerLog().size() > 4; }, 1000));
    ExpectRequests({"/history.csv?s=EURJPY&d=90", "/history.csv?s=EURJPY&d=30", "/history.csv?s=EURJPY&d=365",
                    "/history.csv?s=EURGBP&d=365"});

    BringToFront(history);
    PressKeys({VK_ESCAPE});
    EXPECT_TRUE(WaitUntil([&] { return !IsWindow(history); })) << "Escape did not close it";
    EXPECT_TRUE(IsWindow(kelvix.window));
    CloseAndExpectNothingChanged();
}

// While the answer is awaited the chart says so; an answer that is no series
// is one line with Try Again, which asks again.
TEST_F(KelvixHistory, LoadingFailuresAndTryAgain)
{
    Start(Proxy());
    TestServer("/test/history?fault=delay");
    PostMenuCommand(kelvix.window, IDM_RATE_HISTORY);
    ASSERT_TRUE(WaitForHistoryWindow());
    const std::string loading = std::string("EUR/JPY, last 90 days\r\n") + LOADING;
    EXPECT_EQ(WaitForText(chart, loading), loading);
    EXPECT_FALSE(IsWindowVisible(retry));
    ExpectMainWindowConverts();
    EXPECT_EQ(Text(chart), loading) << "answered before the main window was tried";
    ExpectChartOf("EUR", "JPY", 90);
    BringToFront(history);  // the user comes back to it from the main window

    const struct {
        const char* fault;
        const char* line;
    } faults[] = {
        {"notfound", "The rate service has no history for EUR/JPY."},
        {"error", "The rate service answered with an error (HTTP 500)."},
        {"garbage", "The rate service sent a history that cannot be read."},
        {"empty", "The rate service has no rates for EUR/JPY in the last 30 days."},
    };
    for (const auto& f : faults) {
        TestServer(std::string("/test/history?fault=") + f.fault);
        // Another range shows the fault; back to 90 days through Try Again.
        ClickOnTop(FindChild(history, "Button", IDC_RANGE_30));
        ExpectLine("EUR/JPY, last 30 days", f.line);
        TestServer("/test/history?fault=");
        ClickOnTop(retry);
        ExpectChartOf("EUR", "JPY", 30);
        ClickOnTop(FindChild(history, "Button", IDC_RANGE_90));
        ExpectChartOf("EUR", "JPY", 90);
    }
    // The close box closes it.
    PostMessageA(history, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_TRUE(WaitUntil([&] { return !IsWindow(history); }));
    CloseAndExpectNothingChanged();
}

// Kelvix closed while the history's answer is held back (20 s) ends at once
// and cleanly: the request's thread holds nothing up.
TEST_F(KelvixHistory, ClosedWhileLoadingEndsAtOnce)
{
    Start(Proxy());
    TestServer("/test/history?fault=hold");
    PostMenuCommand(kelvix.window, IDM_RATE_HISTORY);
    ASSERT_TRUE(WaitForHistoryWindow());
    const std::string loading = std::string("EUR/JPY, last 90 days\r\n") + LOADING;
    ASSERT_EQ(WaitForText(chart, loading), loading);
    const DWORD start = GetTickCount();
    CloseAndExpectNothingChanged();
    EXPECT_LT(GetTickCount() - start, 10000u) << "the exit waited for the request";
}

// Kelvix started through the test server's door: while the door refuses
// connections the chart says the service cannot be reached, the rest of
// Kelvix is unaffected, and Try Again draws it once the door is open.
TEST_F(KelvixHistory, ServiceThatComesBackAfterTryAgain)
{
    const std::string door = support::TestServerControl("/test/door?open=1");
    Start("http://127.0.0.1:" + door);
    support::TestServerControl("/test/door?open=0");
    PostMenuCommand(kelvix.window, IDM_RATE_HISTORY);
    ASSERT_TRUE(WaitForHistoryWindow());
    ExpectLine("EUR/JPY, last 90 days", "The rate service cannot be reached.");
    Select(controls.foreignList, "GBP");
    EXPECT_NE(Text(controls.infoBox).find(" GBP\r\n"), std::string::npos) << Text(controls.infoBox);
    ExpectLine("EUR/GBP, last 90 days", "The rate service cannot be reached.");

    support::TestServerControl("/test/door?open=1");
    ClickOnTop(retry);
    ExpectChartOf("EUR", "GBP", 90);
    CloseAndExpectNothingChanged();
    support::TestServerControl("/test/door?open=0");
}

}  // namespace
