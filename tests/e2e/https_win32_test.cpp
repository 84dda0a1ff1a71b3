// Kelvix built for an https service address, under Wine, through the deployed
// nginx front on loopback: a whole update over TLS with a certificate from a
// test authority that the prefix trusts, then an update from a front whose
// certificate nobody vouches for, which must fail and keep the data.
#include <windows.h>
#include <wincrypt.h>

#include <gtest/gtest.h>

#include <string>

#include "resources/resource.h"
#include "tests/e2e/driver_win32.h"
#include "tests/e2e/scenario_checks_win32.h"

using namespace e2e;

namespace {

const std::string WORK = E2E_HTTPS_WORK;

bool RunFront(const char* command, const std::string& arguments)
{
    return RunScript(E2E_HTTPS_FRONT, WORK, command, arguments);
}

std::string Trimmed(std::string text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

// The test authority is trusted by this prefix only while the test runs.
class TrustedAuthority {
public:
    explicit TrustedAuthority(const std::string& der)
    {
        store_ = CertOpenStore(CERT_STORE_PROV_SYSTEM_A, 0, 0, CERT_SYSTEM_STORE_LOCAL_MACHINE, "Root");
        if (store_)
            CertAddEncodedCertificateToStore(store_, X509_ASN_ENCODING, reinterpret_cast<const BYTE*>(der.data()),
                                             static_cast<DWORD>(der.size()), CERT_STORE_ADD_REPLACE_EXISTING, &added_);
        // Written through now, so that Kelvix (another process) sees it.
        if (added_)
            CertControlStore(store_, 0, CERT_STORE_CTRL_COMMIT, nullptr);
    }
    ~TrustedAuthority()
    {
        if (added_) {
            CertDeleteCertificateFromStore(added_);  // also frees the context
            CertControlStore(store_, 0, CERT_STORE_CTRL_COMMIT, nullptr);
        }
        if (store_)
            CertCloseStore(store_, 0);
    }
    bool ok() const { return added_ != nullptr; }

private:
    HCERTSTORE store_ = nullptr;
    PCCERT_CONTEXT added_ = nullptr;
};

class KelvixOverHttps : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(RunFront("start", "\"" E2E_SERVICE "\" \"" E2E_SEED "\" \"" E2E_NAMES "\""));
        std::string state = Trimmed(ReadSmallFile(WindowsPath(WORK + "/front.state")));
        ASSERT_EQ(state.rfind("up ", 0), 0u) << "the https front did not start: " << state;
        proxy = "http://127.0.0.1:" + state.substr(3);
    }
    void TearDown() override
    {
        Release(kelvix);
        RunFront("stop", "");
    }

    Kelvix kelvix;
    std::string proxy;
};

TEST_F(KelvixOverHttps, UpdatesThroughTheFrontAndRefusesAnUnverifiedCertificate)
{
    TrustedAuthority authority(ReadSmallFile(WindowsPath(WORK + "/certs/ca.der")));
    ASSERT_TRUE(authority.ok()) << "the test authority could not be trusted";

    // First start: the offer, the download over TLS, the converter.
    DeleteProfile();
    ASSERT_TRUE(LaunchProgram(kelvix, E2E_HTTPS_KELVIX_EXE, proxy));
    AnswerBox(kelvix, NO_DATA_BOX, IDYES);
    AnswerBox(kelvix, SUCCESS_BOX, IDOK);
    ASSERT_TRUE(WaitForMainWindow(kelvix));
    Controls controls = FindControls(kelvix.window);
    EXPECT_EQ(ItemCount(controls.domesticList), 169);
    EXPECT_NE(Text(controls.infoBox).find("URL: https://127.0.0.1:8574/currency?u"), std::string::npos)
        << Text(controls.infoBox);
    const std::string rates = ReadSmallFile(DataFolder() + "\\rate.dat");
    const std::string names = ReadSmallFile(DataFolder() + "\\currency.dat");
    ASSERT_FALSE(rates.empty());

    // The front now shows a certificate from an authority nobody trusts: the
    // update fails, with no retry without verification, and the data stay.
    ASSERT_TRUE(RunFront("use", "untrusted"));
    PostMenuCommand(kelvix.window, IDM_UPDATE_RATES);
    AnswerBox(kelvix, CONFIRM_BOX, IDOK);
    AnswerBox(kelvix, FAILURE_BOX, IDOK);
    ExpectNoDialog(kelvix);
    EXPECT_EQ(ReadSmallFile(DataFolder() + "\\rate.dat"), rates);
    EXPECT_EQ(ReadSmallFile(DataFolder() + "\\currency.dat"), names);
    EXPECT_EQ(ItemCount(controls.domesticList), 169);

    PostMessageA(kelvix.window, WM_CLOSE, 0, 0);
    EXPECT_EQ(WaitForExit(kelvix), 0);
}

}  // namespace
