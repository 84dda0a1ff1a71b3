// The resources as compiled into Kelvix.exe (kelvix.rc is built into this
// test too): menu 3 item by item and its shortcut keys, the currency board's
// menu, the classic About template 4, icon group 2 and the application
// manifest.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "resources/resource.h"

namespace {

// One menu entry flattened with its depth: popups carry id -1, separators "".
struct MenuEntry {
    int depth;
    std::string text;
    int id;
    // The defaulted comparison compares depth, text and id member by member.
    bool operator==(const MenuEntry&) const = default;
};

// The walk is depth first: each popup is appended before the entries of its submenu, so children
// follow their parent in the output.
void FlattenMenu(HMENU menu, int depth, std::vector<MenuEntry>& out)
{
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        // Texts longer than 63 characters would be cut to fit this buffer.
        char text[64] = {};
        MENUITEMINFOA info = {};
        info.cbSize = sizeof info;
        // A single query returns the type (for the separator flag), the id, the submenu handle and
        // the text.
        info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_SUBMENU | MIIM_STRING;
        info.dwTypeData = text;
        info.cch = sizeof text;
        // A fatal assertion in this helper returns only from the current call, so the test goes on
        // with whatever entries were gathered.
        ASSERT_TRUE(GetMenuItemInfoA(menu, i, TRUE, &info));
        // A popup is recorded with id -1, then its items are added one level deeper.
        if (info.hSubMenu) {
            out.push_back({depth, text, -1});
            FlattenMenu(info.hSubMenu, depth + 1, out);
        } else {
            // Separators are stored as "" and 0, whatever text and id the query returned for them.
            out.push_back({depth, (info.fType & MFT_SEPARATOR) ? "" : text,
                           (info.fType & MFT_SEPARATOR) ? 0 : static_cast<int>(info.wID)});
        }
    }
}

// The menu is loaded by number from the running executable, flattened, and destroyed before the
// comparison, because it is attached to no window.
void ExpectMenu(int resource, const std::vector<MenuEntry>& expected)
{
    HMENU menu = LoadMenuA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(resource));
    ASSERT_NE(menu, nullptr);
    std::vector<MenuEntry> entries;
    FlattenMenu(menu, 0, entries);
    DestroyMenu(menu);
    // Checking the size first keeps the loop that follows within both vectors.
    ASSERT_EQ(entries.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(entries[i].depth, expected[i].depth) << i;
        EXPECT_EQ(entries[i].text, expected[i].text) << i;
        // A wrong id is reported under the expected text rather than under its index.
        EXPECT_EQ(entries[i].id, expected[i].id) << expected[i].text;
    }
}

// Texts are compared as stored, with '&' mnemonics and "\t" shortcut suffixes included.
TEST(KelvixResources, MenuHoldsEveryItemWithItsStoredTextAndId)
{
    // Items 64 to 69 here are the same ids that DecimalMenuId and DecimalPlaceForCommand produce.
    ExpectMenu(3, {
        {0, "&Action", -1},
        {1, "Update Exchange Rate", 33},
        {1, "Rate &History...", 35},
        {1, "Currency &Board...\tCtrl+B", 36},
        {1, "", 0},
        {1, "E&xit", 34},
        {0, "&Options", -1},
        {1, "Set Domestic Currency", 48},
        {1, "Select Currency Pair", -1},
        {2, "#1", 49},
        {2, "#2", 50},
        {2, "#3", 51},
        {2, "#4", 52},
        {2, "#5", 53},
        {1, "Select Currency Decimal Place", -1},
        {2, "0", 64},
        {2, "1", 65},
        {2, "2", 66},
        {2, "3", 67},
        {2, "4", 68},
        {2, "> 4", 69},
        {1, "", 0},
        {1, "Save Current Domestic Currency", 54},
        {1, "Save Current Currency Pair", 55},
        {0, "&Help", -1},
        {1, "&About Kelvix", 32},
    });
}

// The board's context menu names the keys that do the same.
TEST(KelvixResources, BoardMenuHoldsTheBoardsCommands)
{
    // Ids come from the header's names, so this test fixes the order, nesting and texts but not
    // the numbers.
    ExpectMenu(IDR_BOARD_MENU, {
        {0, "Board", -1},
        {1, "&Add Currency...\tIns", IDM_BOARD_ADD},
        {1, "&Remove\tDel", IDM_BOARD_REMOVE},
        {1, "Move &Up\tAlt+Up", IDM_BOARD_UP},
        {1, "Move &Down\tAlt+Down", IDM_BOARD_DOWN},
        {1, "&Sort By", -1},
        {2, "&Currency", IDM_BOARD_SORT_NAME},
        {2, "C&ode", IDM_BOARD_SORT_CODE},
        {2, "A&mount", IDM_BOARD_SORT_AMOUNT},
        {2, "&Rate", IDM_BOARD_SORT_RATE},
        {2, "&Date", IDM_BOARD_SORT_DATE},
        {2, "&Time", IDM_BOARD_SORT_TIME},
        {2, "A&ge", IDM_BOARD_SORT_AGE},
        {1, "", 0},
        {1, "&Copy\tCtrl+C", IDM_BOARD_COPY},
        {1, "Select A&ll\tCtrl+A", IDM_BOARD_SELECT_ALL},
        {1, "", 0},
        {1, "Use as &Foreign Currency\tEnter", IDM_BOARD_CHOOSE},
    });
}

