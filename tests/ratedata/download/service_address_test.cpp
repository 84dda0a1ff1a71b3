// The download addresses made from the build's service address.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "ratedata/download/service_address.h"

// A publisher's address, written out by hand: the addresses take its scheme,
// host and port, and the paths and queries Kelvix requests.
#pragma push_macro("KELVIX_SERVICE_ADDRESS")
#undef KELVIX_SERVICE_ADDRESS
#define KELVIX_SERVICE_ADDRESS "https://rates.example.org:8443"
static_assert(std::string_view(CURRENCY_PAGE_URL) == "https://rates.example.org:8443/currency?u");
static_assert(std::string_view(QUOTE_URL_TEMPLATE) ==
              "https://rates.example.org:8443/d/quotes.csv?s=&f=sl1d1t1ba&e=.csv");
static_assert(std::string_view(HISTORY_URL_PREFIX) == "https://rates.example.org:8443/history.csv?s=");
#pragma pop_macro("KELVIX_SERVICE_ADDRESS")

TEST(ServiceAddress, DefaultAddresses)
{
    if (std::string(KELVIX_SERVICE_ADDRESS) != "http://127.0.0.1:8573")
        GTEST_SKIP() << "built for another service address";
    EXPECT_STREQ(CURRENCY_PAGE_URL, "http://127.0.0.1:8573/currency?u");
    EXPECT_STREQ(QUOTE_URL_TEMPLATE, "http://127.0.0.1:8573/d/quotes.csv?s=&f=sl1d1t1ba&e=.csv");
}
