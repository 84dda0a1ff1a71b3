// What the user does with the board's rows: add a currency (Insert), remove
// the selected rows (Delete), move them (Alt+Up, Alt+Down), sort by a column
// (a header click, or the context menu), copy them (Ctrl+C), select them all
// (Ctrl+A), and make one the main window's foreign currency (Enter, a double
// click). Every change of the list is kept for the registry at exit.
#include "resources/resource.h"
#include "ui/board/board_text.h"
#include "ui/board/board_window_win32.h"
#include "ui/clipboard_win32.h"
#include "ui/handles_win32.h"

namespace {

// The rows again after a change of the kept list, with its selection, the
// focus on focus; the order no longer stands sorted unless sorted says so.
void ShowChangedList(BoardRecord& board, int focus, bool sorted = false, bool changed = true)
{
    board.kept->changed |= changed;
    if (!sorted)
        board.sortColumn = -1;
    ShowBoardRows(board, true);
    ShowBoardSortArrow(board);
    FocusBoardRow(board, focus);
}

bool ControlHeld()
{
    return GetKeyState(VK_CONTROL) < 0;
}

}  // namespace

void AddCurrencyToBoard(BoardRecord& board)
{
    const CurrencyCode code = PickBoardCurrency(board);
    if (!code || !AddBoardCurrency(*board.kept, code))
        return;
    for (uint32_t i = 0; i < board.kept->count; ++i)
        board.selected[i] = i + 1 == board.kept->count;
    ShowChangedList(board, static_cast<int>(board.kept->count) - 1);
}

void RemoveBoardRows(BoardRecord& board)
{
    ReadBoardSelection(board);
    int first = 0;
    while (first < static_cast<int>(board.kept->count) && !board.selected[first])
        ++first;
    if (!board::RemoveSelected(*board.kept, board.selected))
        return;
    // The row that took the first removed one's place is the one selected now.
    const int count = static_cast<int>(board.kept->count);
    const int focus = first < count ? first : count - 1;
    for (int i = 0; i < count; ++i)
        board.selected[i] = i == focus;
    ShowChangedList(board, focus);
}

void MoveBoardRows(BoardRecord& board, bool up)
{
    ReadBoardSelection(board);
    const int focused = FocusedBoardRow(board);
    const CurrencyCode focusedCode = focused >= 0 ? board.kept->codes[focused] : 0;
    if (!board::MoveSelected(*board.kept, board.selected, up))
        return;
    ShowChangedList(board, FindBoardCurrency(*board.kept, focusedCode));
}

void SortBoard(BoardRecord& board, board::Column column)
{
    if (column >= board::COLUMN_COUNT)
        return;
    const bool descending = static_cast<int>(column) == board.sortColumn && !board.sortDescending;
    ReadBoardSelection(board);
    uint32_t order[BOARD_CURRENCY_CAPACITY];
    const int focused = FocusedBoardRow(board);
    const CurrencyCode focusedCode = focused >= 0 ? board.kept->codes[focused] : 0;
    board::SortOrder(board.rows, board.kept->count, column, descending, order);
    bool reordered = false;
    for (uint32_t i = 0; i < board.kept->count; ++i)
        reordered |= order[i] != i;
    board::ApplyOrder(*board.kept, board.selected, order);
    board.sortColumn = column;
    board.sortDescending = descending;
    ShowChangedList(board, FindBoardCurrency(*board.kept, focusedCode), true, reordered);
}

// CF_TEXT, in a block the clipboard takes over.
void CopyBoardRows(BoardRecord& board)
{
    if (!ReadBoardSelection(board))
        return;
    const uint32_t count = board.kept->count;
    const size_t length = board::ComposeCopyText(board.rows, board.selected, count, nullptr, 0);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, length + 1);
    char* text = block ? static_cast<char*>(GlobalLock(block)) : nullptr;
    if (!text) {
        if (block)
            GlobalFree(block);
        return;
    }
    board::ComposeCopyText(board.rows, board.selected, count, text, length + 1);
    GlobalUnlock(block);
    PutTextOnClipboard(board.window, block);
}

void SelectAllBoardRows(BoardRecord& board)
{
    LVITEMA item = {};
    item.stateMask = LVIS_SELECTED;
    item.state = LVIS_SELECTED;
    SendMessageA(board.list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&item));
}

void ChooseBoardRow(BoardRecord& board, int row)
{
    if (row >= 0 && row < static_cast<int>(board.kept->count))
        board.links.chooseForeign(board.kept->codes[row]);
}

void ShowBoardMenu(BoardRecord& board, LPARAM at)
{
    POINT point = {static_cast<short>(LOWORD(at)), static_cast<short>(HIWORD(at))};
    if (at == -1) {  // the keyboard's menu key: at the focused row
        RECT item = {LVIR_BOUNDS, 0, 0, 0};
        const int focused = FocusedBoardRow(board);
        if (focused < 0 || !SendMessageA(board.list, LVM_GETITEMRECT, focused, reinterpret_cast<LPARAM>(&item)))
            item = RECT{};
        point = {item.left, item.bottom};
        ClientToScreen(board.list, &point);
    }
    HMENU menu = LoadMenuA(ModuleInstance, MAKEINTRESOURCEA(IDR_BOARD_MENU));
    if (!menu)
        return;
    TrackPopupMenu(GetSubMenu(menu, 0), TPM_RIGHTBUTTON, point.x, point.y, 0, board.window, nullptr);
    DestroyMenu(menu);
}

bool OnBoardCommand(BoardRecord& board, WORD id)
{
    switch (id) {
    case IDM_BOARD_ADD: AddCurrencyToBoard(board); return true;
    case IDM_BOARD_REMOVE: RemoveBoardRows(board); return true;
    case IDM_BOARD_UP: MoveBoardRows(board, true); return true;
    case IDM_BOARD_DOWN: MoveBoardRows(board, false); return true;
    case IDM_BOARD_COPY: CopyBoardRows(board); return true;
    case IDM_BOARD_SELECT_ALL: SelectAllBoardRows(board); return true;
    case IDM_BOARD_CHOOSE: ChooseBoardRow(board, FocusedBoardRow(board)); return true;
    }
    if (id >= IDM_BOARD_SORT_FIRST && id < IDM_BOARD_SORT_FIRST + board::COLUMN_COUNT) {
        SortBoard(board, static_cast<board::Column>(id - IDM_BOARD_SORT_FIRST));
        return true;
    }
    return false;
}

// Taken before the list sees them, so that Ctrl+A and Ctrl+C do not also
// search the names and Alt+arrows do not reach the menu.
bool OnBoardKey(BoardRecord& board, const MSG& message)
{
    if (message.message == WM_SYSKEYDOWN && (message.wParam == VK_UP || message.wParam == VK_DOWN)) {
        MoveBoardRows(board, message.wParam == VK_UP);
        board.altMoved = true;
        return true;
    }
    // Alt released after moving rows: not a press of Alt alone, which would
    // open the window menu.
    if (message.message == WM_SYSKEYUP && message.wParam == VK_MENU && board.altMoved) {
        board.altMoved = false;
        return true;
    }
    if (message.message != WM_KEYDOWN)
        return false;
    switch (message.wParam) {
    case VK_INSERT: ControlHeld() ? CopyBoardRows(board) : AddCurrencyToBoard(board); return true;
    case VK_DELETE: RemoveBoardRows(board); return true;
    case 'A':
        if (!ControlHeld())
            return false;
        SelectAllBoardRows(board);
        return true;
    case 'C':
        if (!ControlHeld())
            return false;
        CopyBoardRows(board);
        return true;
    }
    return false;
}