// Reads a classic dialog template: fixed header, then UTF-16 fields.
struct TemplateReader {
    // Read cursor; each read moves it past the field it returns.
    const BYTE* at;
    WORD Word()
    {
        // Copying through memcpy reads the field without needing the cursor to be aligned for the
        // type.
        WORD w;
        memcpy(&w, at, 2);
        at += 2;
        return w;
    }
    DWORD Dword()
    {
        DWORD d;
        memcpy(&d, at, 4);
        at += 4;
        return d;
    }
    std::string Text()  // sz_Or_Ord as text ("#n" for an ordinal); ASCII only here
    {
        // A leading 0xFFFF marks an ordinal, and the next word is its number, shown as "#n", e.g.
        // "#128"; otherwise the words up to a 0 word are the text.
        WORD first = Word();
        if (first == 0xFFFF)
            return "#" + std::to_string(Word());
        std::string text;
        // Each UTF-16 unit is cut to a char, so only ASCII texts come out intact.
        for (WORD c = first; c != 0; c = Word())
            text += static_cast<char>(c);
        return text;
    }
    // Rounds the offset from base up to a multiple of 4: offset 42 becomes 44, and 44 stays 44.
    void Align(const BYTE* base) { at = base + ((at - base + 3) & ~3); }
};

struct DialogItem {
    DWORD style;
    short x, y, cx, cy;
    WORD id;
    std::string className, text;
};

TEST(KelvixResources, AboutIsAClassicTemplateWithItsFiveItems)
{
    HRSRC found = FindResourceA(nullptr, MAKEINTRESOURCEA(4), MAKEINTRESOURCEA(5) /* RT_DIALOG */);
    ASSERT_NE(found, nullptr);
    const BYTE* base = static_cast<const BYTE*>(LockResource(LoadResource(nullptr, found)));
    TemplateReader reader{base};
    // The header is read in template order: style, extended style, item count, then x, y, cx and
    // cy in dialog units.
    DWORD style = reader.Dword();
    EXPECT_EQ(style, 0x90C800C0u);  // classic: an extended template starts 1, 0xFFFF
    EXPECT_EQ(reader.Dword(), 0u);
    WORD count = reader.Word();
    short frame[4];
    for (short& value : frame)
        value = static_cast<short>(reader.Word());
    EXPECT_EQ(count, 5);
    EXPECT_EQ(frame[0], 0);
    EXPECT_EQ(frame[1], 0);
    EXPECT_EQ(frame[2], 113);
    EXPECT_EQ(frame[3], 74);
    // Menu, class and title are sz_Or_Ord fields, and an empty one is a single 0 word.
    EXPECT_EQ(reader.Text(), "");  // no menu
    EXPECT_EQ(reader.Text(), "");  // default class
    EXPECT_EQ(reader.Text(), "About");
    // The point size and face name follow the title.
    EXPECT_EQ(reader.Word(), 8);  // point size
    EXPECT_EQ(reader.Text(), "Comic Sans MS");

    const DWORD label = WS_CHILD | WS_VISIBLE | WS_GROUP | SS_LEFT;
    const DialogItem expected[] = {
        {label, 7, 6, 46, 8, 0xFFFF, "#130", "Kelvix"},
        {label, 7, 14, 47, 8, 0xFFFF, "#130", "Version: 0.1.0"},
        {label, 7, 22, 101, 10, 0xFFFF, "#130", ""},
        {label, 7, 32, 89, 8, 0xFFFF, "#130", ""},
        {WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 31, 53, 50, 14, 1, "#128", "OK"},
    };
    for (const DialogItem& want : expected) {
        // Each item template starts on a DWORD boundary measured from the resource's start.
        reader.Align(base);
        DialogItem item{};
        item.style = reader.Dword();
        // The second DWORD is the item's extended style, which must be 0.
        EXPECT_EQ(reader.Dword(), 0u);
        item.x = reader.Word();
        item.y = reader.Word();
        item.cx = reader.Word();
        item.cy = reader.Word();
        item.id = reader.Word();
        item.className = reader.Text();
        item.text = reader.Text();
        EXPECT_EQ(reader.Word(), 0);  // no creation data
        EXPECT_EQ(item.style, want.style) << want.text;
        EXPECT_EQ(item.x, want.x) << want.text;
        EXPECT_EQ(item.y, want.y) << want.text;
        EXPECT_EQ(item.cx, want.cx) << want.text;
        EXPECT_EQ(item.cy, want.cy) << want.text;
        EXPECT_EQ(item.id, want.id) << want.text;
        EXPECT_EQ(item.className, want.className) << want.text;
        // The texts of the free lines are not fixed, only required to be non-empty.
        if (!want.text.empty())
            EXPECT_EQ(item.text, want.text);
        else
            EXPECT_FALSE(item.text.empty()) << "the free lines carry a text";
    }
}

