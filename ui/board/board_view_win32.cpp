// The board's list view in report mode: its columns, one item per kept
// currency whose texts it asks for when it draws them (so a new amount
// costs the rows' arithmetic and a redraw of the amount column only), the
// selection, and the sort arrow.
#include <iterator>

#include "ratedata/files/rate_table.h"
#include "resources/resource.h"
#include "ui/board/board_window_win32.h"
#include "ui/handles_win32.h"
#include "ui/layout.h"

namespace {

// The entries of COLUMNS follow the order of board::Column, and the static_assert checks only that
// their count matches.
struct ColumnEntry {
    const char* title;
    int width;  // at 96 DPI
    int format;
};
const ColumnEntry COLUMNS[] = {
    {"Currency", 150, LVCFMT_LEFT}, {"Code", 46, LVCFMT_LEFT}, {"Amount", 120, LVCFMT_RIGHT},
    {"Rate", 160, LVCFMT_LEFT},     {"Date", 72, LVCFMT_LEFT}, {"Time", 56, LVCFMT_LEFT},
    {"Age", 76, LVCFMT_LEFT},
};
static_assert(std::size(COLUMNS) == board::COLUMN_COUNT);

// The system's current look for the list (uxtheme, looked up: Windows
// before XP has none).
void UseExplorerLook(HWND list)
{
    using SetThemeFunction = HRESULT(WINAPI*)(HWND, LPCWSTR, LPCWSTR);
    // SetWindowTheme is looked up at run time. Where the library or the function is missing,
    // setTheme stays null and the list keeps its plain look.
    HMODULE theme = LoadLibraryA("uxtheme.dll");
    const auto setTheme = theme ? reinterpret_cast<SetThemeFunction>(
                                      reinterpret_cast<void*>(GetProcAddress(theme, "SetWindowTheme")))
                                : nullptr;
    if (setTheme)
        setTheme(list, L"Explorer", nullptr);
}

// The local date as a day number, for the quotes' ages.
int32_t Today()
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    // SYSTEMTIME gives the month as 1 to 12 and the day as 1 to 31, the ranges DayNumber takes.
    return board::DayNumber(now.wYear, now.wMonth, now.wDay);
}

const char* ColumnText(const board::Row& row, int column)
{
    switch (column) {
    case board::NAME_COLUMN: return row.name;
    case board::CODE_COLUMN: return row.codeText;
    case board::AMOUNT_COLUMN: return row.amount;
    case board::RATE_COLUMN: return row.rateText;
    case board::DATE_COLUMN: return row.date;
    case board::TIME_COLUMN: return row.time;
    case board::AGE_COLUMN: return row.age;
    }
    // A subitem outside board::Column gets an empty text.
    return "";
}

// The row's name from the owner; a currency the table no longer holds keeps
// the name it had in that row.
void TakeName(const BoardRecord& board, int32_t index, bool sameCode, board::Row& row)
{
    // A name read from the owner replaces the row's name. Otherwise the old name survives only
    // when the row still holds the same code; a row whose code changed, say after a move or
    // removal, is cleared.
    if (index >= 0 && board.links.readName(index, row.name, sizeof row.name))
        return;
    if (!sameCode)
        row.name[0] = '\0';
}

// One item per row, every column's text asked for when drawn.
void MatchItemCount(const BoardRecord& board, int count)
{
    int items = static_cast<int>(SendMessageA(board.list, LVM_GETITEMCOUNT, 0, 0));
    // Items are deleted from the end, so the indices of those that stay never shift while
    // deleting.
    while (items > count)
        SendMessageA(board.list, LVM_DELETEITEM, --items, 0);
    for (; items < count; ++items) {
        LVITEMA item = {};
        item.mask = LVIF_TEXT;
        item.iItem = items;
        // LPSTR_TEXTCALLBACKA makes the list ask for the text with LVN_GETDISPINFOA each time it
        // draws. GiveBoardText answers from board.rows, so new row texts need only a redraw.
        item.pszText = LPSTR_TEXTCALLBACKA;
        SendMessageA(board.list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
        // Every subitem is set to the callback too, so all columns draw from board.rows.
        for (item.iSubItem = 1; item.iSubItem < board::COLUMN_COUNT; ++item.iSubItem)
            SendMessageA(board.list, LVM_SETITEMTEXTA, items, reinterpret_cast<LPARAM>(&item));
    }
}

void SetItemState(HWND list, int row, UINT state, UINT mask)
{
    LVITEMA item = {};
    // Only the bits in mask change; the item's other states stay as they are.
    item.stateMask = mask;
    item.state = state;
    SendMessageA(list, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&item));
}

}  // namespace

HWND CreateBoardList(BoardRecord& board)
{
    HWND list = CreateWindowExA(WS_EX_CLIENTEDGE, WC_LISTVIEWA, "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT |
                                    LVS_SHOWSELALWAYS, 0, 0, 0, 0, board.window,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_BOARD_LIST)), ModuleInstance,
                                nullptr);
    if (!list)
        return nullptr;
    SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
                 LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER | LVS_EX_LABELTIP);
    UseExplorerLook(list);
    for (int i = 0; i < board::COLUMN_COUNT; ++i) {
        LVCOLUMNA column = {};
        column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT | LVCF_SUBITEM;
        column.fmt = COLUMNS[i].format;
        column.cx = ui::ScaleForDpi(COLUMNS[i].width, board.dpi);
        column.pszText = const_cast<char*>(COLUMNS[i].title);
        column.iSubItem = i;
        SendMessageA(list, LVM_INSERTCOLUMNA, i, reinterpret_cast<LPARAM>(&column));
    }
    return list;
}

