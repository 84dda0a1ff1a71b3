// Client address keys and the per-address connection counts.
#include "service/server/address_limits.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <cstring>

namespace kelvix::service {
namespace {

std::uint64_t Bytes64(const unsigned char* bytes)
{
    std::uint64_t value = 0;
    for (int i = 0; i < 8; ++i)
        value = value << 8 | bytes[i];
    return value;
}

AddressKey IPv4Key(const in_addr& address)
{
    return {0, 0xFFFF00000000ull | ntohl(address.s_addr)};
}

AddressKey IPv6Key(const in6_addr& address)
{
    if (IN6_IS_ADDR_V4MAPPED(&address))
        return {0, Bytes64(address.s6_addr + 8)};
    return {Bytes64(address.s6_addr), 0};
}

}  // namespace

int AddressKeyOf(const sockaddr* address, socklen_t length, AddressKey& key)
{
    if (!address)
        return 0;
    if (address->sa_family == AF_INET && length >= socklen_t(sizeof(sockaddr_in))) {
        key = IPv4Key(reinterpret_cast<const sockaddr_in*>(address)->sin_addr);
        return 1;
    }
    if (address->sa_family == AF_INET6 && length >= socklen_t(sizeof(sockaddr_in6))) {
        key = IPv6Key(reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr);
        return 1;
    }
    return 0;
}

int AddressKeyOf(const std::string& text, AddressKey& key)
{
    in_addr v4;
    in6_addr v6;
    if (::inet_pton(AF_INET, text.c_str(), &v4) == 1) {
        key = IPv4Key(v4);
        return 1;
    }
    if (::inet_pton(AF_INET6, text.c_str(), &v6) == 1) {
        key = IPv6Key(v6);
        return 1;
    }
    return 0;
}

bool AddressMayConnect(const AddressCounts& counts, const AddressKey& key)
{
    if (counts.maxPerAddress <= 0 || std::find(counts.fronts.begin(), counts.fronts.end(), key) != counts.fronts.end())
        return true;
    auto found = counts.open.find(key);
    return found == counts.open.end() || found->second < counts.maxPerAddress;
}

void CountConnection(AddressCounts& counts, const AddressKey& key)
{
    ++counts.open[key];
}

void UncountConnection(AddressCounts& counts, const AddressKey& key)
{
    auto found = counts.open.find(key);
    if (found != counts.open.end() && --found->second <= 0)
        counts.open.erase(found);
}

}  // namespace kelvix::service
