// The two download addresses made from the build's service address.
#include <gtest/gtest.h>

#include <string>

#include "ratedata/service_address.h"

// Each download address is the build's KELVIX_SERVICE_ADDRESS followed by a fixed path and query,
// whatever that address is.
TEST(ServiceAddress, AddressesFollowTheBuildSetting)
{
    EXPECT_EQ(std::string(CURRENCY_PAGE_URL), std::string(KELVIX_SERVICE_ADDRESS) + "/currency?u");
    EXPECT_EQ(std::string(QUOTE_URL_TEMPLATE),
              std::string(KELVIX_SERVICE_ADDRESS) + "/d/quotes.csv?s=&f=sl1d1t1ba&e=.csv");
    // The exact texts are checked only for the local service address. Other builds skip after the
    // general checks above.
    if (std::string(KELVIX_SERVICE_ADDRESS) != "http://127.0.0.1:8573")
        GTEST_SKIP() << "built for another service address";
    EXPECT_STREQ(CURRENCY_PAGE_URL, "http://127.0.0.1:8573/currency?u");
    EXPECT_STREQ(QUOTE_URL_TEMPLATE, "http://127.0.0.1:8573/d/quotes.csv?s=&f=sl1d1t1ba&e=.csv");
}
