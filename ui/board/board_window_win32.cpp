// The currency board: a window owned by the main window and opened beside it,
// resizable, laid out for its monitor's DPI like the main window, holding one
// list view in report mode with a row per kept currency. It follows what the
// main window hands it; Escape and the close box close it.
#include "ui/board/board_window_win32.h"

#include "resources/resource.h"
#include "settings/settings_win32.h"
#include "ui/beside_win32.h"
#include "ui/dpi_win32.h"
#include "ui/focus_win32.h"
#include "ui/font_win32.h"
#include "ui/handles_win32.h"
#include "ui/layout.h"
#include "ui/window_class_win32.h"

namespace {

constexpr char WINDOW_CLASS[] = "KelvixBoardClass";
constexpr char CAPTION[] = "Currency Board";
// At 96 DPI: the size it opens with, and the smallest it is made to fit
// beside the main window or by the user.
constexpr int32_t WINDOW_WIDTH = 700;
constexpr int32_t WINDOW_HEIGHT = 340;
constexpr int32_t SMALLEST_WIDTH = 360;
constexpr int32_t SMALLEST_HEIGHT = 200;

HWND BoardWindow = nullptr;  // null while the board is closed
// The record of a window being made, until the window takes it.
BoardRecord* Unclaimed = nullptr;

BoardRecord* RecordOf(HWND window)
{
    return reinterpret_cast<BoardRecord*>(GetWindowLongPtrA(window, GWLP_USERDATA));
}

// The list view's class, from the common controls that the manifest selects;
// loaded the first time the board opens, so a start without it pays nothing.
bool LoadListViewClass()
{
    using InitFunction = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);
    HMODULE controls = LoadLibraryA("comctl32.dll");
    const auto init = controls
        ? reinterpret_cast<InitFunction>(reinterpret_cast<void*>(GetProcAddress(controls, "InitCommonControlsEx")))
        : nullptr;
    const INITCOMMONCONTROLSEX classes = {sizeof classes, ICC_LISTVIEW_CLASSES};
    return init && init(&classes);
}

void SetFont(BoardRecord& board, HFONT font)
{
    ApplyFontToControls(board.window, font);
    if (board.font)
        DeleteObject(board.font);
    board.font = font;
}

// The window takes its record, which it frees when it goes.
LRESULT OnNcCreate(HWND window, LPARAM lParam)
{
    auto* board = static_cast<BoardRecord*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(board));
    board->window = window;
    Unclaimed = nullptr;
    return DefWindowProcA(window, WM_NCCREATE, 0, lParam);
}

LRESULT OnCreate(BoardRecord& board)
{
    board.dpi = WindowDpi(board.window);
    board.list = CreateBoardList(board);
    if (!board.list)
        return -1;
    SetFont(board, CreateUiFont(board.dpi));
    ShowBoardRows(board, false);
    FocusBoardRow(board, 0);
    return 0;
}

LRESULT OnNcDestroy(HWND window)
{
    BoardRecord* board = RecordOf(window);
    if (board) {
        if (board->font)
            DeleteObject(board->font);
        VirtualFree(board, 0, MEM_RELEASE);
    }
    SetWindowLongPtrA(window, GWLP_USERDATA, 0);
    if (BoardWindow == window)
        BoardWindow = nullptr;
    return DefWindowProcA(window, WM_NCDESTROY, 0, 0);
}

LRESULT OnSize(BoardRecord& board)
{
    RECT client;
    GetClientRect(board.window, &client);
    SetWindowPos(board.list, nullptr, 0, 0, client.right, client.bottom, SWP_NOZORDER | SWP_NOACTIVATE);
    return 0;
}

