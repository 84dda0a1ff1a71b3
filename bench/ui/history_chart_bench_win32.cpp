// What the rate history chart costs under Wine (GDI as Kelvix draws it):
// drawing the ten-year chart whole, and moving the readout by a day (a key
// press and the paint it causes), each against drawing the 90-day chart (the
// peer). Medians of many rounds, with the ratios; figures only, no verdict.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "ui/history/history_chart_win32.h"
#include "ui/history/history_record_win32.h"
#include "ui/history/history_win32.h"

namespace {

constexpr int ROUNDS = 200;

LRESULT CALLBACK OwnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_HISTORY_FETCHED)
        return OnHistoryFetched(lParam);
    return DefWindowProcA(window, message, wParam, lParam);
}

void Pump()
{
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

double Now()
{
    LARGE_INTEGER counter;
    LARGE_INTEGER frequency;
    QueryPerformanceCounter(&counter);
    QueryPerformanceFrequency(&frequency);
    return 1e3 * static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// The processor time this thread has spent, in milliseconds.
double Spent()
{
    FILETIME created, exited, kernel, user;
    GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user);
    auto ms = [](const FILETIME& time) {
        return (static_cast<double>(time.dwHighDateTime) * 4294967296.0 + time.dwLowDateTime) / 1e4;
    };
    return ms(kernel) + ms(user);
}

// Weekdays of the range ending 2025-06-25 (day 20264), the rate moving by
// up to 1 % a day as exchange rates do (a fixed random walk).
void ShowSeries(HistoryWindowRecord& record, uint32_t days)
{
    ui::HistoryView& view = record.view;
    view.count = 0;
    double rate = 160;
    uint32_t random = 1;
    for (int32_t day = 20264 - static_cast<int32_t>(days) + 1; day <= 20264; ++day) {
        if ((day + 3) % 7 >= 5)
            continue;  // 1970-01-01 was a Thursday: no weekends
        random = random * 1103515245u + 12345u;
        rate *= 1 + (static_cast<int32_t>(random >> 16 & 0x7FFF) % 2001 - 1000) / 100000.0;
        view.points[view.count++] = HistoryPoint{day, rate};
    }
    view.days = days;
    view.loading = false;
    view.outcome = HistoryOutcome::SERIES;
    view.marked = static_cast<int32_t>(view.count / 2);
    ShowChart(record);
    UpdateWindow(record.chart);
}

// A figure: the median wall time of a round, and the processor time this
// thread spent per round (what the figure is without the machine's other
// work; the X server's copy to the screen is not in it).
struct Figure {
    double wall, processor;
};

template <typename Round>
Figure Measure(Round round)
{
    std::vector<double> times;
    const double spentBefore = Spent();
    for (int i = 0; i < ROUNDS; ++i) {
        const double start = Now();
        round(i);
        times.push_back(Now() - start);
    }
    const double processor = (Spent() - spentBefore) / ROUNDS;
    std::sort(times.begin(), times.end());
    return Figure{times[times.size() / 2], processor};
}

// The whole chart drawn anew: the series' image, then the frame.
Figure DrawWhole(HistoryWindowRecord& record, uint32_t days)
{
    ShowSeries(record, days);
    return Measure([&](int) {
        ShowChart(record);
        UpdateWindow(record.chart);
    });
}

// The readout moved a day (Left, then Right) and painted.
Figure MoveReadout(HistoryWindowRecord& record)
{
    ShowSeries(record, 3650);
    return Measure([&](int i) {
        SendMessageA(record.chart, WM_KEYDOWN, i % 2 ? VK_RIGHT : VK_LEFT, 0);
        UpdateWindow(record.chart);
    });
}

void Report(const char* what, const Figure& figure, const Figure& peer)
{
    std::printf("%-24s %7.3f ms wall (%.2fx the peer), %7.3f ms processor (%.2fx)\n", what, figure.wall,
                figure.wall / peer.wall, figure.processor, figure.processor / peer.processor);
}

}  // namespace

int main()
{
    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA ownerClass = {};
    ownerClass.lpfnWndProc = OwnerProc;
    ownerClass.hInstance = instance;
    ownerClass.lpszClassName = "HistoryBenchOwner";
    RegisterClassA(&ownerClass);
    HWND owner = CreateWindowExA(0, "HistoryBenchOwner", "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 470, 330,
                                 nullptr, nullptr, instance, nullptr);
    ui::HistorySubject subject;
    subject.pair = HistoryPair{CurrencyCodeOf("EUR"), CurrencyCodeOf("JPY")};
    subject.amount = 100;
    subject.amountHeld = true;
    OpenRateHistory(owner, subject, RECT{10, 100, 460, 120});
    HWND window = FindWindowA("KelvixHistoryClass", nullptr);
    if (!window) {
        std::printf("no history window\n");
        return 1;
    }
    // The window's own request goes nowhere here; its answer is taken first.
    auto& record = *reinterpret_cast<HistoryWindowRecord*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    const DWORD until = GetTickCount() + 20000;
    while (record.view.loading && GetTickCount() < until) {
        Pump();
        Sleep(10);
    }
    RECT chart;
    GetClientRect(record.chart, &chart);
    std::printf("Chart %ldx%ld pixels, %d rounds each, medians\n", chart.right, chart.bottom, ROUNDS);
    const Figure ninety = DrawWhole(record, 90);
    const uint32_t ninetyPoints = record.view.count;
    const Figure tenYears = DrawWhole(record, 3650);
    const Figure move = MoveReadout(record);
    std::printf("The peer: the 90-day chart drawn (%u points). Target: under 2 ms each.\n", ninetyPoints);
    Report("draw 90 days (peer):", ninety, ninety);
    Report("draw 10 years:", tenYears, ninety);
    Report("move the readout a day:", move, ninety);
    std::printf("(%u points in ten years)\n", record.view.count);
    DestroyWindow(window);
    DestroyWindow(owner);
    return 0;
}
