// The picker of a currency to add to the board: a small modal dialog whose
// list shows the currencies the board does not keep yet, narrowed as the user
// types a name or a code (the very code first); the arrow and page keys in
// the text box move through the list, Enter or a double click adds.
#include "ratedata/files/rate_table.h"
#include "resources/resource.h"
#include "ui/board/board_text.h"
#include "ui/board/board_window_win32.h"
#include "ui/handles_win32.h"
#include "ui/placement_win32.h"

namespace {

constexpr UINT TYPED_CAPACITY = 64;
// "Name (CODE)": a name cut to the board's name capacity, and the code.
constexpr size_t ENTRY_CAPACITY = board::NAME_CAPACITY + 8;

// The keys the text box hands to the list.
bool IsListKey(WPARAM key)
{
    return key == VK_UP || key == VK_DOWN || key == VK_PRIOR || key == VK_NEXT;
}

LRESULT CALLBACK TypedBoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam)
{
    const auto original = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(box, GWLP_USERDATA));
    if ((message == WM_KEYDOWN || message == WM_KEYUP) && IsListKey(wParam))
        return SendMessageA(GetDlgItem(GetParent(box), IDC_PICKER_LIST), message, wParam, lParam);
    return CallWindowProcA(original, box, message, wParam, lParam);
}

void ListMatches(HWND dialog, const BoardRecord& board)
{
    char typed[TYPED_CAPACITY] = "";
    GetDlgItemTextA(dialog, IDC_PICKER_QUERY, typed, sizeof typed);
    HWND list = GetDlgItem(dialog, IDC_PICKER_LIST);
    SendMessageA(list, WM_SETREDRAW, FALSE, 0);
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    const int32_t count = RateTable.usable && RateTable.codes ? RateTable.CurrencyCount : 0;
    for (int rank = 1; rank <= 2; ++rank) {
        for (int32_t i = 0; i < count; ++i) {
            const CurrencyCode code = RateTable.codes[i];
            if (!IsBoardCurrencyCode(code) || FindBoardCurrency(*board.kept, code) >= 0)
                continue;
            char codeText[5];
            CurrencyCodeToText(code, codeText);
            char entry[ENTRY_CAPACITY] = "";
            if (!board.links.readName(i, entry, board::NAME_CAPACITY))
                entry[0] = '\0';
            if (board::PickerRank(typed, codeText, entry) != rank)
                continue;
            lstrcatA(entry, entry[0] ? " (" : "(");
            lstrcatA(entry, codeText);
            lstrcatA(entry, ")");
            const LRESULT at = SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry));
            if (at >= 0)
                SendMessageA(list, LB_SETITEMDATA, at, i);
        }
    }
    SendMessageA(list, LB_SETCURSEL, 0, 0);
    SendMessageA(list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list, nullptr, TRUE);
}

// The chosen entry's code ends the dialog; nothing chosen, nothing happens.
void Accept(HWND dialog)
{
    HWND list = GetDlgItem(dialog, IDC_PICKER_LIST);
    const LRESULT chosen = SendMessageA(list, LB_GETCURSEL, 0, 0);
    const LRESULT index = chosen >= 0 ? SendMessageA(list, LB_GETITEMDATA, chosen, 0) : -1;
    if (index < 0 || !RateTableHasIndex(RateTable, static_cast<int32_t>(index)) || !RateTable.codes) {
        MessageBeep(MB_OK);
        return;
    }
    EndDialog(dialog, static_cast<INT_PTR>(RateTable.codes[index]));
}

INT_PTR OnInitDialog(HWND dialog, LPARAM lParam)
{
    SetWindowLongPtrA(dialog, DWLP_USER, lParam);
    CenterWindow(dialog, GetParent(dialog));
    HWND typed = GetDlgItem(dialog, IDC_PICKER_QUERY);
    SendMessageA(typed, EM_LIMITTEXT, TYPED_CAPACITY - 1, 0);
    SetWindowLongPtrA(typed, GWLP_USERDATA, GetWindowLongPtrA(typed, GWLP_WNDPROC));
    SetWindowLongPtrA(typed, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(TypedBoxProc));
    ListMatches(dialog, *reinterpret_cast<const BoardRecord*>(lParam));
    return TRUE;
}

INT_PTR OnCommand(HWND dialog, WPARAM wParam)
{
    const auto* board = reinterpret_cast<const BoardRecord*>(GetWindowLongPtrA(dialog, DWLP_USER));
    switch (LOWORD(wParam)) {
    case IDOK: Accept(dialog); return TRUE;
    case IDCANCEL: EndDialog(dialog, 0); return TRUE;
    case IDC_PICKER_QUERY:
        if (HIWORD(wParam) == EN_CHANGE && board)
            ListMatches(dialog, *board);
        return TRUE;
    case IDC_PICKER_LIST:
        if (HIWORD(wParam) == LBN_DBLCLK)
            Accept(dialog);
        return TRUE;
    }
    return FALSE;
}

INT_PTR CALLBACK PickerDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG: return OnInitDialog(dialog, lParam);
    case WM_COMMAND: return OnCommand(dialog, wParam);
    }
    return FALSE;
}

}  // namespace

CurrencyCode PickBoardCurrency(const BoardRecord& board)
{
    const INT_PTR picked = DialogBoxParamA(ModuleInstance, MAKEINTRESOURCEA(IDD_BOARD_PICKER), board.window,
                                           PickerDialogProc, reinterpret_cast<LPARAM>(&board));
    return picked > 0 ? static_cast<CurrencyCode>(picked) : 0;
}
