// The end-to-end fixture: a running Kelvix against the rate service, the
// profile it starts from, and the checks of its settings shared by the
// scenarios.
#ifndef KELVIX_E2E_END_TO_END_FIXTURE_WIN32_H
#define KELVIX_E2E_END_TO_END_FIXTURE_WIN32_H

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "tests/e2e/driver_win32.h"
#include "tests/e2e/scenario_checks_win32.h"

namespace e2e {

// The seed's quotes are dated 2025-06-25 21:00 UTC; the source line names the
// built-in service address (the proxy only reroutes the requests).
inline const char* const SOURCE_LINES = "\r\nSource: Kelvix rate service\r\nURL: " KELVIX_SERVICE_ADDRESS "/currency?u";
inline const char* const QUOTE_STAMP = "6/25/2025 at 9:00pm";
inline std::string OneQuoteText(const char* domestic, const char* rate, const char* foreign, const char* dated)
{
    return std::string("Exchange Rate:\r\n1 ") + domestic + " = " + rate + " " + foreign + "\r\nLast updated: \r\n" +
        dated + " on " + QUOTE_STAMP + "." + SOURCE_LINES;
}

inline std::string Hex(const std::string& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (unsigned char b : bytes)
        text += std::string{digits[b >> 4], digits[b & 15], ' '};
    return text;
}

inline void ExpectSetting(const char* name, DWORD type, const std::string& bytes)
{
    RegistryValue value = ReadSetting(name);
    EXPECT_TRUE(value.present) << name;
    EXPECT_EQ(value.type, type) << name;
    EXPECT_EQ(Hex(value.bytes), Hex(bytes)) << name;
}

inline std::string Pairs(std::initializer_list<const char*> codes)
{
    std::string bytes;
    for (const char* code : codes)
        bytes += CodeBytes(code);
    return bytes;
}

inline std::string Dword(DWORD value)
{
    return std::string(reinterpret_cast<const char*>(&value), 4);
}

inline const std::string DEFAULT_PAIRS = Pairs({"USD", "EUR", "USD", "GBP", "USD", "JPY", "USD", "AUD", "USD", "CAD"});

inline void ExpectSettings(DWORD decimals, const char* domestic, const char* lastDomestic, const char* lastForeign,
                           const std::string& pairs)
{
    ExpectSetting("DecimalPlace", REG_DWORD, Dword(decimals));
    ExpectSetting("DomesticCurrency", REG_DWORD, CodeBytes(domestic));
    ExpectSetting("LastDomesticCurrency", REG_DWORD, CodeBytes(lastDomestic));
    ExpectSetting("LastForeignCurrency", REG_DWORD, CodeBytes(lastForeign));
    ExpectSetting("CurrencyPair", REG_BINARY, pairs);
}

inline int IndexOf(const std::vector<std::string>& codes, const char* code)
{
    auto found = std::find(codes.begin(), codes.end(), code);
    return found == codes.end() ? -1 : static_cast<int>(found - codes.begin());
}

class KelvixEndToEnd : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(StartService()) << "the rate service did not start"; }
    void TearDown() override
    {
        Release(kelvix);
        StartService();
    }

    // Launches Kelvix on the current profile and waits for its window, which
    // must open without any box.
    void LaunchQuietly() { e2e::LaunchQuietly(kelvix, controls, ServiceProxy()); }

    // Closes the window as the close box would; the process must end with 0.
    void CloseAndExpectCleanExit()
    {
        PostMessageA(kelvix.window, WM_CLOSE, 0, 0);
        ExpectCleanExit();
    }

    void ExpectCleanExit()
    {
        EXPECT_EQ(WaitForExit(kelvix), 0);
        Release(kelvix);
    }

    // Fresh profile, first start, offer accepted, download succeeded: the
    // state every later scenario starts from.
    void DownloadIntoFreshProfile()
    {
        DeleteProfile();
        ASSERT_TRUE(Launch(kelvix, ServiceProxy()));
        AnswerBox(kelvix, NO_DATA_BOX, IDYES);
        AnswerBox(kelvix, SUCCESS_BOX, IDOK);
        ASSERT_TRUE(WaitForMainWindow(kelvix));
        controls = FindControls(kelvix.window);
    }

    void Select(HWND list, const char* code)
    {
        int index = IndexOf(CurrencyFileCodes(), code);
        ASSERT_GE(index, 0) << code << " is not in currency.dat";
        Choose(kelvix.window, list, index);
    }

    void ExpectSelected(const char* domestic, const char* foreign)
    {
        std::vector<std::string> codes = CurrencyFileCodes();
        EXPECT_EQ(Selection(controls.domesticList), IndexOf(codes, domestic)) << domestic;
        EXPECT_EQ(Selection(controls.foreignList), IndexOf(codes, foreign)) << foreign;
    }

    Kelvix kelvix;
    Controls controls = {};
};

}  // namespace e2e

#endif
