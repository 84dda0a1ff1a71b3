// The main window's ten controls as the design's table gives them at 96 DPI,
// in z order (the labels in creation order, then the five controls that take
// input in tab order), for the tests that check the window in and out of
// process.
#ifndef KELVIX_TESTS_UI_CONTROL_TABLE_H
#define KELVIX_TESTS_UI_CONTROL_TABLE_H

#include <windows.h>

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "ui/layout.h"

namespace tests {

struct ExpectedControl {
    const char* className;
    int id;
    ui::ControlPlace place;  // at 96 DPI; a combo box's height is its dropped-down height
    DWORD style;
    const char* text;
};

inline const ExpectedControl CONTROL_TABLE[] = {
    {"Static", 1, {10, 10, 200, 20}, 0x50000000, "Domestic Currency:"},
    {"Static", 3, {250, 10, 200, 20}, 0x50000000, "Foreign Currency:"},
    {"Static", 2, {10, 70, 200, 20}, 0x50000000, "Domestic Currency Unit:"},
    {"Static", 4, {250, 70, 200, 20}, 0x50000000, "Foreign Currency Unit:"},
    {"Static", 5, {10, 130, 150, 20}, 0x50000000, "Exchange Rate Information:"},
    {"ComboBox", 1, {10, 30, 200, 200}, 0x50210043, ""},
    {"Edit", 1, {10, 90, 200, 20}, 0x50810002, "0"},
    {"ComboBox", 2, {250, 30, 200, 200}, 0x50210043, ""},
    {"Edit", 2, {250, 90, 200, 20}, 0x50810002, "0"},
    {"Edit", 3, {10, 150, 440, 110}, 0x50A10844, ""},
};

// Style bits the controls rework when they are made: an edit may trade
// WS_BORDER for a client edge, a combo box hands WS_VSCROLL to its list.
inline DWORD ReworkedStyleBits(const char* className)
{
    return WS_BORDER | (lstrcmpiA(className, "ComboBox") == 0 ? WS_VSCROLL : 0);
}

// A child's rectangle in its parent's client area.
inline RECT PlaceInParent(HWND child)
{
    RECT box;
    GetWindowRect(child, &box);
    MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&box), 2);
    return box;
}

// The controls of window in z order, with their places at dpi, their styles
// and texts (the edits' texts only with withEditTexts: their texts as made).
inline void ExpectControlTableAt(HWND window, UINT dpi, bool withEditTexts = true)
{
    std::vector<HWND> children;
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        children.push_back(child);
    ASSERT_EQ(children.size(), std::size(CONTROL_TABLE));
    for (size_t i = 0; i < children.size(); ++i) {
        const ExpectedControl& want = CONTROL_TABLE[i];
        SCOPED_TRACE(std::string(want.className) + " " + std::to_string(want.id) + " at " + std::to_string(dpi));
        HWND child = children[i];
        char className[32] = {};
        GetClassNameA(child, className, sizeof className);
        EXPECT_STRCASEEQ(className, want.className);
        EXPECT_EQ(GetDlgCtrlID(child), want.id);
        const ui::ControlPlace at = ui::ScalePlace(want.place, dpi);
        const RECT box = PlaceInParent(child);
        EXPECT_EQ(box.left, at.x);
        EXPECT_EQ(box.top, at.y);
        EXPECT_EQ(box.right - box.left, at.width);
        if (lstrcmpiA(className, "ComboBox") == 0) {
            // The selection field and the list it drops down share the
            // height; a list with items shows whole items only.
            RECT dropped = {};
            SendMessageA(child, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
            const LONG together = box.bottom - box.top + dropped.bottom - dropped.top;
            const LONG item =
                SendMessageA(child, CB_GETCOUNT, 0, 0) > 0 ? SendMessageA(child, CB_GETITEMHEIGHT, 0, 0) : 1;
            EXPECT_LE(together, at.height);
            EXPECT_GT(together, at.height - item);
        } else {
            EXPECT_EQ(box.bottom - box.top, at.height);
        }
        const DWORD reworked = ReworkedStyleBits(className);
        EXPECT_EQ(GetWindowLongA(child, GWL_STYLE) & ~reworked, want.style & ~reworked);
        char text[64] = {};
        GetWindowTextA(child, text, sizeof text);
        if (withEditTexts || lstrcmpiA(className, "Edit") != 0) {
            EXPECT_STREQ(text, want.text);
        }
    }
}

}  // namespace tests

#endif
