// Kelvix end to end: the real Kelvix.exe under Wine, driven from outside
// against the rate service (offline, fixed seed) on loopback. Each scenario
// starts from a fresh or a prepared profile and reads back the window, the
// message boxes, the registry and the data folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "resources/resource.h"
#include "tests/e2e/end_to_end_fixture_win32.h"

using namespace e2e;

namespace {

TEST_F(KelvixEndToEnd, FirstStartDeclinedLeavesAnEmptyConverter)
{
    DeleteProfile();
    ASSERT_TRUE(Launch(kelvix, ServiceProxy()));
    DialogView view;
    ASSERT_TRUE(WaitForDialog(kelvix, view));
    // The key holds the defaults before the window shows (it is still being created).
    EXPECT_NE(FindMainWindow(kelvix, false), nullptr);
    EXPECT_EQ(FindMainWindow(kelvix, true), nullptr);
    ExpectSettings(2, "USD", "USD", "EUR", DEFAULT_PAIRS);
    ExpectBox(view, NO_DATA_BOX);
    ASSERT_TRUE(ClickAndWaitGone(view, IDNO));

    ASSERT_TRUE(WaitForMainWindow(kelvix));
    ExpectNoDialog(kelvix);
    controls = FindControls(kelvix.window);
    EXPECT_EQ(ReadWindow(kelvix.window), (WindowState{0, 0, -1, -1, "", "0", "0"}));
    EXPECT_TRUE(IsWindowEnabled(controls.domesticBox));
    EXPECT_TRUE(IsWindowEnabled(controls.foreignBox));
    EXPECT_FALSE(DataFileExists("currency.dat"));

    // Without a rate, typing changes nothing else, but the amount is held:
    // F5 updates, and the pair then selected converts it.
    TypeInto(kelvix.window, controls.domesticBox, "5");
    EXPECT_EQ(WaitForText(controls.domesticBox, "5"), "5");
    ExpectNoDialog(kelvix);
    EXPECT_EQ(Text(controls.foreignBox), "0");
    PressKeys({VK_F5});
    AnswerBox(kelvix, CONFIRM_BOX, IDOK);
    AnswerBox(kelvix, SUCCESS_BOX, IDOK);
    ExpectNoDialog(kelvix);
    ExpectSelected("USD", "EUR");
    EXPECT_EQ(Text(controls.foreignBox), " 4.28");  // 5 x 0.857649, cut
    EXPECT_EQ(Text(controls.domesticBox), "5");

    PostMessageA(kelvix.window, WM_CLOSE, 0, 0);
    ExpectCleanExit();
}

TEST_F(KelvixEndToEnd, FirstStartAcceptedWithTheServiceStoppedShowsTheFailureBox)
{
    StopService();
    DeleteProfile();
    ASSERT_TRUE(Launch(kelvix, ServiceProxy()));
    AnswerBox(kelvix, NO_DATA_BOX, IDYES);
    AnswerBox(kelvix, FAILURE_BOX, IDOK);
    ASSERT_TRUE(WaitForMainWindow(kelvix));
    ExpectNoDialog(kelvix);
    EXPECT_EQ(ReadWindow(kelvix.window), (WindowState{0, 0, -1, -1, "", "0", "0"}));
    EXPECT_FALSE(DataFileExists("currency.dat"));
    EXPECT_FALSE(DataFileExists("rate.dat"));
    PostMessageA(kelvix.window, WM_CLOSE, 0, 0);
    ExpectCleanExit();
}

TEST_F(KelvixEndToEnd, FirstStartDownloadsThenConvertsAndSavesChoices)
{
    DeleteProfile();
    ASSERT_TRUE(Launch(kelvix, ServiceProxy()));
    AnswerBox(kelvix, NO_DATA_BOX, IDYES);
    DialogView view;
    ASSERT_TRUE(WaitForDialog(kelvix, view));
    ExpectBox(view, SUCCESS_BOX);
    // The table is loaded only once the success box is closed.
    Controls hidden = FindControls(FindMainWindow(kelvix, false));
    EXPECT_EQ(ItemCount(hidden.domesticList), 0);
    ASSERT_TRUE(ClickAndWaitGone(view, IDOK));
    ASSERT_TRUE(WaitForMainWindow(kelvix));
    ExpectNoDialog(kelvix);
    controls = FindControls(kelvix.window);

    std::vector<std::string> codes = CurrencyFileCodes();
    ASSERT_GT(codes.size(), 100u);
    EXPECT_EQ(ItemCount(controls.domesticList), static_cast<int>(codes.size()));
    EXPECT_EQ(ItemCount(controls.foreignList), static_cast<int>(codes.size()));
    ExpectSelected("USD", "EUR");
    EXPECT_EQ(ItemText(controls.foreignList, Selection(controls.foreignList)), "Euro");
    EXPECT_EQ(Text(controls.infoBox), OneQuoteText("USD", " 0.857649", "EUR", "EUR"));
    EXPECT_TRUE(IsWindowEnabled(controls.domesticBox));

    // Clicking into the information box first must not get in the way of typing.
    Focus(kelvix.window, controls.infoBox);
    TypeInto(kelvix.window, controls.domesticBox, "100");
    EXPECT_EQ(WaitForText(controls.foreignBox, " 85.76"), " 85.76");
    EXPECT_EQ(Text(controls.domesticBox), "100");
    EXPECT_TRUE(Screenshot(kelvix.window, E2E_ARTIFACTS "/kelvix-window.png"));

    PostMenuCommand(kelvix.window, IDM_DECIMALS_4);
    EXPECT_EQ(WaitForText(controls.domesticBox, " 100.0000"), " 100.0000");
    EXPECT_EQ(Text(controls.foreignBox), " 85.7649");

    // Another foreign currency: the domestic amount stays, the foreign follows.
    Select(controls.foreignList, "JPY");
    EXPECT_EQ(Text(controls.foreignBox), " 14524.4000");
    EXPECT_EQ(Text(controls.infoBox), OneQuoteText("USD", " 145.244000", "JPY", "JPY"));
    // Another domestic currency: the foreign amount stays, the domestic follows.
    Select(controls.domesticList, "EUR");
    EXPECT_EQ(Text(controls.domesticBox), " 85.7649");
    EXPECT_EQ(Text(controls.foreignBox), " 14524.4000");  // not converted back from the cut text
    EXPECT_EQ(Text(controls.infoBox),
              std::string("Exchange Rate:\r\n1 EUR =  169.351331 JPY\r\nLast updated: \r\nEUR on ") + QUOTE_STAMP +
                  ";\r\nJPY on " + QUOTE_STAMP + "." + SOURCE_LINES);

    PostMenuCommand(kelvix.window, IDM_SAVE_PAIR);
    PostMenuCommand(kelvix.window, IDM_SAVE_DOMESTIC);
    PostMenuCommand(kelvix.window, IDM_EXIT);
    ExpectCleanExit();
    const std::string savedPairs = Pairs({"EUR", "JPY", "USD", "EUR", "USD", "GBP", "USD", "JPY", "USD", "AUD"});
    ExpectSettings(4, "EUR", "EUR", "JPY", savedPairs);

    // The next start opens on EUR-JPY with 4 decimals; pair #2 is USD-EUR,
    // and typing into the foreign box converts back.
    LaunchQuietly();
    ExpectSelected("EUR", "JPY");
    PostMenuCommand(kelvix.window, IDM_PAIR_2);
    ExpectNoDialog(kelvix);
    ExpectSelected("USD", "EUR");
    TypeInto(kelvix.window, controls.foreignBox, "100");
    EXPECT_EQ(WaitForText(controls.domesticBox, " 116.5978"), " 116.5978");  // 100 / 0.857649, cut
    EXPECT_EQ(Text(controls.foreignBox), "100");

    // A new foreign currency while the foreign box has the focus: its new text
    // must not be read back as typing (0 decimals would lose the fraction).
    PostMenuCommand(kelvix.window, IDM_DECIMALS_0);
    EXPECT_EQ(WaitForText(controls.domesticBox, " 116"), " 116");
    Select(controls.foreignList, "JPY");
    EXPECT_EQ(Text(controls.foreignBox), " 16935");
    PostMenuCommand(kelvix.window, IDM_DECIMALS_2);
    EXPECT_EQ(WaitForText(controls.domesticBox, " 116.59"), " 116.59");
    EXPECT_EQ(Text(controls.foreignBox), " 16935.13");  // 116.5978... x 145.244, cut

    PostMenuCommand(kelvix.window, IDM_DECIMALS_MORE);  // "> 4"
    PostMenuCommand(kelvix.window, IDM_EXIT);
    ExpectCleanExit();
    ExpectSettings(16, "EUR", "USD", "JPY", savedPairs);
}

// Closing by Alt+F4 and by the Exit command both keep the pair selected at
// that moment; the next start opens on it, without any box.
TEST_F(KelvixEndToEnd, ClosingSavesTheSelectedPairAndTheNextStartOpensOnIt)
{
    struct Case {
        const char* how;
        const char* domestic;
        const char* foreign;
    };
    DownloadIntoFreshProfile();
    PostMessageA(kelvix.window, WM_CLOSE, 0, 0);
    ExpectCleanExit();

    for (const Case& c : {Case{"Alt+F4", "GBP", "CHF"}, Case{"Exit", "JPY", "CAD"}}) {
        SCOPED_TRACE(c.how);
        LaunchQuietly();
        Select(controls.domesticList, c.domestic);
        Select(controls.foreignList, c.foreign);
        if (std::string(c.how) == "Exit")
            PostMenuCommand(kelvix.window, IDM_EXIT);
        else
            PressAltF4(kelvix.window);
        ExpectCleanExit();
        ExpectSetting("LastDomesticCurrency", REG_DWORD, CodeBytes(c.domestic));
        ExpectSetting("LastForeignCurrency", REG_DWORD, CodeBytes(c.foreign));
        ExpectSetting("CurrencyPair", REG_BINARY, DEFAULT_PAIRS);  // closing saves no recent pair

        LaunchQuietly();
        ExpectSelected(c.domestic, c.foreign);
        EXPECT_EQ(Text(controls.infoBox).rfind(std::string("Exchange Rate:\r\n1 ") + c.domestic + " = ", 0), 0u)
            << Text(controls.infoBox);
        PostMessageA(kelvix.window, WM_CLOSE, 0, 0);
        ExpectCleanExit();
    }
}

TEST_F(KelvixEndToEnd, UpdateExchangeRateCancelFailureAndSuccess)
{
    DownloadIntoFreshProfile();
    Select(controls.domesticList, "GBP");
    Select(controls.foreignList, "CHF");
    TypeInto(kelvix.window, controls.domesticBox, "100");
    ASSERT_EQ(WaitForText(controls.foreignBox, " 109.95"), " 109.95");  // 100 x 0.804699 / 0.73184, cut
    const WindowState before = ReadWindow(kelvix.window);

    // Cancel: nothing happens.
    PostMenuCommand(kelvix.window, IDM_UPDATE_RATES);
    AnswerBox(kelvix, CONFIRM_BOX, IDCANCEL);
    ExpectNoDialog(kelvix);
    EXPECT_EQ(ReadWindow(kelvix.window), before);

    // OK with the service stopped: the failure box; lists, selection and rate stay.
    StopService();
    PostMenuCommand(kelvix.window, IDM_UPDATE_RATES);
    AnswerBox(kelvix, CONFIRM_BOX, IDOK);
    AnswerBox(kelvix, FAILURE_BOX, IDOK);
    ExpectNoDialog(kelvix);
    EXPECT_EQ(ReadWindow(kelvix.window), before);

    // OK with the service up: the success box, then the same pair again,
    // the typed amount converted at the new rates, and the keyboard focus
    // back in the box typed in.
    ASSERT_TRUE(StartService());
    PostMenuCommand(kelvix.window, IDM_UPDATE_RATES);
    AnswerBox(kelvix, CONFIRM_BOX, IDOK);
    AnswerBox(kelvix, SUCCESS_BOX, IDOK);
    ExpectNoDialog(kelvix);
    ExpectSelected("GBP", "CHF");
    EXPECT_EQ(ReadWindow(kelvix.window), before);
    EXPECT_TRUE(IsWindowEnabled(controls.domesticBox));
    EXPECT_TRUE(WaitForFocus(kelvix.window, controls.domesticBox));

    PostMenuCommand(kelvix.window, IDM_EXIT);
    ExpectCleanExit();
}

TEST_F(KelvixEndToEnd, AboutBoxClosesWithOkEnterAndEscape)
{
    DownloadIntoFreshProfile();
    for (const char* how : {"OK", "Enter", "Escape"}) {
        SCOPED_TRACE(how);
        PostMenuCommand(kelvix.window, IDM_ABOUT);
        DialogView about;
        ASSERT_TRUE(WaitForDialog(kelvix, about));
        EXPECT_EQ(about.caption, "About");
        EXPECT_EQ(ChildTexts(about.window, "Static"),
                  (std::vector<std::string>{"Kelvix", "Version: 0.1.0", "Currency converter", "for 32-bit Windows"}));
        EXPECT_EQ(about.buttons, std::vector<int>{IDOK});
        EXPECT_EQ(Text(GetDlgItem(about.window, IDOK)), "OK");
        if (std::string(how) == "OK")
            EXPECT_TRUE(ClickAndWaitGone(about, IDOK));
        else {
            PostKey(GetDlgItem(about.window, IDOK), std::string(how) == "Enter" ? VK_RETURN : VK_ESCAPE);
            EXPECT_TRUE(WaitGone(about.window));
        }
    }
    ExpectNoDialog(kelvix);
    PostMenuCommand(kelvix.window, IDM_EXIT);
    ExpectCleanExit();
}

}  // namespace
