// The main window's ten child controls, placed for the display's DPI. The
// five that take input are tab stops, in the order a user works through them.
#include "ui/main/controls_win32.h"

#include <initializer_list>
#include <iterator>

#include "resources/resource.h"
#include "ui/handles_win32.h"
#include "ui/layout.h"
#include "ui/main/main_handles_win32.h"

namespace {

constexpr int AMOUNT_TEXT_LIMIT = 20;

// The control table in creation order, at 96 DPI; `handle` keeps the
// controls that other code reaches by name.
struct ControlEntry {
    const char* className;
    int id;
    ui::ControlPlace place;
    DWORD style;  // besides WS_CHILD | WS_VISIBLE
    HWND* handle;
    const char* label;  // a label's text
};
constexpr DWORD INFO_STYLE = WS_TABSTOP | WS_BORDER | WS_VSCROLL | ES_READONLY | ES_AUTOVSCROLL | ES_MULTILINE;
constexpr DWORD AMOUNT_STYLE = WS_TABSTOP | WS_BORDER | ES_RIGHT;
constexpr DWORD LIST_STYLE = WS_TABSTOP | WS_VSCROLL | CBS_AUTOHSCROLL | CBS_DROPDOWNLIST;
const ControlEntry CONTROLS[] = {
    {"EDIT", IDC_INFO, {10, 150, 440, 110}, INFO_STYLE, &InfoBox, nullptr},
    {"EDIT", IDC_DOMESTIC, {10, 90, 200, 20}, AMOUNT_STYLE, &DomesticAmountBox, nullptr},
    {"EDIT", IDC_FOREIGN, {250, 90, 200, 20}, AMOUNT_STYLE, &ForeignAmountBox, nullptr},
    {"COMBOBOX", IDC_DOMESTIC, {10, 30, 200, 200}, LIST_STYLE, &DomesticList, nullptr},
    {"COMBOBOX", IDC_FOREIGN, {250, 30, 200, 200}, LIST_STYLE, &ForeignList, nullptr},
    {"STATIC", IDC_LABEL_DOMESTIC, {10, 10, 200, 20}, 0, nullptr, "Domestic Currency:"},
    {"STATIC", IDC_LABEL_FOREIGN, {250, 10, 200, 20}, 0, nullptr, "Foreign Currency:"},
    {"STATIC", IDC_LABEL_DOMESTIC_UNIT, {10, 70, 200, 20}, 0, nullptr, "Domestic Currency Unit:"},
    {"STATIC", IDC_LABEL_FOREIGN_UNIT, {250, 70, 200, 20}, 0, nullptr, "Foreign Currency Unit:"},
    {"STATIC", IDC_LABEL_INFO, {10, 130, 150, 20}, 0, nullptr, "Exchange Rate Information:"},
};
constexpr size_t CONTROL_COUNT = std::size(CONTROLS);

// Every control, in the table's order, for laying them out again.
HWND Placed[CONTROL_COUNT] = {};

HWND CreateControl(HWND parent, const ControlEntry& control, UINT dpi)
{
    const ui::ControlPlace at = ui::ScalePlace(control.place, dpi);
    return CreateWindowExA(0, control.className, nullptr, WS_CHILD | WS_VISIBLE | control.style, at.x, at.y, at.width,
                           at.height, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(control.id)), ModuleInstance,
                           nullptr);
}

void StartAmountBox(HWND box)
{
    SendMessageA(box, EM_LIMITTEXT, AMOUNT_TEXT_LIMIT, 0);
    SendMessageA(box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("0"));
}

// Tab and Shift+Tab follow the controls' z order, which creation left as
// information box, amounts, lists: put them in reading order instead, each
// below the one before.
void SetTabOrder()
{
    for (HWND control : {DomesticList, DomesticAmountBox, ForeignList, ForeignAmountBox, InfoBox})
        SetWindowPos(control, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

}  // namespace

void CreateControls(HWND window, UINT dpi)
{
    for (size_t i = 0; i < CONTROL_COUNT; ++i) {
        Placed[i] = CreateControl(window, CONTROLS[i], dpi);
        if (CONTROLS[i].handle)
            *CONTROLS[i].handle = Placed[i];
    }
    StartAmountBox(DomesticAmountBox);
    StartAmountBox(ForeignAmountBox);
    for (size_t i = 0; i < CONTROL_COUNT; ++i)
        if (CONTROLS[i].label)
            SetWindowTextA(Placed[i], CONTROLS[i].label);
    SetTabOrder();
}

void LayOutControls(UINT dpi)
{
    for (size_t i = 0; i < CONTROL_COUNT; ++i) {
        const ui::ControlPlace at = ui::ScalePlace(CONTROLS[i].place, dpi);
        SetWindowPos(Placed[i], nullptr, at.x, at.y, at.width, at.height, SWP_NOZORDER | SWP_NOACTIVATE);
    }
}