TEST(KelvixResources, IconGroupTwoHoldsOneSixteenColourImageNumberOne)
{
    HRSRC group = FindResourceA(nullptr, MAKEINTRESOURCEA(2), MAKEINTRESOURCEA(14) /* RT_GROUP_ICON */);
    ASSERT_NE(group, nullptr);
    const BYTE* data = static_cast<const BYTE*>(LockResource(LoadResource(nullptr, group)));
    // The header is three WORDs (6 bytes) followed by one 14-byte directory entry, so any second
    // image would change the size.
    ASSERT_EQ(SizeofResource(nullptr, group), 6u + 14u);  // header and one entry
    WORD header[3];
    memcpy(header, data, sizeof header);
    EXPECT_EQ(header[1], 1);  // icon
    EXPECT_EQ(header[2], 1);  // one image
    const BYTE* entry = data + 6;
    EXPECT_EQ(entry[0], 16);  // width
    EXPECT_EQ(entry[1], 16);  // height
    EXPECT_EQ(entry[2], 16);  // colours
    WORD imageId;
    // The entry's last WORD, at offset 12, names the RT_ICON resource that holds the image.
    memcpy(&imageId, entry + 12, 2);
    EXPECT_EQ(imageId, 1);
    // The named image must exist, and LoadIconA must be able to build an icon from group 2.
    EXPECT_NE(FindResourceA(nullptr, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(3) /* RT_ICON */), nullptr);
    EXPECT_NE(LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(2)), nullptr);
}

// F5 is the update command (the menu's text names none) and Ctrl+B opens the
// currency board, as its item says.
TEST(KelvixResources, AcceleratorTableHoldsF5AndCtrlB)
{
    // The accelerator table has the same number, 3, as the main menu.
    HACCEL table = LoadAcceleratorsA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(3));
    ASSERT_NE(table, nullptr);
    ACCEL entries[4] = {};
    // With a buffer the call returns the number of entries copied, at most 4, so 2 means the table
    // holds exactly two.
    ASSERT_EQ(CopyAcceleratorTableA(table, entries, 4), 2);
    // FNOINVERT is masked out, so only the virtual-key and Ctrl flags are compared.
    EXPECT_EQ(entries[0].fVirt & ~FNOINVERT, FVIRTKEY);
    EXPECT_EQ(entries[0].key, VK_F5);
    // 33 and 36 are the ids of "Update Exchange Rate" and "Currency &Board..." in menu 3.
    EXPECT_EQ(entries[0].cmd, 33);
    EXPECT_EQ(entries[1].fVirt & ~FNOINVERT, FVIRTKEY | FCONTROL);
    EXPECT_EQ(entries[1].key, 'B');
    EXPECT_EQ(entries[1].cmd, 36);
}

// The manifest, resource RT_MANIFEST 1, names what the program asks of
// Windows: common controls 6, no elevation, its DPI awareness and the
// systems it is written for (Vista, 7, 8, 8.1, 10 and 11).
TEST(KelvixResources, ManifestAsksForCommonControls6DpiAwarenessAndNoElevation)
{
    HRSRC found = FindResourceA(nullptr, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24) /* RT_MANIFEST */);
    ASSERT_NE(found, nullptr);
    // The string is built with the resource's size rather than ending at a NUL.
    const std::string manifest(static_cast<const char*>(LockResource(LoadResource(nullptr, found))),
                               SizeofResource(nullptr, found));
    // Each fragment is a plain substring, so quoting, spacing and attribute order within it must
    // match exactly; the rest of the manifest is not checked.
    const char* const required[] = {
        "name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\"",
        "<requestedExecutionLevel level=\"asInvoker\" uiAccess=\"false\"/>",
        "WindowsSettings\">true</dpiAware>",
        ">PerMonitorV2, System</dpiAwareness>",
        "{e2011457-1546-43c5-a5fe-008deee3d3f0}",
        "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",
        "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",
        "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",
        "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",
    };
    // A missing fragment is reported by its own text, and the search goes on with the others.
    for (const char* part : required)
        EXPECT_NE(manifest.find(part), std::string::npos) << part;
}

}  // namespace
