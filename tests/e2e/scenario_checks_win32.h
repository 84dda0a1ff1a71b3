// Checks shared by the end-to-end scenarios: Kelvix's four message boxes byte
// for byte, answering them, a before/after view of the main window, and a
// profile holding a first start's download.
#ifndef KELVIX_E2E_SCENARIO_CHECKS_WIN32_H
#define KELVIX_E2E_SCENARIO_CHECKS_WIN32_H

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "tests/e2e/driver_win32.h"
#include "tests/support/test_support_win32.h"

namespace e2e {

// The four message boxes, byte for byte, with the buttons each shows.
struct BoxKind {
    const char* name;
    const char* text;
    std::vector<int> buttons;
};
inline const BoxKind NO_DATA_BOX = {"no data",
                                    "There is currently no exchange rate \r\non your computer. Do you want to \r\n"
                                    "download the exchange rate from \r\nthe Internet now?",
                                    {IDYES, IDNO}};
inline const BoxKind CONFIRM_BOX = {
    "update confirmation",
    "Click OK to update the currency \r\nexchange rate now or click CANCEL to \r\nabort the operation.",
    {IDOK, IDCANCEL}};
inline const BoxKind SUCCESS_BOX = {"download succeeded", "Exchange rate was downloaded successfully!", {IDOK}};
inline const BoxKind FAILURE_BOX = {
    "download failed",
    "Sorry. I'm not able to download the \r\nexchange rate from the Internet.\r\n"
    "This maybe due to a broken internet connection\r\n or the exchange rate is no longer available \r\n"
    "on the Internet.  If this is the case, check \r\nour web-site for the latest version.",
    {IDOK}};

inline void ExpectBox(const DialogView& view, const BoxKind& kind)
{
    EXPECT_EQ(view.caption, "Kelvix") << kind.name;
    EXPECT_EQ(view.text, kind.text) << kind.name;
    std::vector<int> buttons = view.buttons;
    std::vector<int> expected = kind.buttons;
    std::sort(buttons.begin(), buttons.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(buttons, expected) << kind.name;
}

// Waits for the box (up to timeoutMs), checks it and answers it with button.
inline void AnswerBox(const Kelvix& kelvix, const BoxKind& kind, int button, DWORD timeoutMs = WAIT_MS)
{
    DialogView view;
    ASSERT_TRUE(WaitForDialog(kelvix, view, timeoutMs)) << "no " << kind.name << " box";
    ExpectBox(view, kind);
    ASSERT_TRUE(ClickAndWaitGone(view, button)) << kind.name;
}

// What the window shows, for before/after comparisons.
struct WindowState {
    int domesticCount, foreignCount, domesticSelection, foreignSelection;
    std::string info, domesticAmount, foreignAmount;
    bool operator==(const WindowState&) const = default;
};

inline void PrintTo(const WindowState& s, std::ostream* out)
{
    *out << "lists " << s.domesticCount << "/" << s.foreignCount << " selected " << s.domesticSelection << "/"
         << s.foreignSelection << " amounts \"" << s.domesticAmount << "\" \"" << s.foreignAmount << "\" info \""
         << s.info << "\"";
}

inline WindowState ReadWindow(HWND window)
{
    Controls c = FindControls(window);
    return WindowState{ItemCount(c.domesticList), ItemCount(c.foreignList), Selection(c.domesticList),
                       Selection(c.foreignList),  Text(c.infoBox),          Text(c.domesticBox),
                       Text(c.foreignBox)};
}

// Waits until Kelvix has handled everything sent before, then checks that no
// box came up.
inline void ExpectNoDialog(const Kelvix& kelvix)
{
    DWORD_PTR ignored;
    SendMessageTimeoutA(kelvix.window, WM_NULL, 0, 0, SMTO_NORMAL, WAIT_MS, &ignored);
    EXPECT_FALSE(AnyDialog(kelvix)) << "an unexpected box is open";
}

// Launches Kelvix through proxy on the current profile and waits for its
// window, which must open without any box; then finds its controls.
inline void LaunchQuietly(Kelvix& kelvix, Controls& controls, const std::string& proxy)
{
    ASSERT_TRUE(Launch(kelvix, proxy));
    ASSERT_TRUE(WaitForMainWindow(kelvix)) << "the main window did not show";
    ExpectNoDialog(kelvix);
    controls = FindControls(kelvix.window);
}

// A fresh profile holding the data files of a first start's download from
// the service behind proxy: downloaded by Kelvix the first time a test
// program asks (the run must end cleanly), written back as they were after.
inline void DownloadedProfile(Kelvix& kelvix, const std::string& proxy)
{
    static std::string currency, rates;
    DeleteProfile();
    if (currency.empty()) {
        ASSERT_TRUE(Launch(kelvix, proxy));
        AnswerBox(kelvix, NO_DATA_BOX, IDYES);
        AnswerBox(kelvix, SUCCESS_BOX, IDOK);
        ASSERT_TRUE(WaitForMainWindow(kelvix));
        PostMessageA(kelvix.window, WM_CLOSE, 0, 0);
        ASSERT_EQ(WaitForExit(kelvix), 0);
        Release(kelvix);
        currency = support::ReadFileBytes(DataFolder() + "\\currency.dat");
        rates = support::ReadFileBytes(DataFolder() + "\\rate.dat");
        return;
    }
    CreateDirectoryA(DataFolder().substr(0, DataFolder().rfind('\\')).c_str(), nullptr);
    CreateDirectoryA(DataFolder().c_str(), nullptr);
    support::WriteFileBytes(DataFolder() + "\\currency.dat", currency);
    support::WriteFileBytes(DataFolder() + "\\rate.dat", rates);
}

}  // namespace e2e

#endif
