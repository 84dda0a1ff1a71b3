// Connections counted per client address: IPv4 one by one, IPv6 by /64, an
// IPv4-mapped IPv6 address as its IPv4 one, and the front's addresses free:
// an address only itself, a prefix every address it holds.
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

ClientAddress Address(const char* text)
{
    ClientAddress address;
    EXPECT_TRUE(ClientAddressOf(text, address)) << text;
    return address;
}

TEST(AddressLimits, AnAddressHoldsItsLimitAndTheFrontIsFree)
{
    AddressCounts counts;
    counts.maxPerAddress = 2;
    AddressPrefix front;
    ASSERT_TRUE(AddressPrefixOf("10.0.0.1", front));
    counts.fronts = {front};
    const ClientAddress client = Address("192.0.2.7"), frontAddress = Address("10.0.0.1");
    for (int i = 0; i < 3; ++i) {
        CountConnection(counts, KeyOf(client));
        CountConnection(counts, KeyOf(frontAddress));
    }
    EXPECT_FALSE(AddressMayConnect(counts, client));
    EXPECT_TRUE(AddressMayConnect(counts, frontAddress));
    UncountConnection(counts, KeyOf(client));
    UncountConnection(counts, KeyOf(client));
    EXPECT_TRUE(AddressMayConnect(counts, client));
    UncountConnection(counts, KeyOf(client));
    EXPECT_EQ(counts.open.count(KeyOf(client)), 0u);  // no entry left behind
}

// Before, a front named fd00::10 freed its whole /64 (every address that
// counts as one host with it).
TEST(AddressLimits, AFrontAddressFreesItselfAndAPrefixWhatItHolds)
{
    const struct {
        const char* front;
        const char* client;
        bool free;
    } cases[] = {
        {"fd00::10", "fd00::10", true},
        {"fd00::10", "fd00::11", false},  // the same /64, another address
        {"fd00::/64", "fd00::11", true},
        {"fd00::/64", "fd00:0:0:1::11", false},
        {"fd00::10/64", "fd00::99", true},  // an address with bits: its prefix
        {"10.0.0.1", "10.0.0.1", true},
        {"10.0.0.1", "10.0.0.2", false},
        {"10.0.0.0/24", "10.0.0.200", true},
        {"10.0.0.0/24", "10.0.1.1", false},
        {"10.0.0.0/24", "::ffff:10.0.0.7", true},  // the IPv4 address in IPv6 form
        {"0.0.0.0/0", "192.0.2.1", true},
        {"0.0.0.0/0", "2001:db8::1", false},  // every IPv4 address, no IPv6 one
        {"::/0", "2001:db8::1", true},
    };
    for (const auto& c : cases) {
        AddressCounts counts;
        counts.maxPerAddress = 1;
        AddressPrefix front;
        ASSERT_TRUE(AddressPrefixOf(c.front, front)) << c.front;
        counts.fronts = {front};
        ClientAddress client = Address(c.client);
        CountConnection(counts, KeyOf(client));
        EXPECT_EQ(AddressMayConnect(counts, client), c.free) << c.front << " " << c.client;
    }
    AddressPrefix prefix;
    for (const char* bad : {"10.0.0.0/33", "fd00::/129", "fd00::/", "fd00::/6x", "10.0.0.0/-1", "host/8", "/8"})
        EXPECT_FALSE(AddressPrefixOf(bad, prefix)) << bad;
}

}  // namespace
}  // namespace kelvix::service
