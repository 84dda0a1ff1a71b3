// Open connections counted per client address, so that one address cannot
// hold the whole server: IPv4 addresses count one by one, IPv6 ones by their
// /64 prefix (what one host or customer usually has), and the addresses an
// operator names as its front count only in the total.
#pragma once

#include <sys/socket.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace kelvix::service {

struct AddressKey {
    std::uint64_t high = 0, low = 0;  // IPv4 as its IPv4-mapped IPv6 form; IPv6 cut to its /64
    bool operator==(const AddressKey&) const = default;
};

struct AddressKeyHash {
    std::size_t operator()(const AddressKey& k) const { return std::size_t(k.high * 0x9E3779B97F4A7C15ull ^ k.low); }
};

// The key of a socket address; nonzero when it is IPv4 or IPv6.
int AddressKeyOf(const sockaddr* address, socklen_t length, AddressKey& key);
// The key of an IPv4 or IPv6 address in text; nonzero when it is one.
int AddressKeyOf(const std::string& text, AddressKey& key);

struct AddressCounts {
    int maxPerAddress = 0;                                     // 0: no limit per address
    std::vector<AddressKey> fronts;                            // never limited per address
    std::unordered_map<AddressKey, int, AddressKeyHash> open;  // addresses with open connections
};

// Whether one more connection from key is allowed.
bool AddressMayConnect(const AddressCounts& counts, const AddressKey& key);
void CountConnection(AddressCounts& counts, const AddressKey& key);
void UncountConnection(AddressCounts& counts, const AddressKey& key);

}  // namespace kelvix::service
