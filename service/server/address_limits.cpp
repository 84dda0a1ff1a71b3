// Client addresses, the front's prefixes and the per-address connection counts.
#include "service/server/address_limits.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace kelvix::service {
namespace {

// Reads eight bytes big-endian, so the first byte lands in the top bits: bytes 01 02 03 04 05 06
// 07 08 give 0x0102030405060708.
std::uint64_t Bytes64(const unsigned char* bytes)
{
    std::uint64_t value = 0;
    for (int i = 0; i < 8; ++i)
        value = value << 8 | bytes[i];
    return value;
}

ClientAddress IPv4Address(const in_addr& address)
{
    return {0, 0xFFFF00000000ull | ntohl(address.s_addr)};
}

ClientAddress IPv6Address(const in6_addr& address)
{
    return {Bytes64(address.s6_addr), Bytes64(address.s6_addr + 8)};
}

bool IsIPv4(const ClientAddress& a)
{
    // Matches the mapped form, so a mapped address arriving on an IPv6 socket also counts as IPv4.
    return a.high == 0 && a.low >> 32 == 0xFFFF;
}

// The first bits of a 64-bit half (bits from 0 to 64).
std::uint64_t Leading(std::uint64_t half, int bits)
{
    // Separate cases for bits at or below 0 and at or above 64, because shifting a 64-bit value by
    // 64 is undefined; PrefixHolds passes bits - 64 for the low half, which can be negative. Bits
    // 16 masks with 0xFFFF000000000000.
    return bits <= 0 ? 0 : bits >= 64 ? half : half & ~(~0ull >> bits);
}

}  // namespace

int ClientAddressOf(const sockaddr* address, socklen_t length, ClientAddress& client)
{
    if (!address)
        return 0;
    // Each length check comes before the cast, so a short buffer is never read as a whole
    // sockaddr_in or sockaddr_in6.
    if (address->sa_family == AF_INET && length >= socklen_t(sizeof(sockaddr_in))) {
        client = IPv4Address(reinterpret_cast<const sockaddr_in*>(address)->sin_addr);
        return 1;
    }
    if (address->sa_family == AF_INET6 && length >= socklen_t(sizeof(sockaddr_in6))) {
        client = IPv6Address(reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr);
        return 1;
    }
    return 0;
}

int ClientAddressOf(const std::string& text, ClientAddress& client)
{
    in_addr v4;
    in6_addr v6;
    if (::inet_pton(AF_INET, text.c_str(), &v4) == 1) {
        client = IPv4Address(v4);
        return 1;
    }
    if (::inet_pton(AF_INET6, text.c_str(), &v6) == 1) {
        client = IPv6Address(v6);
        return 1;
    }
    return 0;
}

AddressKey KeyOf(const ClientAddress& client)
{
    // IPv6 keys drop the low 64 bits, so every address in one /64 shares a count; IPv4 keys keep
    // the whole address.
    return IsIPv4(client) ? AddressKey{client.high, client.low} : AddressKey{client.high, 0};
}

int AddressKeyOf(const sockaddr* address, socklen_t length, AddressKey& key)
{
    ClientAddress client;
    if (!ClientAddressOf(address, length, client))
        return 0;
    key = KeyOf(client);
    return 1;
}

int AddressKeyOf(const std::string& text, AddressKey& key)
{
    ClientAddress client;
    if (!ClientAddressOf(text, client))
        return 0;
    key = KeyOf(client);
    return 1;
}

int AddressPrefixOf(const std::string& text, AddressPrefix& prefix)
{
    std::size_t slash = text.find('/');
    if (!ClientAddressOf(text.substr(0, slash), prefix.address))
        return 0;
    const int width = IsIPv4(prefix.address) && text.find(':') == std::string::npos ? 32 : 128;
    prefix.bits = 128;
    if (slash == std::string::npos)
        return 1;
    std::string bits = text.substr(slash + 1);
    // At most three digits bounds atoi's result to 999 before it is compared with the width.
    if (bits.empty() || bits.size() > 3 || bits.find_first_not_of("0123456789") != std::string::npos ||
        std::atoi(bits.c_str()) > width)
        return 0;
    prefix.bits = 128 - width + std::atoi(bits.c_str());
    return 1;
}

bool PrefixHolds(const AddressPrefix& prefix, const ClientAddress& client)
{
    // The high half compares its first bits bits, the low half the remaining bits - 64, which
    // Leading treats as none when the prefix ends in the high half; a /0 prefix holds any address.
    return Leading(prefix.address.high, prefix.bits) == Leading(client.high, prefix.bits) &&
        Leading(prefix.address.low, prefix.bits - 64) == Leading(client.low, prefix.bits - 64);
}

bool AddressMayConnect(const AddressCounts& counts, const ClientAddress& client)
{
    // With no limit, or a client inside a front prefix, the counts are not consulted at all.
    if (counts.maxPerAddress <= 0 ||
        std::any_of(counts.fronts.begin(), counts.fronts.end(),
                    [&](const AddressPrefix& front) { return PrefixHolds(front, client); }))
        return true;
    auto found = counts.open.find(KeyOf(client));
    // An address with no entry has no open connection, so it may connect.
    return found == counts.open.end() || found->second < counts.maxPerAddress;
}

void CountConnection(AddressCounts& counts, const AddressKey& key)
{
    ++counts.open[key];
}

void UncountConnection(AddressCounts& counts, const AddressKey& key)
{
    auto found = counts.open.find(key);
    // The entry is erased at zero, so open lists only addresses with connections; an unknown key
    // is ignored.
    if (found != counts.open.end() && --found->second <= 0)
        counts.open.erase(found);
}

}  // namespace kelvix::service
