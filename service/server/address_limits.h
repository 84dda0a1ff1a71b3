// Open connections counted per client address, so that one address cannot
// hold the whole server: IPv4 addresses count one by one, IPv6 ones by their
// /64 prefix (what one host or customer usually has), and the addresses an
// operator names as its front (each an address, or a prefix written as one:
// "fd00::/64") count only in the total.
#pragma once

#include <sys/socket.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace kelvix::service {

// A client's whole address, IPv4 as its IPv4-mapped IPv6 form.
struct ClientAddress {
    std::uint64_t high = 0, low = 0;
};

struct AddressKey {
    std::uint64_t high = 0, low = 0;  // the client address, an IPv6 one cut to its /64
    bool operator==(const AddressKey&) const = default;
};

struct AddressKeyHash {
    std::size_t operator()(const AddressKey& k) const { return std::size_t(k.high * 0x9E3779B97F4A7C15ull ^ k.low); }
};

// The address of a socket address, or of an IPv4 or IPv6 address in text;
// nonzero when it is one.
int ClientAddressOf(const sockaddr* address, socklen_t length, ClientAddress& client);
int ClientAddressOf(const std::string& text, ClientAddress& client);
AddressKey KeyOf(const ClientAddress& client);
// The key of a socket address, or of an address in text; nonzero when it is one.
int AddressKeyOf(const sockaddr* address, socklen_t length, AddressKey& key);
int AddressKeyOf(const std::string& text, AddressKey& key);

// The first bits of an address: an address alone holds all of its own (an
// IPv4 one 32, an IPv6 one 128); "ADDRESS/BITS" the first BITS.
struct AddressPrefix {
    ClientAddress address;
    int bits = 128;  // counted in the IPv6 form: an IPv4 prefix adds 96
};
// Nonzero when text is an IPv4 or IPv6 address, or one with "/BITS" (0 to 32
// or 0 to 128).
int AddressPrefixOf(const std::string& text, AddressPrefix& prefix);
bool PrefixHolds(const AddressPrefix& prefix, const ClientAddress& client);

struct AddressCounts {
    int maxPerAddress = 0;                                     // 0: no limit per address
    std::vector<AddressPrefix> fronts;                         // never limited per address
    std::unordered_map<AddressKey, int, AddressKeyHash> open;  // addresses with open connections
};

// Whether one more connection from client is allowed.
bool AddressMayConnect(const AddressCounts& counts, const ClientAddress& client);
void CountConnection(AddressCounts& counts, const AddressKey& key);
void UncountConnection(AddressCounts& counts, const AddressKey& key);

}  // namespace kelvix::service
