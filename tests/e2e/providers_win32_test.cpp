// Kelvix end to end against a rate service that merges two providers: Open
// Exchange Rates and ExchangeRate-API answers (recorded fixtures) served by a
// loopback feed server. Kelvix downloads the merged set and shows, for each
// currency, the quote time its own provider gave.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/end_to_end_fixture_win32.h"

using namespace e2e;

namespace {

bool StartMergedService()
{
    RunScript(E2E_PROVIDERS_HELPER, E2E_PROVIDERS_WORK, "start", "\"" E2E_SERVICE "\" \"" E2E_SOURCE_DIR "\"");
    return ReadSmallFile(WindowsPath(E2E_PROVIDERS_WORK "/service.state")).rfind("up ", 0) == 0;
}

std::string MergedServiceProxy()
{
    std::string state = ReadSmallFile(WindowsPath(E2E_PROVIDERS_WORK "/service.state"));
    std::string port = state.substr(3, state.find_first_of("\r\n") - 3);
    return "http://127.0.0.1:" + port;
}

class MergedProviders : public KelvixEndToEnd {
protected:
    // The standard service of the other scenarios is left running; this one
    // has its own port.
    void SetUp() override { ASSERT_TRUE(StartMergedService()) << "the merged rate service did not come up"; }
    void TearDown() override
    {
        Release(kelvix);
        RunScript(E2E_PROVIDERS_HELPER, E2E_PROVIDERS_WORK, "stop", "");
    }
};

TEST_F(MergedProviders, EachCurrencyShowsTheQuoteTimeOfItsProvider)
{
    DeleteProfile();
    ASSERT_TRUE(Launch(kelvix, MergedServiceProxy()));
    AnswerBox(kelvix, NO_DATA_BOX, IDYES);
    AnswerBox(kelvix, SUCCESS_BOX, IDOK);
    ASSERT_TRUE(WaitForMainWindow(kelvix));
    controls = FindControls(kelvix.window);

    // The ExchangeRate-API answer (161 currencies) plus what only Open
    // Exchange Rates quotes (Bitcoin, metals, ...): 169 in all.
    ASSERT_EQ(CurrencyFileCodes().size(), 169u);
    // The euro: ExchangeRate-API's quote (2025-06-26 00:00 UTC) is newer than
    // Open Exchange Rates' (2025-06-25 21:00 UTC) for the same rate.
    ExpectSelected("USD", "EUR");
    EXPECT_EQ(Text(controls.infoBox),
              std::string("Exchange Rate:\r\n1 USD =  0.857649 EUR\r\nLast updated: \r\nEUR on 6/26/2025 at 12:00am.") +
                  SOURCE_LINES);
    // Bitcoin comes from Open Exchange Rates alone, with its time.
    Select(controls.domesticList, "EUR");
    Select(controls.foreignList, "BTC");
    std::string info = Text(controls.infoBox);
    EXPECT_NE(info.find("\r\nEUR on 6/26/2025 at 12:00am;\r\nBTC on 6/25/2025 at 9:00pm."), std::string::npos) << info;
    CloseAndExpectCleanExit();
}

}  // namespace
