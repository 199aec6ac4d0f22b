/*
 * Copies the system's linked list of adapters into vectors that own their data. readAdapterTable
 * gets the system function from a library loaded on demand, lets it fill a byte buffer and hands
 * each node to entryOf. The nodes, and the names and socket addresses they point to, live in that
 * buffer, so whatever a caller needs must be copied out before it is freed.
 */
#include "platform/win/adapter_table.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <iphlpapi.h>
#include <windows.h>

#include <cstring>

namespace platform::win {
namespace {

using GetAdaptersAddressesFunction = decltype(&::GetAdaptersAddresses);

GetAdaptersAddressesFunction getAdaptersAddresses()
{
    // The initialiser runs once, even with several threads calling, and a failed load is
    // remembered as null. The library is not released, which keeps the pointer valid.
    static const GetAdaptersAddressesFunction function = [] {
        HMODULE library = ::LoadLibraryExW(L"iphlpapi.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        if (library == nullptr)
            return GetAdaptersAddressesFunction(nullptr);
        return reinterpret_cast<GetAdaptersAddressesFunction>(
            reinterpret_cast<void *>(::GetProcAddress(library, "GetAdaptersAddresses")));
    }();
    return function;
}

AdapterEntry entryOf(const IP_ADAPTER_ADDRESSES &adapter)
{
    AdapterEntry entry;
    if (adapter.FriendlyName != nullptr)
        entry.friendlyName = adapter.FriendlyName;
    // Clamped to the size of the PhysicalAddress array, so the copy cannot run past it; a length
    // of 0 leaves the hardware address empty.
    const ULONG length = adapter.PhysicalAddressLength < MAX_ADAPTER_ADDRESS_LENGTH ? adapter.PhysicalAddressLength
                                                                                    : MAX_ADAPTER_ADDRESS_LENGTH;
    entry.hardwareAddress.assign(adapter.PhysicalAddress, adapter.PhysicalAddress + length);
    entry.wireless = adapter.IfType == IF_TYPE_IEEE80211;
    entry.up = adapter.OperStatus == IfOperStatusUp;
    entry.loopback = adapter.IfType == IF_TYPE_SOFTWARE_LOOPBACK;
    for (const IP_ADAPTER_UNICAST_ADDRESS *unicast = adapter.FirstUnicastAddress; unicast != nullptr;
         unicast = unicast->Next) {
        const SOCKET_ADDRESS &socketAddress = unicast->Address;
        if (socketAddress.lpSockaddr == nullptr || socketAddress.lpSockaddr->sa_family != AF_INET
            || socketAddress.iSockaddrLength < int(sizeof(sockaddr_in)))
            continue;
        sockaddr_in ipv4;
        std::memcpy(&ipv4, socketAddress.lpSockaddr, sizeof ipv4);
        AdapterAddress address;
        address.address = ::ntohl(ipv4.sin_addr.s_addr);
        // A length above 32 cannot belong to an IPv4 address and leaves the default of -1.
        if (unicast->OnLinkPrefixLength <= 32)
            address.prefixLength = unicast->OnLinkPrefixLength;
        entry.ipv4.push_back(address);
    }
    return entry;
}

} // namespace

std::optional<std::vector<AdapterEntry>> readAdapterTable()
{
    const GetAdaptersAddressesFunction function = getAdaptersAddresses();
    if (function == nullptr)
        return std::nullopt;
    constexpr ULONG flags = GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER;
    // The size the system asks for can grow between two calls when an adapter appears.
    ULONG size = 16 * 1024;
    std::vector<unsigned char> buffer;
    // Starts as an overflow so that the loop is entered. Each overflow writes the needed size into
    // `size`, which the next round allocates; after four the read counts as failed.
    ULONG result = ERROR_BUFFER_OVERFLOW;
    for (int attempt = 0; attempt < 4 && result == ERROR_BUFFER_OVERFLOW; ++attempt) {
        buffer.assign(size, 0);
        result = function(AF_UNSPEC, flags, nullptr, reinterpret_cast<IP_ADAPTER_ADDRESSES *>(buffer.data()), &size);
    }
    std::vector<AdapterEntry> entries;
    // A system with no adapters is a success with an empty list, unlike the nullopt of a failure.
    if (result == ERROR_NO_DATA)
        return entries;
    if (result != ERROR_SUCCESS)
        return std::nullopt;
    for (const IP_ADAPTER_ADDRESSES *adapter = reinterpret_cast<const IP_ADAPTER_ADDRESSES *>(buffer.data());
         adapter != nullptr; adapter = adapter->Next)
        entries.push_back(entryOf(*adapter));
    return entries;
}

} // namespace platform::win
