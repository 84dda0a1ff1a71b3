// The main window's ten child controls and their shared font. The five that
// take input are tab stops, in the order a user works through them.
#include <initializer_list>

#include "resources/resource.h"
#include "ui/handles_win32.h"
#include "ui/ui_win32.h"

namespace {

// Caps what can be typed into each amount box at 20 characters, through EM_LIMITTEXT.
constexpr int AMOUNT_TEXT_LIMIT = 20;

// The id travels in the HMENU argument, which for a child window is its control id. ModuleInstance
// must already be set when this runs.
HWND CreateControl(HWND parent, const char* className, int id, int x, int y, int width, int height, DWORD extraStyle)
{
    return CreateWindowExA(0, className, nullptr, WS_CHILD | WS_VISIBLE | extraStyle, x, y, width, height, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ModuleInstance, nullptr);
}

HWND CreateAmountBox(HWND parent, int id, int x)
{
    // Both amount boxes sit on the row at y = 90; ES_RIGHT lines the digits up on the right.
    HWND box = CreateControl(parent, "EDIT", id, x, 90, 200, 20, WS_TABSTOP | WS_BORDER | ES_RIGHT);
    SendMessageA(box, EM_LIMITTEXT, AMOUNT_TEXT_LIMIT, 0);
    SendMessageA(box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("0"));
    return box;
}

HWND CreateCurrencyList(HWND parent, int id, int x)
{
    // For a combo box the height of 200 is that of the dropped-down list, not the closed box.
    // CBS_DROPDOWNLIST lets the user pick a name but not type one.
    return CreateControl(parent, "COMBOBOX", id, x, 30, 200, 200,
                         WS_TABSTOP | WS_VSCROLL | CBS_AUTOHSCROLL | CBS_DROPDOWNLIST);
}

void CreateLabel(HWND parent, int id, int x, int y, int width, const char* text)
{
    SetWindowTextA(CreateControl(parent, "STATIC", id, x, y, width, 20, 0), text);
}

// Tab and Shift+Tab follow the controls' z order, which creation left as
// information box, amounts, lists: put them in reading order instead, each
// below the one before.
void SetTabOrder()
{
    // Each move puts the control below every sibling, so after the loop the five stand in the
    // listed order, InfoBox last. The labels, which are not tab stops, end up above them.
    for (HWND control : {DomesticList, DomesticAmountBox, ForeignList, ForeignAmountBox, InfoBox})
        SetWindowPos(control, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

}  // namespace

void CreateControls(HWND window)
{
    // Read-only, yet a tab stop, so the keyboard can still reach it to scroll or select its text.
    InfoBox = CreateControl(window, "EDIT", IDC_INFO, 10, 150, 440, 110,
                            WS_TABSTOP | WS_BORDER | WS_VSCROLL | ES_READONLY | ES_AUTOVSCROLL | ES_MULTILINE);
    // Each amount box shares its id with the list on its side, so the id alone does not tell the
    // box from the list.
    DomesticAmountBox = CreateAmountBox(window, IDC_DOMESTIC, 10);
    ForeignAmountBox = CreateAmountBox(window, IDC_FOREIGN, 250);
    DomesticList = CreateCurrencyList(window, IDC_DOMESTIC, 10);
    ForeignList = CreateCurrencyList(window, IDC_FOREIGN, 250);
    CreateLabel(window, IDC_LABEL_DOMESTIC, 10, 10, 200, "Domestic Currency:");
    CreateLabel(window, IDC_LABEL_FOREIGN, 250, 10, 200, "Foreign Currency:");
    CreateLabel(window, IDC_LABEL_DOMESTIC_UNIT, 10, 70, 200, "Domestic Currency Unit:");
    CreateLabel(window, IDC_LABEL_FOREIGN_UNIT, 250, 70, 200, "Foreign Currency Unit:");
    CreateLabel(window, IDC_LABEL_INFO, 10, 130, 150, "Exchange Rate Information:");
    // This must come after every global handle above is set, since SetTabOrder reads them.
    SetTabOrder();
}

HFONT CreateUiFont()
{
    LOGFONTA description = {};
    // The copy is not scaled for any DPI; the caller owns it and must delete it.
    GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof description, &description);
    return CreateFontIndirectA(&description);
}

void ApplyFontToControls(HWND window, HFONT font)
{
    // Walks the sibling chain, so every child gets the font, labels included. TRUE asks each child
    // to redraw.
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        SendMessageA(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
}
