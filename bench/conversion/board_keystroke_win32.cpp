// One keystroke in the main window's domestic amount box under Windows (or
// Wine), as a whole: the edit's own handling, the conversion into the other
// box and, with the currency board open on 30 currencies, the board's rows
// and the drawing of its amount column; timed over many keystrokes with the
// board closed, open, and open but hidden, in turn, in one run. Prints
// milliseconds per keystroke. Usage: board_keystroke_win32 [KEYSTROKES], in
// a Wine prefix with a display (bench/conversion/board-keystroke-run).
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "conversion/conversion.h"
#include "ratedata/files/rate_table.h"
#include "resources/resource.h"
#include "settings/board_currencies.h"
#include "settings/settings.h"
#include "tests/conversion/rate_table_fixture.h"
#include "tests/support/test_support_win32.h"
#include "ui/handles_win32.h"
#include "ui/main/commands_win32.h"
#include "ui/main/controls_win32.h"
#include "ui/main/main_handles_win32.h"
#include "ui/main/notifications_win32.h"

namespace {

constexpr int BOARD_ROWS = 30;

LRESULT CALLBACK BenchWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && lParam != 0)
        return OnControlNotification(wParam, lParam);
    if (message == WM_COMMAND)
        return OnMenuCommand(window, LOWORD(wParam));
    return DefWindowProcA(window, message, wParam, lParam);
}

std::vector<QuoteRow> Quotes()
{
    static char codes[BOARD_ROWS][4];
    std::vector<QuoteRow> quotes = {{"USD", 1.0, "6/25/2025", "9:00pm"}, {"EUR", 0.8123, "6/25/2025", "9:00pm"}};
    for (int i = 0; i < BOARD_ROWS; ++i) {
        codes[i][0] = 'A';
        codes[i][1] = static_cast<char>('A' + i / 26);
        codes[i][2] = static_cast<char>('A' + i % 26);
        quotes.push_back({codes[i], 0.5 + 7.25 * i, "6/25/2025", "9:00pm"});
    }
    return quotes;
}

// Milliseconds per keystroke: a digit typed into the domestic box, handled
// and drawn (every window painted before the next key).
double TimeKeystrokes(HWND window, int keystrokes)
{
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    for (int i = 0; i < keystrokes; ++i) {
        SendMessageA(DomesticAmountBox, WM_CHAR, i % 20 == 0 ? VK_BACK : '1' + i % 9, 1);
        if (SendMessageA(DomesticAmountBox, WM_GETTEXTLENGTH, 0, 0) > 12)
            SendMessageA(DomesticAmountBox, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("1"));
        RedrawWindow(nullptr, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
        support::PumpMessages();
        UpdateWindow(window);
        if (HWND board = FindWindowA("KelvixBoardClass", nullptr))
            RedrawWindow(board, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    }
    QueryPerformanceCounter(&end);
    return 1000.0 * static_cast<double>(end.QuadPart - start.QuadPart) / frequency.QuadPart / keystrokes;
}

}  // namespace

int main(int argc, char** argv)
{
    const int keystrokes = argc > 1 ? std::atoi(argv[1]) : 2000;
    ModuleInstance = GetModuleHandleA(nullptr);
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = BenchWindowProc;
    windowClass.hInstance = ModuleInstance;
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = "BoardKeystrokeBench";
    RegisterClassA(&windowClass);
    HWND window = CreateWindowExA(0, "BoardKeystrokeBench", "keystroke", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 470,
                                  330, nullptr, LoadMenuA(ModuleInstance, MAKEINTRESOURCEA(IDR_MAINMENU)),
                                  ModuleInstance, nullptr);
    MainWindow = window;
    CreateControls(window, USER_DEFAULT_SCREEN_DPI);
    const RateTableFixture fixture(Quotes());
    RateTable = fixture.table;
    for (int i = 0; i < fixture.table.CurrencyCount; ++i)
        for (HWND list : {DomesticList, ForeignList})
            SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("A currency"));
    for (HWND list : {DomesticList, ForeignList}) {
        SendMessageA(list, CB_SETCURSEL, list == DomesticList ? 1 : 2, 0);
        SendMessageA(window, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(list), CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
    }
    for (int i = 0; i < BOARD_ROWS; ++i)
        BoardCurrencies.codes[i] = fixture.table.codes[i + 2];
    BoardCurrencies.count = BOARD_ROWS;
    BoardCurrencies.known = true;
    FocusedAmountId = IDC_DOMESTIC;

    // Closed, open, and open but hidden: what the board's handling costs
    // apart from drawing its amount column.
    double closed = 0, drawn = 0, hidden = 0;
    const int rounds = 5;
    const int each = keystrokes / rounds;
    for (int round = 0; round < rounds; ++round) {
        closed += TimeKeystrokes(window, each);
        SendMessageA(window, WM_COMMAND, MAKEWPARAM(IDM_CURRENCY_BOARD, 0), 0);
        support::PumpMessages();
        HWND board = FindWindowA("KelvixBoardClass", nullptr);
        drawn += TimeKeystrokes(window, each);
        ShowWindow(board, SW_HIDE);
        hidden += TimeKeystrokes(window, each);
        DestroyWindow(board);
        support::PumpMessages();
    }
    std::printf("one keystroke, handled and drawn (%d keystrokes each, ms): board closed %.3f; board open with %d "
                "rows %.3f (%+.3f, target <= +1); board open but hidden %.3f (%+.3f)\n",
                each * rounds, closed / rounds, BOARD_ROWS, drawn / rounds, (drawn - closed) / rounds,
                hidden / rounds, (hidden - closed) / rounds);
    return 0;
}
