// Connections counted per client address: IPv4 one by one, IPv6 by /64, an
// IPv4-mapped IPv6 address as its IPv4 one, and the front's addresses free.
#include <gtest/gtest.h>

#include "service/server/address_limits.h"

namespace kelvix::service {
namespace {

AddressKey Key(const char* text)
{
    AddressKey key;
    EXPECT_TRUE(AddressKeyOf(text, key)) << text;
    return key;
}

TEST(AddressLimits, AddressesCountAsOneWhenTheyShareAHost)
{
    const struct {
        const char *a, *b;
        bool same;
    } cases[] = {
        {"127.0.0.1", "127.0.0.1", true},
        {"127.0.0.1", "127.0.0.2", false},
        {"::ffff:127.0.0.1", "127.0.0.1", true},
        {"2001:db8:1:2::1", "2001:db8:1:2:ffff::9", true},  // one /64
        {"2001:db8:1:2::1", "2001:db8:1:3::1", false},
        {"::1", "0.0.0.1", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Key(c.a) == Key(c.b), c.same) << c.a << " " << c.b;
    AddressKey key;
    EXPECT_FALSE(AddressKeyOf("localhost", key));
    EXPECT_FALSE(AddressKeyOf("127.0.0.1:80", key));
}

TEST(AddressLimits, AnAddressHoldsItsLimitAndTheFrontIsFree)
{
    AddressCounts counts;
    counts.maxPerAddress = 2;
    counts.fronts = {Key("10.0.0.1")};
    const AddressKey client = Key("192.0.2.7"), front = Key("10.0.0.1");
    for (int i = 0; i < 3; ++i) {
        CountConnection(counts, client);
        CountConnection(counts, front);
    }
    EXPECT_FALSE(AddressMayConnect(counts, client));
    EXPECT_TRUE(AddressMayConnect(counts, front));
    UncountConnection(counts, client);
    EXPECT_FALSE(AddressMayConnect(counts, client));  // two open, exactly the limit: a third is refused
    UncountConnection(counts, client);
    EXPECT_TRUE(AddressMayConnect(counts, client));
    UncountConnection(counts, client);
    EXPECT_EQ(counts.open.count(client), 0u);  // no entry left behind
}

}  // namespace
}  // namespace kelvix::service
