// The rate history window in a user's hands, under Wine against the test
// server (which relays the data download to the rate service and serves the
// history itself), through real input: opened from the menu and from the
// keyboard beside the converter, the series drawn as the server gave it with
// its title and notices, the day readout by mouse and by keyboard checked
// against the served series, each range, Ctrl+C and F5, loading and every
// kind of failure with Try Again, a silent service, the series kept for use
// without the service and a damaged kept file, Escape and the close box.
// The main window stays usable throughout; currency.dat, rate.dat, the
// settings and the update's requests never change.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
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
const char* const KEPT_FILE = "history.dat";
const char* const NEWEST_SERVED = "2025-06-25";  // the test server's made-up series ends there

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

// Days from 1970-01-01 of a "YYYY-MM-DD" text, and today's.
long DayOf(const std::string& date)
{
    std::tm civil = {};
    civil.tm_year = std::atoi(date.substr(0, 4).c_str()) - 1900;
    civil.tm_mon = std::atoi(date.substr(5, 2).c_str()) - 1;
    civil.tm_mday = std::atoi(date.substr(8, 2).c_str());
    civil.tm_hour = 12;
    return static_cast<long>(std::mktime(&civil) / 86400);
}

long Today()
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    char date[16];
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", now.wYear, now.wMonth, now.wDay);
    return DayOf(date);
}

// A decimal text rounded half up to six significant digits, as the chart
// writes rates ("141.2345" -> "141.235", "999.9996" -> "1000.00").
std::string SixDigits(const std::string& rate)
{
    const size_t point = rate.find('.') == std::string::npos ? rate.size() : rate.find('.');
    std::string digits;
    for (char c : rate)
        if (c != '.')
            digits += c;
    size_t whole = point;  // digits before the point
    const size_t keep = digits.find_first_not_of('0') + 6;
    digits.resize(std::max(digits.size(), keep + 1), '0');
    bool up = digits[keep] >= '5';
    digits.resize(keep);
    for (size_t i = keep; up && i-- > 0;) {
        up = digits[i] == '9';
        digits[i] = up ? '0' : static_cast<char>(digits[i] + 1);
    }
    if (up) {  // a new first digit: still six in all
        digits.insert(digits.begin(), '1');
        digits.pop_back();
        ++whole;
    }
    digits.resize(std::max(digits.size(), whole), '0');
    std::string text = digits.substr(0, whole);
    text = text.substr(std::min(text.find_first_not_of('0'), text.size() - 1));
    return whole < digits.size() ? text + "." + digits.substr(whole) : text;
}

double NumberIn(std::string text)
{
    std::string plain;
    for (char c : text)
        if (c != ',')
            plain += c;
    return std::strtod(plain.c_str(), nullptr);
}

struct SeriesDay {
    std::string date, rate;
    double value() const { return std::strtod(rate.c_str(), nullptr); }
};

// The series the server gives for a pair and a range (with the history
// fault now set: a short or a recent one).
std::vector<SeriesDay> Served(const char* domestic, const char* foreign, int days)
{
    const std::string pair = std::string(domestic) + foreign;
    const std::string body = support::TestServerControl("/test/series?s=" + pair + "&d=" + std::to_string(days));
    std::vector<SeriesDay> series;
    for (const std::string& line : Lines(body, "\n"))
        series.push_back({line.substr(0, 10), line.substr(11)});
    EXPECT_GE(series.size(), 2u) << body;
    return series;
}

const SeriesDay* DayIn(const std::vector<SeriesDay>& series, const std::string& date)
{
    for (const SeriesDay& day : series)
        if (day.date == date)
            return &day;
    return nullptr;
}

// The lines of the chart's summary: title, notices, labels, readout.
struct Summary {
    std::string title;
    std::vector<std::string> notices;
    std::string latest, high, low;
    std::vector<std::string> readout;
};

Summary Parse(const std::vector<std::string>& lines)
{
    Summary summary;
    size_t i = 0;
    if (i < lines.size())
        summary.title = lines[i++];
    while (i < lines.size() && lines[i].rfind("Latest ", 0) != 0)
        summary.notices.push_back(lines[i++]);
    if (i + 3 <= lines.size()) {
        summary.latest = lines[i++];
        summary.high = lines[i++];
        summary.low = lines[i++];
    }
    while (i < lines.size())
        summary.readout.push_back(lines[i++]);
    return summary;
}