void ScaleBoardColumns(const BoardRecord& board, UINT from, UINT to)
{
    for (int i = 0; i < board::COLUMN_COUNT; ++i) {
        const int width = static_cast<int>(SendMessageA(board.list, LVM_GETCOLUMNWIDTH, i, 0));
        // MulDiv rescales the current width, including one the user dragged, from the old DPI to
        // the new one. For example, 150 at 96 DPI becomes 225 at 144 DPI.
        SendMessageA(board.list, LVM_SETCOLUMNWIDTH, i, MulDiv(width, to, from));
    }
}

void ShowBoardRows(BoardRecord& board, bool setSelection)
{
    // Taken once, so every row's age is counted against the same day.
    const int32_t today = Today();
    const BoardCurrencyList& kept = *board.kept;
    for (uint32_t i = 0; i < kept.count; ++i) {
        board::Row& row = board.rows[i];
        // Read before ComposeRow overwrites row.code, so TakeName can tell whether this row held
        // the same currency before.
        const bool sameCode = row.code == kept.codes[i];
        board::ComposeRow(RateTable, board.followed.base, kept.codes[i], today, row);
        TakeName(board, FindCurrencyIndex(RateTable, kept.codes[i]), sameCode, row);
        board::ComposeAmount(board.followed, row);
    }
    const int count = static_cast<int>(kept.count);
    // Redrawing stays off while items are added or deleted and the selection is set; the list is
    // then invalidated once, without erasing.
    SendMessageA(board.list, WM_SETREDRAW, FALSE, 0);
    MatchItemCount(board, count);
    // With setSelection false the list keeps its own selection and board.selected is not applied.
    for (int i = 0; setSelection && i < count; ++i)
        SetItemState(board.list, i, board.selected[i] ? LVIS_SELECTED : 0, LVIS_SELECTED);
    SendMessageA(board.list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(board.list, nullptr, FALSE);
}

void ShowBoardAmounts(BoardRecord& board)
{
    for (uint32_t i = 0; i < board.kept->count; ++i)
        board::ComposeAmount(board.followed, board.rows[i]);
    // Only the amount column changed: only it is drawn again.
    RECT cell = {LVIR_BOUNDS, board::AMOUNT_COLUMN, 0, 0};
    RECT client;
    if (!SendMessageA(board.list, LVM_GETSUBITEMRECT, 0, reinterpret_cast<LPARAM>(&cell)) ||
        !GetClientRect(board.list, &client)) {
        InvalidateRect(board.list, nullptr, FALSE);
        return;
    }
    // The column's span over the full client height, so the amount cell of every visible row is
    // redrawn.
    client.left = cell.left;
    client.right = cell.right;
    InvalidateRect(board.list, &client, FALSE);
}

uint32_t ReadBoardSelection(BoardRecord& board)
{
    uint32_t selected = 0;
    for (uint32_t i = 0; i < board.kept->count; ++i) {
        // With LVIS_SELECTED as the mask, only that bit comes back, so nonzero means selected. The
        // bools are summed into the count returned.
        board.selected[i] = SendMessageA(board.list, LVM_GETITEMSTATE, i, LVIS_SELECTED) != 0;
        selected += board.selected[i];
    }
    return selected;
}

int FocusedBoardRow(const BoardRecord& board)
{
    // Searching from -1 starts at the first item; the result is -1 when no item has the focus.
    return static_cast<int>(SendMessageA(board.list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
}

void FocusBoardRow(const BoardRecord& board, int row)
{
    // Rows out of range are ignored, for example row 0 of an empty board as OnCreate asks for it.
    if (row < 0 || row >= static_cast<int>(board.kept->count))
        return;
    SetItemState(board.list, row, LVIS_FOCUSED, LVIS_FOCUSED);
    SendMessageA(board.list, LVM_ENSUREVISIBLE, row, FALSE);
}

void GiveBoardText(const BoardRecord& board, NMLVDISPINFOA& info)
{
    LVITEMA& item = info.item;
    // Without a text request or a buffer from the list there is nowhere to write.
    if (!(item.mask & LVIF_TEXT) || !item.pszText || item.cchTextMax <= 0)
        return;
    // Cleared first, so an item beyond the kept count shows an empty cell.
    item.pszText[0] = '\0';
    if (item.iItem < 0 || item.iItem >= static_cast<int>(board.kept->count))
        return;
    // lstrcpynA cuts the column's text to fit cchTextMax, with the NUL counted.
    lstrcpynA(item.pszText, ColumnText(board.rows[item.iItem], item.iSubItem), item.cchTextMax);
}

void ShowBoardSortArrow(const BoardRecord& board)
{
    HWND header = reinterpret_cast<HWND>(SendMessageA(board.list, LVM_GETHEADER, 0, 0));
    for (int i = 0; i < board::COLUMN_COUNT; ++i) {
        HDITEMA item = {};
        item.mask = HDI_FORMAT;
        SendMessageA(header, HDM_GETITEMA, i, reinterpret_cast<LPARAM>(&item));
        // Both arrow flags are cleared on every column and set again only on sortColumn. The -1
        // set when the board opens leaves no arrow at all.
        item.fmt &= ~(HDF_SORTUP | HDF_SORTDOWN);
        if (i == board.sortColumn)
            item.fmt |= board.sortDescending ? HDF_SORTDOWN : HDF_SORTUP;
        SendMessageA(header, HDM_SETITEMA, i, reinterpret_cast<LPARAM>(&item));
    }
}