LRESULT OnDpiChanged(BoardRecord& board, WPARAM wParam, LPARAM lParam)
{
    const UINT before = board.dpi;
    board.dpi = HIWORD(wParam);
    SetFont(board, CreateUiFont(board.dpi));
    ScaleBoardColumns(board, before, board.dpi);
    const RECT& suggested = *reinterpret_cast<const RECT*>(lParam);
    SetWindowPos(board.window, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    return 0;
}

LRESULT OnGetMinMaxInfo(const BoardRecord& board, LPARAM lParam)
{
    auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
    info->ptMinTrackSize.x = ui::ScaleForDpi(SMALLEST_WIDTH, board.dpi);
    info->ptMinTrackSize.y = ui::ScaleForDpi(SMALLEST_HEIGHT, board.dpi);
    return 0;
}

// Enter (IDOK from IsDialogMessageA) chooses the focused row, Escape
// (IDCANCEL) closes the board; the rest are the context menu's.
LRESULT OnCommand(BoardRecord& board, WPARAM wParam)
{
    switch (LOWORD(wParam)) {
    case IDOK: ChooseBoardRow(board, FocusedBoardRow(board)); break;
    case IDCANCEL: DestroyWindow(board.window); break;
    default: OnBoardCommand(board, LOWORD(wParam)); break;
    }
    return 0;
}

LRESULT OnNotify(BoardRecord& board, LPARAM lParam)
{
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    if (header->hwndFrom != board.list)
        return 0;
    switch (header->code) {
    case LVN_GETDISPINFOA: GiveBoardText(board, *reinterpret_cast<NMLVDISPINFOA*>(lParam)); break;
    case LVN_COLUMNCLICK:
        SortBoard(board, static_cast<board::Column>(reinterpret_cast<NMLISTVIEW*>(lParam)->iSubItem));
        break;
    case NM_DBLCLK: ChooseBoardRow(board, reinterpret_cast<NMITEMACTIVATE*>(lParam)->iItem); break;
    }
    return 0;
}

LRESULT CALLBACK BoardWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE)
        return OnNcCreate(window, lParam);
    if (message == WM_NCDESTROY)
        return OnNcDestroy(window);
    BoardRecord* board = RecordOf(window);
    if (!board)
        return DefWindowProcA(window, message, wParam, lParam);
    switch (message) {
    case WM_CREATE: return OnCreate(*board);
    case WM_SIZE: return OnSize(*board);
    case WM_GETMINMAXINFO: return OnGetMinMaxInfo(*board, lParam);
    case WM_DPICHANGED: return OnDpiChanged(*board, wParam, lParam);
    case WM_ACTIVATE: KeepFocusAcrossActivation(window, wParam, &board->returnFocus, board->list); return 0;
    case WM_COMMAND: return OnCommand(*board, wParam);
    case WM_NOTIFY: return OnNotify(*board, lParam);
    case WM_CONTEXTMENU: ShowBoardMenu(*board, lParam); return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

bool RegisterBoardWindow()
{
    static bool registered = false;
    if (registered)
        return true;
    if (!LoadListViewClass())
        return false;
    const WNDCLASSEXA windowClass = KelvixWindowClass(ModuleInstance, WINDOW_CLASS, BoardWindowProc);
    registered = RegisterClassExA(&windowClass) != 0;
    return registered;
}

// The user's list as this run knows it: read when the board first opens, or,
// for a user who has kept none, the default list.
BoardCurrencyList& KeptCurrencies(CurrencyCode currentForeign)
{
    if (!BoardCurrencies.known) {
        if (!LoadBoardCurrencies(BoardCurrencies))
            DefaultBoardCurrencies(Settings, currentForeign, BoardCurrencies);
        BoardCurrencies.known = true;
    }
    return BoardCurrencies;
}

void BringForward(HWND window)
{
    if (IsIconic(window))
        ShowWindow(window, SW_RESTORE);
    SetForegroundWindow(window);
}

}  // namespace

void OpenCurrencyBoard(const BoardLinks& links, const board::Followed& now, const RECT& keep)
{
    if (BoardWindow) {
        BringForward(BoardWindow);
        return;
    }
    if (!RegisterBoardWindow())
        return;
    auto* board = static_cast<BoardRecord*>(VirtualAlloc(nullptr, sizeof(BoardRecord), MEM_COMMIT, PAGE_READWRITE));
    if (!board)
        return;
    board->links = links;
    board->followed = now;
    board->kept = &KeptCurrencies(now.foreign);
    board->sortColumn = -1;
    const UINT dpi = WindowDpi(links.owner);
    const RECT at = PlaceBesideWindow(
        links.owner, keep, SIZE{ui::ScaleForDpi(WINDOW_WIDTH, dpi), ui::ScaleForDpi(WINDOW_HEIGHT, dpi)},
        SIZE{ui::ScaleForDpi(SMALLEST_WIDTH, dpi), ui::ScaleForDpi(SMALLEST_HEIGHT, dpi)});
    Unclaimed = board;
    BoardWindow = CreateWindowExA(0, WINDOW_CLASS, CAPTION, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, at.left, at.top,
                                  at.right - at.left, at.bottom - at.top, links.owner, nullptr, ModuleInstance, board);
    if (Unclaimed)  // never reached the window
        VirtualFree(Unclaimed, 0, MEM_RELEASE);
    Unclaimed = nullptr;
    if (BoardWindow)
        ShowWindow(BoardWindow, SW_SHOW);
}

void FollowOwner(const board::Followed& now)
{
    BoardRecord* board = BoardWindow ? RecordOf(BoardWindow) : nullptr;
    if (!board || board->followed == now)
        return;
    const bool newBase = now.base != board->followed.base;
    board->followed = now;
    if (newBase)
        ShowBoardRows(*board, false);
    else
        ShowBoardAmounts(*board);
}

bool DispatchBoardMessage(MSG* message)
{
    if (!BoardWindow || (message->hwnd != BoardWindow && !IsChild(BoardWindow, message->hwnd)))
        return false;
    BoardRecord* board = RecordOf(BoardWindow);
    if (board && message->hwnd == board->list && OnBoardKey(*board, *message))
        return true;
    if (!IsDialogMessageA(BoardWindow, message)) {
        TranslateMessage(message);
        DispatchMessageA(message);
    }
    return true;
}