// A label "<what> <rate> on <date>": the date as sent, the rate as sent
// rounded to six significant digits.
void ExpectMark(const std::string& label, const char* what, const SeriesDay& day)
{
    EXPECT_EQ(label, std::string(what) + " " + SixDigits(day.rate) + " on " + day.date);
}

// The readout of a day of the served series: its date, its rate, the change
// since the first day shown and the main window's 100 EUR converted at it
// (cut to two decimals, as the main window cuts them).
void ExpectReadout(const std::vector<std::string>& readout, const std::vector<SeriesDay>& series,
                   const std::string& date)
{
    const SeriesDay* day = DayIn(series, date);
    ASSERT_NE(day, nullptr) << date << " is no day of the served series";
    ASSERT_EQ(readout.size(), 4u);
    EXPECT_EQ(readout[0], date);
    EXPECT_EQ(readout[1], "1 EUR = " + SixDigits(day->rate) + " JPY");
    const std::string since = "Change since " + series.front().date + ": ";
    ASSERT_EQ(readout[2].rfind(since, 0), 0u) << readout[2];
    const std::string change = readout[2].substr(since.size());
    const double difference = day->value() - series.front().value();
    EXPECT_NEAR(NumberIn(change), difference, 0.001 * std::fabs(day->value())) << readout[2];
    EXPECT_EQ(change[0], difference < 0 ? '-' : '+') << readout[2];
    const size_t open = change.find(" (");
    ASSERT_NE(open, std::string::npos) << readout[2];
    EXPECT_NEAR(NumberIn(change.substr(open + 2)), 100 * (day->value() / series.front().value() - 1), 0.006)
        << readout[2];
    const std::string amount = readout[3];
    ASSERT_EQ(amount.rfind("100 EUR = ", 0), 0u) << amount;
    ASSERT_EQ(amount.substr(amount.size() - 18), " JPY on " + date) << amount;
    const double converted = NumberIn(amount.substr(10));
    EXPECT_LE(converted, 100 * day->value() + 1e-6) << amount;
    EXPECT_GT(converted, 100 * day->value() - 0.0101) << amount;
    EXPECT_EQ(amount.substr(amount.find('.', 10) + 3, 4), " JPY") << "two decimals: " << amount;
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

// The pointer moved to a point of the screen, as the mouse moves it.
void MoveMouse(POINT at)
{
    INPUT move = {};
    move.type = INPUT_MOUSE;
    move.mi.dx = MulDiv(at.x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
    move.mi.dy = MulDiv(at.y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
    move.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    SendInput(1, &move, sizeof move);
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

std::string KeptFile()
{
    return DataFolder() + "\\" + KEPT_FILE;
}

// Kelvix on the rate service's currencies with euro to yen selected; the
// history fault cleared.
class KelvixHistory : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(Proxy().empty()) << "run through tests/support/run-with-servers";
        const char* prefix = std::getenv("KELVIX_WINE_PREFIX");
        const char* test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        if (prefix && std::strncmp(prefix, "screen", 6) == 0 && !std::strstr(test, "Beside"))
            GTEST_SKIP() << "on the screen of another size, the placement only";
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

    // Kelvix started through proxy, with 100 euros typed into the converter.
    void Start(const std::string& proxy)
    {
        LaunchQuietly(kelvix, controls, proxy);
        TestServer("/test/scenario?name=service");  // the request log from here on
        before = ReadFootprint();
        EXPECT_EQ(before.files, (std::set<std::string>{"currency.dat", "rate.dat"}));
        ExpectMainWindowConverts();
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

    void OpenFromTheMenu()
    {
        PostMenuCommand(kelvix.window, IDM_RATE_HISTORY);
        ASSERT_TRUE(WaitForHistoryWindow());
    }

    // The chart's summary once it satisfies done (or the driver's time is up).
    template <typename Done>
    Summary Shown(Done done, DWORD timeoutMs = WAIT_MS)
    {
        Summary summary;
        WaitUntil([&] { return done(summary = Parse(Lines(Text(chart), "\r\n"))); }, timeoutMs);
        return summary;
    }

    // The chart of a pair and range as served: title, notices, labels.
    Summary ExpectChartOf(const char* domestic, const char* foreign, int days)
    {
        const std::vector<SeriesDay> series = Served(domestic, foreign, days);
        if (series.size() < 2)
            return Summary{};
        const std::string title = std::string(domestic) + "/" + foreign + ": " + foreign + " per " + domestic + ", " +
            series.front().date + " to " + series.back().date;
        const Summary shown = Shown([&](const Summary& s) { return s.title == title && !s.latest.empty(); });
        EXPECT_EQ(shown.title, title) << Text(chart);
        SeriesDay highest = series.front();
        SeriesDay lowest = series.front();
        for (const SeriesDay& day : series) {
            highest = day.value() > highest.value() ? day : highest;
            lowest = day.value() < lowest.value() ? day : lowest;
        }
        ExpectMark(shown.latest, "Latest", series.back());
        ExpectMark(shown.high, "High", highest);
        ExpectMark(shown.low, "Low", lowest);
        std::vector<std::string> notices;
        if (DayOf(series.back().date) < Today() - 7)
            notices.push_back("The newest rate here is from " + series.back().date + ".");
        if (DayOf(series.front().date) > DayOf(series.back().date) - days + 1 + 7)
            notices.push_back("History from " + series.front().date + " only.");
        EXPECT_EQ(shown.notices, notices);
        EXPECT_FALSE(IsWindowVisible(retry)) << "Try Again offered with a chart";
        return shown;
    }

    void ExpectLine(const std::string& title, const char* line, DWORD timeoutMs = WAIT_MS)
    {
        const std::vector<std::string> expected = {title, line};
        std::vector<std::string> shown;
        WaitUntil([&] { return (shown = Lines(Text(chart), "\r\n")) == expected; }, timeoutMs);
        EXPECT_EQ(shown, expected);
        EXPECT_TRUE(IsWindowVisible(retry)) << line;
    }

    void ExpectRequests(const std::vector<std::string>& requests) { EXPECT_EQ(support::TestServerLog(), requests); }

    // Closed: the process ends cleanly, currency.dat and rate.dat are the
    // same byte for byte, the kept series are the only other file, and the
    // settings key holds the Parts' five values only.
    void CloseAndExpectNothingChanged(bool kept = true)
    {
        CloseAndExpectCleanExit();
        const Footprint after = ReadFootprint();
        std::set<std::string> files = before.files;
        if (kept)
            files.insert(KEPT_FILE);
        EXPECT_EQ(after.files, files);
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
    void ExpectMainWindowConverts(const char* amount = "100")
    {
        const std::string shown = Text(controls.foreignBox);
        TypeInto(kelvix.window, controls.domesticBox, amount);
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

    // The readout once it marks another day than `before`.
    std::vector<std::string> ReadoutAfter(const std::vector<std::string>& before)
    {
        return Shown([&](const Summary& s) {
                   return !s.readout.empty() && (before.empty() || s.readout[0] != before[0]);
               })
            .readout;
    }

    Kelvix kelvix;
    Controls controls = {};
    Footprint before;
    HWND history = nullptr;
    HWND chart = nullptr;
    HWND retry = nullptr;
};

// Action, Rate History... (the command as the menu sends it) opens the chart
// of the selected pair over 90 days beside the converter, clear of its
// amount boxes, drawn from one request; the main window goes on converting.
TEST_F(KelvixHistory, OpensFromTheMenuBesideTheConverter)
{
    Start(Proxy());
    OpenFromTheMenu();
    EXPECT_EQ(Text(history), "Rate History");
    EXPECT_EQ(GetWindow(history, GW_OWNER), kelvix.window);
    ExpectChartOf("EUR", "JPY", 90);
    RECT placed, domestic, foreign;
    GetWindowRect(history, &placed);
    GetWindowRect(controls.domesticBox, &domestic);
    GetWindowRect(controls.foreignBox, &foreign);
    RECT overlap;
    EXPECT_FALSE(IntersectRect(&overlap, &placed, &domestic)) << "over the domestic amount box";
    EXPECT_FALSE(IntersectRect(&overlap, &placed, &foreign)) << "over the foreign amount box";
    const RECT screen = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    EXPECT_TRUE(placed.left >= screen.left && placed.top >= screen.top && placed.right <= screen.right &&
                placed.bottom <= screen.bottom)
        << "off the screen";
    // On the wide screen there is room beside the converter itself.
    const char* prefix = std::getenv("KELVIX_WINE_PREFIX");
    if (prefix && std::strncmp(prefix, "screen", 6) == 0) {
        EXPECT_EQ(screen.right, std::atoi(prefix + 6)) << "not on the screen the prefix names";
        RECT converter;
        GetWindowRect(kelvix.window, &converter);
        RECT work = {};
        SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
        EXPECT_FALSE(IntersectRect(&overlap, &placed, &converter))
            << "over the converter: " << placed.left << "," << placed.top << " " << placed.right << "," << placed.bottom
            << " against " << converter.left << "," << converter.top << " " << converter.right << ","
            << converter.bottom << " in " << work.left << "," << work.top << " " << work.right << "," << work.bottom;
    }

    ExpectMainWindowConverts("250");
    // Opening it again brings the same window forward, asking nothing.
    PostMenuCommand(kelvix.window, IDM_RATE_HISTORY);
    ExpectNoDialog(kelvix);
    EXPECT_EQ(FindKelvixWindow(kelvix, HISTORY_CLASS), history);
    ExpectRequests({"/history.csv?s=EURJPY&d=90"});
    CloseAndExpectNothingChanged();
}

// The readout follows the mouse over the chart, and Left, Right, Page Up,
// Home and End once the chart has the focus: each day's date, rate, change
// and the converter's 100 euros at its rate, as the served series has them.
TEST_F(KelvixHistory, ReadoutByMouseAndByKeyboard)
{
    Start(Proxy());
    OpenFromTheMenu();
    ExpectChartOf("EUR", "JPY", 90);
    const std::vector<SeriesDay> series = Served("EUR", "JPY", 90);
    BringToFront(history);
    RECT area;
    GetWindowRect(chart, &area);
    const POINT middle = {(area.left + area.right) / 2, (area.top + area.bottom) / 2};
    EXPECT_TRUE(WaitUntil([&] { return WindowFromPoint(middle) == chart; })) << "covered";

    // From outside the chart (the pointer may rest where this moves it: the
    // display generates no motion then).
    MoveMouse(POINT{area.left - 20, area.top - 20});
    Sleep(100);
    MoveMouse(middle);
    const std::vector<std::string> inTheMiddle = ReadoutAfter({});
    ASSERT_FALSE(inTheMiddle.empty()) << Text(chart);
    ExpectReadout(inTheMiddle, series, inTheMiddle[0]);
    MoveMouse(POINT{middle.x + (area.right - area.left) / 4, middle.y});
    const std::vector<std::string> later = ReadoutAfter(inTheMiddle);
    ASSERT_FALSE(later.empty());
    ExpectReadout(later, series, later[0]);
    EXPECT_GT(later[0], inTheMiddle[0]) << "the pointer moved right, to a later day";
    EXPECT_TRUE(Screenshot(history, E2E_ARTIFACTS "/kelvix-history-" + std::to_string(ScreenDpi()) + "dpi.png"));

    // The keyboard: a click gives the chart the focus (and marks a day).
    Click(chart);
    ASSERT_TRUE(WaitForFocus(history, chart));
    MoveMouse(POINT{area.right + 20, area.bottom + 20});  // out of the way
    const struct {
        WORD key;
        std::string date;
    } steps[] = {
        {VK_END, series.back().date},
        {VK_LEFT, series[series.size() - 2].date},
        {VK_RIGHT, series.back().date},
        {VK_PRIOR, "2025-05-23"},  // a month before 06-25, a Sunday, is the Friday before
        {VK_HOME, series.front().date},
        {VK_RIGHT, series[1].date},
    };
    std::vector<std::string> shown = Shown([](const Summary&) { return true; }).readout;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.date);
        PressKeys({step.key});
        if (shown.empty() || shown[0] != step.date)
            shown = ReadoutAfter(shown);
        ASSERT_FALSE(shown.empty());
        ExpectReadout(shown, series, step.date);
    }
    CloseAndExpectNothingChanged();
}

// Each range asks once and draws what the server gives, its title naming
// the span drawn; a history that is old or short says so under the title,
// and a recent whole one says nothing. Ctrl+C gives the series shown, F5
// asks once more. The range last chosen is the one a window opens on again.
TEST_F(KelvixHistory, RangesNoticesCopyAndAskingAgain)
{
    Start(Proxy());
    BringToFront(kelvix.window);
    PressKeys({'A'}, VK_MENU);
    Sleep(300);
    PressKeys({'H'});
    ASSERT_TRUE(WaitForHistoryWindow());
    ExpectChartOf("EUR", "JPY", 90);
    const struct {
        int button;
        int days;
    } ranges[] = {{IDC_RANGE_30, 30}, {IDC_RANGE_365, 365}, {IDC_RANGE_1825, 1825}, {IDC_RANGE_3650, 3650}};
    std::vector<std::string> requests = {"/history.csv?s=EURJPY&d=90"};
    for (const auto& range : ranges) {
        SCOPED_TRACE(range.days);
        ClickOnTop(FindChild(history, "Button", range.button));
        ExpectChartOf("EUR", "JPY", range.days);
        requests.push_back("/history.csv?s=EURJPY&d=" + std::to_string(range.days));
    }
    ExpectRequests(requests);

    // Ctrl+C: "date,rate" and a line a day, CR LF, as served.
    BringToFront(history);
    PressKeys({'C'}, VK_CONTROL);
    const std::vector<SeriesDay> tenYears = Served("EUR", "JPY", 3650);
    std::vector<std::string> copied;
    WaitUntil([&] { return (copied = Lines(ClipboardText(), "\r\n")).size() == tenYears.size() + 1; });
    ASSERT_EQ(copied.size(), tenYears.size() + 1);
    EXPECT_EQ(copied[0], "date,rate");
    for (size_t i = 0; i < tenYears.size(); ++i) {
        ASSERT_EQ(copied[i + 1].substr(0, 11), tenYears[i].date + ",") << copied[i + 1];
        ASSERT_EQ(std::strtod(copied[i + 1].c_str() + 11, nullptr), tenYears[i].value()) << copied[i + 1];
    }

    // A short history, then a whole recent one, each after one F5.
    TestServer("/test/history?fault=short");
    PressKeys({VK_F5});
    ExpectChartOf("EUR", "JPY", 3650);
    TestServer("/test/history?fault=recent");
    PressKeys({VK_F5});
    const Summary recent = ExpectChartOf("EUR", "JPY", 3650);
    EXPECT_TRUE(recent.notices.empty());
    requests.push_back("/history.csv?s=EURJPY&d=3650");
    requests.push_back("/history.csv?s=EURJPY&d=3650");
    ExpectRequests(requests);

    // Two other pairs in the main window, one after the other; the same
    // pair again asks nothing.
    for (const char* foreign : {"GBP", "USD"}) {
        Select(controls.foreignList, foreign);
        ExpectChartOf("EUR", foreign, 3650);
        requests.push_back(std::string("/history.csv?s=EUR") + foreign + "&d=3650");
    }
    Select(controls.foreignList, "USD");
    EXPECT_FALSE(WaitUntil([&] { return support::TestServerLog().size() > requests.size(); }, 1000));
    ExpectRequests(requests);

    // Escape closes it; opened again, it shows the range last chosen.
    BringToFront(history);
    PressKeys({VK_ESCAPE});
    EXPECT_TRUE(WaitUntil([&] { return !IsWindow(history); })) << "Escape did not close it";
    OpenFromTheMenu();
    ExpectChartOf("EUR", "USD", 3650);
    EXPECT_EQ(SendMessageA(FindChild(history, "Button", IDC_RANGE_3650), BM_GETCHECK, 0, 0), BST_CHECKED);
    CloseAndExpectNothingChanged();
}

// While the answer is awaited the chart says so; ranges chosen meanwhile
// end on the last one, asked for once. An answer that is no series is one
// line with Try Again, which asks again and leaves the focus on the range,
// where the arrow keys choose another.
TEST_F(KelvixHistory, LoadingFailuresAndTryAgain)
{
    Start(Proxy());
    TestServer("/test/history?fault=delay");
    OpenFromTheMenu();
    const std::string loading = std::string("EUR/JPY: JPY per EUR, last 90 days\r\n") + LOADING;
    EXPECT_EQ(WaitForText(chart, loading), loading);
    EXPECT_FALSE(IsWindowVisible(retry));
    ExpectMainWindowConverts("250");
    EXPECT_EQ(Text(chart), loading) << "answered before the main window was tried";
    ExpectChartOf("EUR", "JPY", 90);
    BringToFront(history);  // the user comes back to it from the main window

    // 30 days asked for; 1 and 5 years chosen while its answer is held.
    for (int range : {IDC_RANGE_30, IDC_RANGE_365, IDC_RANGE_1825})
        ClickOnTop(FindChild(history, "Button", range));
    const std::string held = std::string("EUR/JPY: JPY per EUR, last 5 years\r\n") + LOADING;
    EXPECT_EQ(WaitForText(chart, held), held);
    ExpectChartOf("EUR", "JPY", 1825);
    EXPECT_FALSE(WaitUntil([&] { return support::TestServerLog().size() > 3; }, 1000));
    ExpectRequests({"/history.csv?s=EURJPY&d=90", "/history.csv?s=EURJPY&d=30", "/history.csv?s=EURJPY&d=1825"});

    const struct {
        const char* fault;
        const char* line;
    } faults[] = {
        {"notfound", "The rate service has no rate history of JPY."},
        {"error", "The rate service answered with an error (HTTP 500)."},
        {"garbage", "The rate service sent a history that cannot be read."},
        {"empty", "The rate service has no rates for EUR/JPY in the last 30 days."},
    };
    for (const auto& f : faults) {
        TestServer(std::string("/test/history?fault=") + f.fault);
        // Another range shows the fault; back to 90 days through Try Again.
        ClickOnTop(FindChild(history, "Button", IDC_RANGE_30));
        ExpectLine("EUR/JPY: JPY per EUR, last 30 days", f.line);
        TestServer("/test/history?fault=");
        ClickOnTop(retry);
        ExpectChartOf("EUR", "JPY", 30);
        ASSERT_TRUE(WaitForFocus(history, FindChild(history, "Button", IDC_RANGE_30))) << f.fault;
        PressKeys({VK_RIGHT});
        ExpectChartOf("EUR", "JPY", 90);
    }
    // The close box closes it.
    PostMessageA(history, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_TRUE(WaitUntil([&] { return !IsWindow(history); }));
    CloseAndExpectNothingChanged();
}

// A service that takes the request and says nothing (it holds the answer
// 20 s) did not answer: told within the chart's 15 s deadline, not as one
// that cannot be reached. Kelvix closed meanwhile ends at once.
TEST_F(KelvixHistory, SilentServiceDidNotAnswerWithinTheDeadline)
{
    Start(Proxy());
    TestServer("/test/history?fault=hold");
    OpenFromTheMenu();
    const DWORD start = GetTickCount();
    ExpectLine("EUR/JPY: JPY per EUR, last 90 days", "The rate service did not answer within 15 seconds.", 25000);
    const DWORD spent = GetTickCount() - start;
    EXPECT_GE(spent, 14000u) << "gave up before the deadline";
    EXPECT_LE(spent, 17000u) << "waited past the deadline";

    ClickOnTop(retry);
    const std::string loading = std::string("EUR/JPY: JPY per EUR, last 90 days\r\n") + LOADING;
    ASSERT_EQ(WaitForText(chart, loading), loading);
    const DWORD closing = GetTickCount();
    CloseAndExpectNothingChanged(false);
    EXPECT_LT(GetTickCount() - closing, 10000u) << "the exit waited for the request";
}

// Kelvix started through the test server's door. While the door refuses
// connections the chart says the service cannot be reached; once a series
// was seen, it is kept: with the door shut again the chart shows it with
// the day it was saved, and the readout works on it. Try Again draws the
// service's series once the door is open.
TEST_F(KelvixHistory, TheKeptSeriesWhenTheServiceCannotBeReached)
{
    const std::string door = support::TestServerControl("/test/door?open=0");
    Start("http://127.0.0.1:" + door);
    OpenFromTheMenu();
    ExpectLine("EUR/JPY: JPY per EUR, last 90 days", "The rate service cannot be reached.");
    EXPECT_FALSE(DataFileExists(KEPT_FILE)) << "written without a series";

    support::TestServerControl("/test/door?open=1");
    ClickOnTop(retry);
    ExpectChartOf("EUR", "JPY", 90);
    EXPECT_TRUE(WaitUntil([] { return DataFileExists(KEPT_FILE); }));

    support::TestServerControl("/test/door?open=0");
    ClickOnTop(FindChild(history, "Button", IDC_RANGE_30));
    // The kept 90 days' newest 30 (the server's 30 days have other rates).
    const std::vector<SeriesDay> ninety = Served("EUR", "JPY", 90);
    const std::string from = Served("EUR", "JPY", 30).front().date;
    std::vector<SeriesDay> month;
    for (const SeriesDay& day : ninety)
        if (day.date >= from)
            month.push_back(day);
    char today[16];
    SYSTEMTIME now;
    GetLocalTime(&now);
    std::snprintf(today, sizeof today, "%04d-%02d-%02d", now.wYear, now.wMonth, now.wDay);
    const std::string saved = std::string("Saved on ") + today + "; the rate service cannot be reached.";
    const Summary kept = Shown([&](const Summary& s) { return !s.notices.empty() && s.notices[0] == saved; });
    ASSERT_FALSE(kept.notices.empty()) << Text(chart);
    EXPECT_EQ(kept.notices[0], saved);
    EXPECT_EQ(kept.title, "EUR/JPY: JPY per EUR, " + month.front().date + " to " + month.back().date);
    EXPECT_TRUE(IsWindowVisible(retry));
    ClickOnTop(chart);
    ASSERT_TRUE(WaitForFocus(history, chart));
    PressKeys({VK_END});
    std::vector<std::string> readout;
    WaitUntil([&] {
        readout = Parse(Lines(Text(chart), "\r\n")).readout;
        return !readout.empty() && readout[0] == NEWEST_SERVED;
    });
    ExpectReadout(readout, month, NEWEST_SERVED);

    support::TestServerControl("/test/door?open=1");
    ClickOnTop(retry);
    ExpectChartOf("EUR", "JPY", 30);
    CloseAndExpectNothingChanged();
    support::TestServerControl("/test/door?open=0");
}

// A kept file that is damaged, or larger than any store can be, is ignored
// (the service out of reach shows no series from it) and replaced whole by
// the next series.
TEST_F(KelvixHistory, ADamagedOrOversizedKeptFileIsReplaced)
{
    const std::string good = "Kelvix rate history 1\nEURJPY 90 2025-06-26 18\n2025-06-25,141.89\n";
    const struct {
        const char* what;
        std::string bytes;
    } files[] = {
        {"damaged", good.substr(0, good.size() - 3)},
        {"oversized", good + std::string(3 * 1024 * 1024, '\n')},
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file.what);
        ASSERT_NO_FATAL_FAILURE(PrepareProfile());
        const std::string door = support::TestServerControl("/test/door?open=0");
        Start("http://127.0.0.1:" + door);
        ASSERT_TRUE(support::WriteFileBytes(KeptFile(), file.bytes));
        before = ReadFootprint();
        OpenFromTheMenu();
        ExpectLine("EUR/JPY: JPY per EUR, last 90 days", "The rate service cannot be reached.");
        support::TestServerControl("/test/door?open=1");
        ClickOnTop(retry);
        ExpectChartOf("EUR", "JPY", 90);
        std::string kept;
        EXPECT_TRUE(WaitUntil([&] {
            kept = support::ReadFileBytes(KeptFile());
            return kept.rfind("Kelvix rate history 1\nEURJPY 90 ", 0) == 0;
        })) << kept.substr(0, 80);
        EXPECT_EQ(kept.find("\n2025-06-25,141.89\n"), std::string::npos) << "the damaged series was kept";
        EXPECT_LT(kept.size(), 8192u);
        CloseAndExpectNothingChanged(false);
        support::TestServerControl("/test/door?open=0");
    }
}

}  // namespace
