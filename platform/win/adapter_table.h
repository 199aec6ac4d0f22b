#pragma once

// Plain Win32, no Qt: compiled by the Windows build and by the mingw-w64 check.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform::win {

struct AdapterAddress {
    std::uint32_t address = 0; // the first octet highest
    int prefixLength = -1; // -1 when the system gave none that fits an IPv4 address
};

struct AdapterEntry {
    std::wstring friendlyName;
    std::vector<unsigned char> hardwareAddress;
    bool wireless = false; // an IEEE 802.11 adapter
    bool up = false; // operationally up
    bool loopback = false;
    std::vector<AdapterAddress> ipv4; // unicast IPv4 addresses in the system's order
};

// Every adapter GetAdaptersAddresses lists, in its order; none when it failed. iphlpapi.dll is
// loaded on the first call, not with the program.
std::optional<std::vector<AdapterEntry>> readAdapterTable();

} // namespace platform::win
